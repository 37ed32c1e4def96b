/*
 * Lays out and draws one conversation's messages as rows of varying height. Each message body is
 * shortened, word-wrapped into the message column, capped at kMaxMessageLines lines and scanned
 * for links. FillList sizes the time column first and narrows the message column by what the time
 * column gained, then wraps every message in the remaining width and hands the rows to the base
 * list. Clicks are resolved through MessageRowAt and the cell rectangles: a press on the delete
 * cell deletes at once, and a press on a link is remembered in pressedLink_ and opened only by a
 * release on that same link. Deletes go through DeleteRow, which ends the hover, clears the
 * selection, deletes from the history and calls the refresh handler.
 */
#include "lists/CFilteredMsgHistoryList.h"

#include <QMouseEvent>
#include <QPainter>

#include "base/WriteLog.h"
#include "controls/OpenLink.h"
#include "controls/ShownText.h"
#include "controls/TextLayout.h"
#include "controls/TextMeasurer.h"
#include "desktop/SpokenNotice.h"
#include "history/CHistoryManager.h"
#include "popups/HistoryTexts.h"
#include "resources/Resources.h"

namespace {

HistoryListColumns PartyColumns() {
    HistoryListColumns columns(CFilteredMsgHistoryList::kColumnMessage, true);
    columns.Add(CFilteredMsgHistoryList::kColumnDirection, "Direction", 20);
    columns.Add(CFilteredMsgHistoryList::kColumnMessage, "Message", 80);
    columns.Add(CFilteredMsgHistoryList::kColumnTime, "Time", 60);
    columns.Add(CFilteredMsgHistoryList::kColumnDelete, "Delete", 20);
    return columns;
}

}  // namespace

CFilteredMsgHistoryList::CFilteredMsgHistoryList(QWidget* parent)
    : CMessageHistoryList(PartyColumns(), parent) {
    setObjectName("FilteredMessageList");
    setAccessibleName(Resources::String(StringId::kConversationName));
}

CFilteredMsgHistoryList::~CFilteredMsgHistoryList() = default;

bool CFilteredMsgHistoryList::CreateList(QWidget* parent, int controlId) {
    if (!CreateMessageList(parent, controlId)) {
        return false;
    }
    FitColumnToTexts(kColumnTime, {kWidestClock});
    // A missing delete image is logged; Draw then skips it, and DeleteCell has zero height, so no
    // press lands on it.
    delete_ = Resources::Image(kDeletePicture);
    if (delete_.isNull()) {
        WriteLog("Can't load delete image\n");
    }
    // The link font is the row font underlined, so links line up with the wrapped text they were
    // measured in.
    linkFont_ = RowFont();
    linkFont_.setUnderline(true);
    return true;
}

void CFilteredMsgHistoryList::FillList() {
    // Nothing is rebuilt unless the base list asks for a fill; ClearRefillMark at the end drops
    // that request.
    if (!FillWanted()) {
        return;
    }
    // The time takes the room its texts need (a date on rows of other days) before the messages
    // are wrapped in what is left.
    RowTimeKinds times(Now());
    if (History() != nullptr) {
        for (const auto& entry : History()->GetPartyMessages()) {
            times.Add(entry->record.time);
        }
    }
    // The message column gives up exactly what the time column grows by: if time goes from 60 to
    // 90 and message was 300, message becomes 270.
    const int before = Columns().Width(kColumnTime);
    FitTimeColumn(kColumnTime, times);
    const int messageWidth =
        Columns().Width(kColumnMessage) - (Columns().Width(kColumnTime) - before);
    MutableColumns().SetWidth(kColumnMessage, messageWidth);
    // With no room left for messages, the width is stored but the old rows stay and the refill
    // mark is not cleared.
    if (messageWidth < 0) {
        return;
    }
    const FontTextMeasurer measurer(RowFont());
    std::vector<MessageRow> rows;
    int y = 0;
    if (History() != nullptr) {
        for (const auto& entry : History()->GetPartyMessages()) {
            MessageRow row;
            row.record = entry->record;
            // The body is first cut to the character count CharsForLines allows for this width and
            // line cap, so wrapping works on a bounded text.
            QString text =
                ShownText(row.record.body, CharsForLines(messageWidth, kMaxMessageLines)).Text();
            // The link layout reads this copy of the shortened text, taken before wrapping.
            const QString body = text;
            bool cut = false;
            // Wrapping starts at the row's top y in a box 1 pixel high and returns the bottom of
            // the last line, which becomes this row's bottom and the next row's top.
            const int bottom = WrapTextLines(measurer, text, row.lines,
                                             QRect(0, y, messageWidth, 1), kMaxMessageLines, &cut);
            // When the line cap cut the text, the last kept line ends in an ellipsis (U+2026).
            if (cut && !row.lines.empty()) {
                row.lines.back().text.append(QChar(0x2026));
            }
            // Row rectangles span the whole widget width in content coordinates; the cell helpers
            // subtract the scroll offset.
            row.rect = Rect{0, y, width(), bottom};
            LayoutLinkText(measurer, body, row.lines, row.links);
            y = bottom;
            rows.push_back(std::move(row));
        }
    }
    // The content height is the bottom of the last row, or 0 with no messages.
    SetMessageRows(std::move(rows), y);
    ClearRefillMark();
}

void CFilteredMsgHistoryList::Draw(QPainter& painter) {
    const int offset = ScrollPosition();
    const int bottom = height();
    const HistoryListColumns& columns = Columns();
    const QFontMetrics metrics(painter.font());
    const QFontMetrics linkMetrics(linkFont_);
    const int messageLeft = columns.Left(kColumnMessage);
    for (const MessageRow& row : MessageRows()) {
        const int top = row.rect.top - offset;
        if (top >= bottom) {
            break;
        }
        // Rows above the view are skipped, while the first row below it ends the loop, which
        // relies on rows being in rising order of y.
        if (row.rect.bottom - offset <= 0) {
            continue;
        }
        const MessageRecord& record = row.record;
        // Delivery status picks the pen for the row's text and time; the link drawing below
        // restores it afterwards.
        const QColor colour = StatusColour(record.deliveryStatus);
        painter.setPen(colour);
        const QImage icon = DirectionIcon(record.direction);
        if (!icon.isNull()) {
            painter.drawImage(columns.Left(kColumnDirection) +
                                  (columns.Width(kColumnDirection) - icon.width()) / 2,
                              top + 3, icon);
        }
        for (const WrappedLine& line : row.lines) {
            painter.drawText(QPoint(messageLeft, line.rect.top() - offset + metrics.ascent()),
                             line.text);
        }
        if (!row.links.empty()) {
            painter.setFont(linkFont_);
            // Each link run is drawn in blue with the underlined font over a white fill that
            // covers the plain text beneath it; font and pen are then reset for the time column.
            painter.setPen(QColor(0, 0, 255));
            for (const LinkInfo& link : row.links) {
                for (const LinkSegment& segment : link.segments) {
                    const QRect run = segment.rect.translated(messageLeft, -offset);
                    painter.fillRect(run, Qt::white);
                    painter.drawText(QPoint(run.left(), run.top() + linkMetrics.ascent()),
                                     segment.text);
                }
            }
            painter.setFont(RowFont());
            painter.setPen(colour);
        }
        // The time cell spans the row's full height but its text aligns to the top, level with the
        // first message line.
        const QRect time(columns.Left(kColumnTime), top, columns.Width(kColumnTime),
                         row.rect.bottom - row.rect.top);
        painter.drawText(time, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         metrics.elidedText(QString::fromStdString(RowTime(record.time)),
                                            Qt::ElideRight, time.width()));
        if (!delete_.isNull()) {
            painter.drawImage(columns.Left(kColumnDelete), top, delete_);
        }
    }
}

QRect CFilteredMsgHistoryList::DeleteCell(const MessageRow& row) const {
    const int top = row.rect.top - ScrollPosition();
    const int deleteWidth = Columns().Width(kColumnDelete);
    // The delete cell is the rightmost delete-column width of the row and only as high as the
    // icon, not the row.
    return QRect(row.rect.right - deleteWidth, top, deleteWidth, delete_.height());
}

QRect CFilteredMsgHistoryList::MessageCell(const MessageRow& row) const {
    const int top = row.rect.top - ScrollPosition();
    // The message cell runs from the end of the direction column to the start of the delete cell,
    // over the row's full height.
    const int left = Columns().Width(kColumnDirection);
    const int right = row.rect.right - Columns().Width(kColumnDelete);
    return QRect(left, top, right - left, row.rect.bottom - row.rect.top);
}

const CMessageHistoryList::MessageRow* CFilteredMsgHistoryList::MessageRowAt(
    const QPoint& point) const {
    const ListRow* row = RowAt(point);
    return row != nullptr ? FindMessageRow(row->id) : nullptr;
}

QString CFilteredMsgHistoryList::LinkAt(const QPoint& point) const {
    const MessageRow* row = MessageRowAt(point);
    // A point outside the message cell never hits a link, even where a segment rectangle reaches.
    if (row == nullptr || !MessageCell(*row).contains(point)) {
        return QString();
    }
    const int left = Columns().Left(kColumnMessage);
    const int offset = ScrollPosition();
    for (const LinkInfo& link : row->links) {
        for (const LinkSegment& segment : link.segments) {
            // Segment rectangles are relative to the message column's left and the content top, so
            // they are moved into widget coordinates before the test.
            if (segment.rect.translated(left, -offset).contains(point)) {
                return link.target;
            }
        }
    }
    return QString();
}

bool CFilteredMsgHistoryList::HandAt(const QPoint& point) const {
    const MessageRow* row = MessageRowAt(point);
    if (row == nullptr) {
        return false;
    }
    return DeleteCell(*row).contains(point) || !LinkAt(point).isEmpty();
}

bool CFilteredMsgHistoryList::InHoverArea(const ListRow& row, const QPoint& point) const {
    // Hover, and with it the pop-up, does not start over the delete column.
    return point.x() < row.rect.right - Columns().Width(kColumnDelete);
}

void CFilteredMsgHistoryList::OnLButtonDown(const QPoint& point) {
    // The base press runs first; pressedLink_ is then cleared, so a press off any link never opens
    // an old one on release.
    CMessageHistoryList::OnLButtonDown(point);
    pressedLink_.clear();
    const MessageRow* row = MessageRowAt(point);
    if (row == nullptr) {
        return;
    }
    if (DeleteCell(*row).contains(point)) {
        // The press is taken by the delete: no link is remembered and the row is gone before any
        // release.
        ClearClickOnText();
        DeleteRow(row->record.id);
        return;
    }
    pressedLink_ = LinkAt(point);
}

void CFilteredMsgHistoryList::OnDeleteKey(int64_t id) {
    // The neighbour is looked up before the delete, while the row is still in the list.
    const std::optional<int64_t> next = NeighbourOf(id);
    DeleteRow(static_cast<uint64_t>(id));
    // The keyboard stays on the conversation, at the message after the one that went.
    if (next) {
        SelectRow(next);
    }
    // A reader hears the row the keyboard lands on, which says nothing of the one that went:
    // that is told after it, so that the row's reading does not cut it short.
    SpokenNotice::Announce(this, Resources::String(StringId::kMessageDeleted));
}

void CFilteredMsgHistoryList::DeleteRow(uint64_t id) {
    // The pop-up, the hover row and its timer go with the message.
    EndHoverForDrag();
    // The selection is cleared and a repaint follows even without a history.
    Select(std::nullopt);
    if (History() != nullptr) {
        History()->DeleteMessage(id);
        // The refresh handler runs only after a delete actually went to the history.
        if (refresh_) {
            refresh_();
        }
    }
    update();
}

bool CFilteredMsgHistoryList::OnLButtonUp(const QPoint& point) {
    // Every release marks a click on text, whether or not a link opens.
    MarkClickOnText();
    if (pressedLink_.isEmpty() || LinkAt(point) != pressedLink_) {
        return false;
    }
    const QString link = pressedLink_;
    // Cleared before opening, so a later release opens nothing without a new press.
    pressedLink_.clear();
    OpenLink(link, linkOpener_);
    return true;
}

void CFilteredMsgHistoryList::mouseReleaseEvent(QMouseEvent* event) {
    CMessageHistoryList::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        // The result is not needed here; the base release handling has already run.
        OnLButtonUp(event->position().toPoint());
    }
}

void CFilteredMsgHistoryList::mouseMoveEvent(QMouseEvent* event) {
    // The cursor is set on every move, before the base move handling.
    setCursor(HandAt(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    CMessageHistoryList::mouseMoveEvent(event);
}
