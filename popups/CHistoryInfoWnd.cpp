/*
 * Lays out and draws the label-and-value pop-ups of the history lists. ShowLines turns the
 * caller's lines into the base class's lines and shows them. GetContentSize places the labels in a
 * right-aligned column and fits each value into a fixed-width column beside it, storing rectangles
 * and text runs on the lines for DrawContent to paint. The call, voice-mail and message pop-ups
 * differ in the lines built from their record, and the message one adds clickable links over its
 * last line.
 */
#include "popups/CHistoryInfoWnd.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "controls/OpenLink.h"
#include "controls/ShownText.h"
#include "controls/TextLayout.h"
#include "controls/TextMeasurer.h"
#include "popups/FittedLines.h"

namespace {

const QColor kTextColour(7, 33, 49);
const QColor kBackgroundColour(241, 249, 245);

// Weights 600 and 400 are Qt's DemiBold and Normal, used for labels and values.
QFont PopupFont(int weight) {
    // Arial 8 points; Liberation Sans has the same metrics.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

}  // namespace

CHistoryInfoWnd::CHistoryInfoWnd(int32_t popupKind, QWidget* parent)
    : CPopupInfoWnd(parent), labelFont_(PopupFont(600)), valueFont_(PopupFont(400)) {
    SetKind(popupKind);
    SetAnimation(1, 10, 100);
    SetLeaveNotify(true);
}

CHistoryInfoWnd::~CHistoryInfoWnd() = default;

bool CHistoryInfoWnd::ShowLines(QWidget* owner, const TargetHandle& notify,
                                const std::vector<HistoryInfoLine>& values,
                                const QPoint& screenPoint) {
    SetOwner(owner, notify);
    SetLeaveNotify(true);
    std::vector<PopupInfoLine>& lines = MutableLines();
    lines.clear();
    for (const HistoryInfoLine& value : values) {
        PopupInfoLine line;
        line.kind = value.kind;
        line.label = value.label;
        line.value = value.value;
        lines.push_back(std::move(line));
    }
    return Show(screenPoint, true) == 1;
}

QWidget* CHistoryInfoWnd::ShownWindow() {
    return IsWindowCreated() && isVisible() ? this : nullptr;
}

int CHistoryInfoWnd::Place(const QPoint& anchor, int /*hasCaption*/, const QSize& /*closeBox*/) {
    return PlaceStandard(anchor);
}

void CHistoryInfoWnd::Close() {
    MutableLines().clear();
    if (IsWindowCreated()) {
        DestroyWindow();
    }
}

void CHistoryInfoWnd::GetContentSize(QSize& size) {
    const QFontMetrics labelMetrics(labelFont_);
    int y = 6;
    int widest = 0;
    for (PopupInfoLine& line : MutableLines()) {
        // The label text is copied into extra, which is what DrawContent paints.
        line.extra = line.label;
        const QString label = QString::fromStdString(line.extra);
        const int width = labelMetrics.horizontalAdvance(label);
        line.labelRect = QRect(6, y, width, labelMetrics.height());
        // First pass: labels are stacked three pixels apart from y = 6, each as wide as its own
        // text.
        y = line.labelRect.top() + line.labelRect.height() + 3;
        widest = std::max(widest, width);
    }
    const FontTextMeasurer measurer(valueFont_);
    // The pop-up is never taller than the work area of the screen it goes on.
    const int shownBottom = WorkAreaAt(Anchor()).height();
    int bottom = 6;
    for (PopupInfoLine& line : MutableLines()) {
        line.labelRect.setWidth(widest);
        // Second pass: every label gets the widest width so they right-align together, and a label
        // is pushed below the previous value when that value took more than one line.
        if (line.labelRect.top() < bottom) {
            line.labelRect.moveTop(bottom);
        }
        // The value column starts 10 pixels after the label column, so with widest 50 its left is
        // 66; its height of 10000 leaves the limit to the fitting.
        const QRect column(6 + widest + 10, line.labelRect.top(), kValueColumnWidth, 10000);
        if (line.kind == HistoryInfoLine::kText) {
            // Each fitting returns the bottom of the value it placed, which becomes the lowest top
            // for the next label.
            bottom = FitTextLines(measurer, line.value, column, shownBottom, line.runs);
        } else {
            bottom = FitPartyLine(
                valueFont_,
                line.kind == HistoryInfoLine::kPartyName ? PartyPart::Name : PartyPart::Number,
                line.value, column, line.runs);
        }
    }
    // The width is a 6-pixel left margin, the labels, a 10-pixel gap, the value column and a
    // 6-pixel right margin: with widest 50 and a 200-pixel column, 272. The height adds 4 pixels
    // below the last value.
    size = QSize(widest + kValueColumnWidth + 22, bottom + 4);
}

void CHistoryInfoWnd::DrawBackground(QPainter& painter, const QRect& rect) {
    painter.fillRect(rect, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int w = rect.width();
    const int h = rect.height();
    // Four 15 x 15 quarter arcs, clockwise on the screen (negative angles in Qt's terms).
    QPainterPath path;
    path.arcMoveTo(QRectF(rect.left(), rect.top(), 15, 15), -180);
    path.arcTo(QRectF(rect.left(), rect.top(), 15, 15), -180, -90);
    // The right and bottom arcs sit in boxes ending two pixels inside the edge, leaving room for
    // the 1.5-pixel pen: with w = 200 the top-right box spans x 183 to 198.
    path.arcTo(QRectF(rect.left() + w - 17, rect.top(), 15, 15), -270, -90);
    path.arcTo(QRectF(rect.left() + w - 17, rect.top() + h - 17, 15, 15), 0, -90);
    path.arcTo(QRectF(rect.left(), rect.top() + h - 17, 15, 15), -90, -90);
    path.closeSubpath();
    QPen pen(QColor(7, 33, 49), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(kBackgroundColour);
    painter.drawPath(path);
    // Antialiasing is switched off again so later drawing on the same painter is unaffected.
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void CHistoryInfoWnd::DrawContent(QPainter& painter) {
    painter.setPen(kTextColour);
    // Opaque mode paints the background of each text in the pop-up's colour.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(kBackgroundColour);
    const QFontMetrics valueMetrics(valueFont_);
    for (const PopupInfoLine& line : Lines()) {
        painter.setFont(labelFont_);
        // Labels are right-aligned within the shared label width, and centred vertically unless
        // centreLabels_ is off, as in the message pop-up.
        painter.drawText(
            line.labelRect,
            Qt::AlignRight | Qt::TextSingleLine | (centreLabels_ ? Qt::AlignVCenter : Qt::AlignTop),
            QString::fromStdString(line.extra));
        painter.setFont(valueFont_);
        for (const PopupTextRun& run : line.runs) {
            // Run positions are the tops of lines, so the ascent is added to reach the baseline
            // that drawText expects.
            painter.drawText(QPoint(run.x, run.y + valueMetrics.ascent()),
                             QString::fromStdString(run.text));
        }
    }
    painter.setBackgroundMode(Qt::TransparentMode);
}

// ---- the three pop-ups ----

CCallHistoryInfoWnd::CCallHistoryInfoWnd(QWidget* parent) : CHistoryInfoWnd(kHistory, parent) {
    setObjectName("CallHistoryPopup");
}

bool CCallHistoryInfoWnd::ShowRecord(QWidget* owner, const TargetHandle& notify,
                                     const CallHistoryRecord& record, const QPoint& screenPoint) {
    record_ = record;
    return ShowLines(owner, notify, CallHistoryInfoLines(record_), screenPoint);
}

CVoiceMailInfoWnd::CVoiceMailInfoWnd(QWidget* parent) : CHistoryInfoWnd(kVoiceMail, parent) {
    setObjectName("VoiceMailPopup");
}

bool CVoiceMailInfoWnd::ShowRecord(QWidget* owner, const TargetHandle& notify,
                                   const VoiceMessage& record, const QPoint& screenPoint) {
    record_ = record;
    return ShowLines(owner, notify, VoiceMailInfoLines(record_), screenPoint);
}

CMsgHistoryInfoWnd::CMsgHistoryInfoWnd(QWidget* parent) : CHistoryInfoWnd(kHistory, parent) {
    setObjectName("MessagePopup");
    centreLabels_ = false;
    // Mouse tracking delivers moves without a button held, so the cursor can change over links.
    setMouseTracking(true);
}

bool CMsgHistoryInfoWnd::ShowRecord(QWidget* owner, const TargetHandle& notify,
                                    const MessageRecord& record, const QPoint& screenPoint) {
    record_ = record;
    // Old links are dropped here; GetContentSize rebuilds them for the new text.
    links_.clear();
    return ShowLines(owner, notify, MessageHistoryInfoLines(record_), screenPoint);
}

void CMsgHistoryInfoWnd::GetContentSize(QSize& size) {
    CHistoryInfoWnd::GetContentSize(size);
    links_.clear();
    if (Lines().empty()) {
        return;
    }
    // The links of the message text, placed along the runs of its line.
    const PopupInfoLine& message = Lines().back();
    const FontTextMeasurer measurer(ValueFont());
    // The same lines as the runs: the same shown text and the same limit.
    const int maxLines = static_cast<int>(message.runs.size());
    QString text = ShownText(message.value, CharsForLines(kValueColumnWidth, maxLines)).Text();
    const QString original = text;
    std::vector<WrappedLine> wrapped;
    // Wrapping starts at the first run's top but at x 0, so link rectangles are relative to the
    // value column and are shifted by ValueColumnLeft when drawn or hit-tested.
    const int top = message.runs.empty() ? 0 : message.runs.front().y;
    WrapTextLines(measurer, text, wrapped, QRect(0, top, kValueColumnWidth, 10000), maxLines);
    LayoutLinkText(measurer, original, wrapped, links_);
}

int CMsgHistoryInfoWnd::ValueColumnLeft() const {
    // The value column's left is the same for every line, so the first run of the first line gives
    // it; before any layout it is 0.
    if (Lines().empty() || Lines().front().runs.empty()) {
        return 0;
    }
    return Lines().front().runs.front().x;
}

void CMsgHistoryInfoWnd::DrawContent(QPainter& painter) {
    CHistoryInfoWnd::DrawContent(painter);
    QFont underlined = ValueFont();
    underlined.setUnderline(true);
    painter.setFont(underlined);
    painter.setPen(QColor(0, 0, 255));
    const int left = ValueColumnLeft();
    for (const LinkInfo& link : links_) {
        for (const LinkSegment& segment : link.segments) {
            const QRect rect = segment.rect.translated(left, 0);
            // Each segment is cleared to the pop-up's background before its underlined blue text
            // is drawn, hiding the plain text of the run beneath.
            painter.fillRect(rect, QColor(241, 249, 245));
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, segment.text);
        }
    }
}

const LinkInfo* CMsgHistoryInfoWnd::LinkAt(const QPoint& point) const {
    const int left = ValueColumnLeft();
    for (const LinkInfo& link : links_) {
        for (const LinkSegment& segment : link.segments) {
            if (segment.rect.translated(left, 0).contains(point)) {
                // The first link with a segment under the point wins.
                return &link;
            }
        }
    }
    return nullptr;
}

bool CMsgHistoryInfoWnd::PressAt(const QPoint& point) {
    const LinkInfo* link = LinkAt(point);
    if (link == nullptr) {
        return false;
    }
    // The close timer is armed as the link opens, so the pop-up closes kCloseAfterLinkMs after a
    // link is followed.
    Timers().Set(kTimerCloseAfterLink, kCloseAfterLinkMs);
    OpenLink(link->target, linkOpener_);
    return true;
}

void CMsgHistoryInfoWnd::mousePressEvent(QMouseEvent* event) {
    CHistoryInfoWnd::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        PressAt(event->position().toPoint());
    }
}

void CMsgHistoryInfoWnd::mouseMoveEvent(QMouseEvent* event) {
    setCursor(LinkAt(event->position().toPoint()) != nullptr ? Qt::PointingHandCursor
                                                             : Qt::ArrowCursor);
    CHistoryInfoWnd::mouseMoveEvent(event);
}

void CMsgHistoryInfoWnd::OnTimer(uint32_t id) {
    CHistoryInfoWnd::OnTimer(id);
    if (id == kTimerCloseAfterLink) {
        // The timer is killed before the pop-up closes, so it fires only once per opened link.
        Timers().Kill(kTimerCloseAfterLink);
        Close();
    }
}
