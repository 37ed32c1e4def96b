#include "alerts/CIncomingAlertWnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "alerts/AlertPlacement.h"
#include "controls/AccessibleRowList.h"
#include "controls/ShownText.h"
#include "controls/TextLayout.h"
#include "controls/TextMeasurer.h"
#include "desktop/SpokenNotice.h"
#include "platform/Message.h"
#include "platform/StringTable.h"
#include "popups/FittedLines.h"
#include "popups/HistoryTexts.h"
#include "resources/Resources.h"
#include "router/MainFrameMessages.h"

namespace {

// The text's left and right edges inside the alert.
constexpr int kTextLeft = 10;
constexpr int kTextRight = 185;
// An alert is shown at no point of its own: it stacks in the work area that this point finds
// (the primary screen's).
constexpr QPoint kAlertAnchor(-1, -1);

// Tahoma's and Arial's stand-ins.
QFont AlertFont(const char* family, double points, int weight) {
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

}  // namespace

CIncomingAlertWnd::CIncomingAlertWnd(QWidget* parent) : CPopupInfoWnd(parent) {
    setObjectName("IncomingAlert");
    setAccessibleName(QString::fromStdString(strings::Load(StringId::kNewMessageAlert)).trimmed());
    setAttribute(Qt::WA_DeleteOnClose);
    SetKind(kMessageAlert);
    SetAnimation(2, 10, 100);
}

CIncomingAlertWnd::~CIncomingAlertWnd() {
    Unlist();
}

void CIncomingAlertWnd::Unlist() {
    if (const std::shared_ptr<OpenAlertList> open = openAlerts_.lock()) {
        open->Remove(*this);
    }
}

int CIncomingAlertWnd::ShowMessage(QWidget* owner, const TargetHandle& mainWindow,
                                   const MessageRecord& record,
                                   const std::shared_ptr<OpenAlertList>& open, int more) {
    const bool showing = IsWindowCreated() && isVisible();
    Unlist();
    openAlerts_ = open;
    SetOwner(owner, TargetHandle());
    mainWindow_ = mainWindow;
    record_ = record;
    more_ = std::max(0, more);
    SetTitle(strings::Load(more_ > 0 ? StringId::kNewMessageMore : StringId::kNewMessageAlert,
                           {std::to_string(more_)}));
    SetCaption(true, true);
    SetAnimated(false);
    std::vector<PopupInfoLine>& lines = MutableLines();
    lines.clear();
    const std::string* values[] = {&record_.sender.name, &record_.sender.address, &record_.body};
    for (int32_t i = kLineName; i <= kLineBody; ++i) {
        PopupInfoLine line;
        line.kind = i;
        // Only what the tallest alert can show of the text is kept for the layout.
        const int lineHeight = FontTextMeasurer(LineFont(i)).LineHeight();
        // The sender's name and address take one line each, however they were sent.
        const int maxLines =
            i == kLineBody ? LinesBetween(0, WorkAreaAt(kAlertAnchor).height(), lineHeight) : 1;
        line.value = ShownBytes(*values[i], CharsForLines(kTextRight - kTextLeft, maxLines));
        lines.push_back(std::move(line));
    }
    // A screen reader speaks the alert as it shows: the title with the sender, then the text.
    // The sender is heard as the history's rows speak a party, by its name and number; the
    // exchange's host is the drawn address line's alone.
    const QString sender = SpokenText(PartyText(record_.sender)).Text();
    const QString title = QString::fromStdString(Title()).trimmed();
    setAccessibleName(sender.isEmpty() ? title : Resources::Labelled(title, sender));
    setAccessibleDescription(SpokenText(record_.body).Text());
    const int shown = Show(kAlertAnchor, false);
    if (showing && shown != 0) {
        SetAnimated(true);
    }
    if (shown != 0) {
        // The alert never takes the focus, where a reader would read it: its notice speaks it,
        // on every message it shows.
        SpokenNotice::Announce(this, accessibleName(), accessibleDescription());
    }
    update();
    return shown;
}

QFont CIncomingAlertWnd::LineFont(int32_t lineKind) const {
    switch (lineKind) {
        case kLineName:
            return AlertFont("DejaVu Sans", 8.5, 600);
        case kLineAddress:
            return AlertFont("DejaVu Sans", 8.5, HasName() ? 400 : 600);
        default:
            return AlertFont("Liberation Sans", 9, 400);
    }
}

void CIncomingAlertWnd::GetContentSize(QSize& size) {
    const int caption = CaptionHeight();
    // The alert is never taller than the work area of the screen it goes on.
    const int shownBottom = WorkAreaAt(Anchor()).height() - 2;
    const int width = kTextRight - kTextLeft;
    int y = caption + 5;
    for (PopupInfoLine& line : MutableLines()) {
        line.runs.clear();
        if (line.kind == kLineName && !HasName()) {
            continue;
        }
        if (line.kind == kLineBody) {
            y += 5;
        }
        const QRect column(kTextLeft, y, width, 1);
        if (line.kind == kLineBody) {
            y = FitTextLines(FontTextMeasurer(LineFont(line.kind)), line.value, column, shownBottom,
                             line.runs);
        } else {
            // A line break in the name never makes a line in the name's style where the number
            // goes.
            y = FitPartyLine(LineFont(line.kind),
                             line.kind == kLineName ? PartyPart::Name : PartyPart::Number,
                             line.value, column, line.runs);
        }
    }
    contentSize_ = QSize(kContentWidth, std::max(kMinContentHeight, y - caption));
    size = contentSize_;
}

int CIncomingAlertWnd::Place(const QPoint& at, int hasCaptionBar, const QSize& /*closeBox*/) {
    QSize content;
    GetContentSize(content);
    const int caption = hasCaptionBar != 0 ? CaptionHeight() : 0;
    const std::shared_ptr<OpenAlertList> openAlerts = openAlerts_.lock();
    std::vector<QRect> open;
    if (openAlerts) {
        for (const CIncomingAlertWnd* alert : openAlerts->Alerts()) {
            if (alert != this) {
                open.push_back(alert->geometry());
            }
        }
    }
    const QRect placed = PlaceAlert(content, caption, WorkAreaAt(at), open);
    QPoint topLeft = placed.topLeft();
    AdjustPosition(topLeft);
    ShowAt(topLeft, placed.size());
    messageArea_ = QRect(0, caption, placed.width(), placed.height() - caption);
    Timers().Set(kTimerClose, kShowMs);
    if (openAlerts) {
        openAlerts->Add(*this);
    }
    QApplication::beep();
    return 1;
}

void CIncomingAlertWnd::DrawBackground(QPainter& painter, const QRect& rect) {
    painter.fillRect(rect, QColor(255, 253, 238));
    Draw3dRect(painter, rect, QColor(86, 86, 86), QColor(76, 76, 76));
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    Draw3dRect(painter, inner, QColor(26, 26, 26), QColor(20, 20, 20));
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    for (const PopupInfoLine& line : Lines()) {
        const QFont font = LineFont(line.kind);
        const int ascent = QFontMetrics(font).ascent();
        painter.setFont(font);
        for (const PopupTextRun& run : line.runs) {
            painter.drawText(QPoint(run.x, run.y + ascent), QString::fromStdString(run.text));
        }
    }
}

void CIncomingAlertWnd::Close() {
    // Closed, it is no longer open, though its window goes only later: the queue must not bring
    // it up to date for a message that waited (shown again and deleted, that message would be
    // lost, and the window the platform activates for it goes with the keyboard).
    Unlist();
    if (IsWindowCreated()) {
        close();
    }
}

void CIncomingAlertWnd::OnTimer(uint32_t id) {
    if (id == kTimerClose) {
        Timers().Kill(kTimerClose);
        Unlist();
        // Closed from the loop: the timer's caller may still be running on this object.
        QMetaObject::invokeMethod(this, &CIncomingAlertWnd::Close, Qt::QueuedConnection);
    }
    CPopupInfoWnd::OnTimer(id);
}

void CIncomingAlertWnd::OnLButtonDown(const QPoint& point) {
    if (!CloseBoxRect().isEmpty() && CloseBoxRect().contains(point) && Owner() != nullptr) {
        Timers().Set(kTimerClose, kCloseSoonMs);
        return;
    }
    if (messageArea_.contains(point)) {
        mainWindow_.Send(Message(WM_SHOW_MESSENGER, record_.id, 0));
        Timers().Set(kTimerClose, kCloseSoonMs);
    }
}

void CIncomingAlertWnd::mousePressEvent(QMouseEvent* event) {
    CPopupInfoWnd::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown(event->position().toPoint());
    }
}

void CIncomingAlertWnd::mouseMoveEvent(QMouseEvent* event) {
    setCursor(messageArea_.contains(event->position().toPoint()) ? Qt::PointingHandCursor
                                                                 : Qt::ArrowCursor);
    CPopupInfoWnd::mouseMoveEvent(event);
}
