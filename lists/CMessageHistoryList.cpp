/*
 * Implements the conversation list: CreateList makes the window through the base, loads the two
 * direction icons and only then sizes the time column, because measuring needs the row font that
 * Create makes. FillList, when FillWanted allows, copies each conversation record from the history
 * store into a MessageRow stacked under the one before, then fits the time and party columns.
 * SetMessageRows keeps those rows and passes their ids and rectangles to the base, whose
 * selection, hover and scrolling work on ids. Draw, the drag text, the Return key and the pop-up
 * all look up rows by the same id in messageRows_.
 */
#include "lists/CMessageHistoryList.h"

#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <algorithm>

#include "controls/ShownText.h"
#include "history/CHistoryManager.h"
#include "popups/CHistoryInfoWnd.h"
#include "popups/HistoryTexts.h"
#include "resources/Resources.h"

namespace {

HistoryListColumns ConversationColumns() {
    HistoryListColumns columns(CMessageHistoryList::kColumnMessage, true);
    columns.Add(CMessageHistoryList::kColumnDirection, "Direction", 20);
    columns.Add(CMessageHistoryList::kColumnParty, "Party", 60);
    columns.Add(CMessageHistoryList::kColumnMessage, "Message", 80);
    columns.Add(CMessageHistoryList::kColumnTime, "Time", 60);
    return columns;
}

// The first line of a message: the conversation list shows one row of it.
std::string_view FirstLine(std::string_view body) {
    // find_first_of gives npos when the body has no line break, so the min keeps the whole body;
    // for "hi\r\nthere" it finds 2 and yields "hi".
    return body.substr(0, std::min(body.size(), body.find_first_of("\r\n")));
}

}  // namespace

// Delegates to the protected constructor with the four conversation columns and then names the
// widget for lookup and accessibility.
CMessageHistoryList::CMessageHistoryList(QWidget* parent)
    : CMessageHistoryList(ConversationColumns(), parent) {
    setObjectName("MessageHistoryList");
    setAccessibleName(Resources::String(StringId::kConversationsName));
}

// Starts with the message pop-up window; SetPopup can replace it.
CMessageHistoryList::CMessageHistoryList(HistoryListColumns columns, QWidget* parent)
    : CHalyxHistoryList(std::move(columns), parent),
      popup_(std::make_unique<CMsgHistoryInfoWnd>()) {}

CMessageHistoryList::~CMessageHistoryList() {
    // A virtual call made in a destructor resolves to this class's override, so the pop-up is
    // closed here while popup_ still exists.
    ClosePopup();
}

bool CMessageHistoryList::CreateList(QWidget* parent, int controlId) {
    // The time column is fitted only after Create has made the row font; on failure nothing is
    // measured.
    if (!CreateMessageList(parent, controlId)) {
        return false;
    }
    FitColumnToTexts(kColumnTime, {kWidestClock});
    return true;
}

bool CMessageHistoryList::CreateMessageList(QWidget* parent, int controlId) {
    if (!Create(parent, controlId)) {
        return false;
    }
    // Key 0 holds the received picture and key 1 the sent one; an image that fails to load is not
    // stored, so DirectionIcon returns a null image for it.
    for (const auto& [direction, picture] : {std::pair{0, kReceivedPicture}, {1, kSentPicture}}) {
        QImage icon = Resources::Image(picture);
        if (!icon.isNull()) {
            icons_[direction] = icon;
        }
    }
    return true;
}

void CMessageHistoryList::SetPopup(std::unique_ptr<RecordPopup<MessageRecord>> popup) {
    ClosePopup();
    popup_ = std::move(popup);
}

QImage CMessageHistoryList::DirectionIcon(int direction) const {
    // Any nonzero direction takes the sent icon; for example, 2 looks up key 1.
    auto found = icons_.find(direction != 0 ? 1 : 0);
    return found == icons_.end() ? QImage() : found->second;
}

QColor CMessageHistoryList::StatusColour(int status) {
    // Status 0 is drawn red, 2 dark, and every other value green.
    switch (status) {
        case 0:
            return QColor(255, 0, 0);
        case 2:
            return QColor(7, 33, 49);
        default:
            return QColor(0, 128, 0);
    }
}

const HistoryParty& CMessageHistoryList::Partner(const MessageRecord& record) {
    return record.direction == 1 ? record.recipient : record.sender;
}

std::string CMessageHistoryList::RowNumber(const MessageRecord& record) {
    // Any nonzero direction takes the recipient's user part.
    return record.direction != 0 ? record.recipient.userPart : record.sender.userPart;
}

void CMessageHistoryList::resizeEvent(QResizeEvent* event) {
    // The columns take the new width before the base handles the resize, so whatever it does next
    // sees the fitted widths.
    MutableColumns().FitToWidth(event->size().width());
    CHalyxHistoryList::resizeEvent(event);
}

bool CMessageHistoryList::FillWanted() const {
    // A negative Message width stops the fill; during a slide a list that already has rows keeps
    // them, while an empty list still fills.
    return Columns().Width(kColumnMessage) >= 0 && IsRefillMarked() &&
           !(IsResizing() && !messageRows_.empty());
}

void CMessageHistoryList::FillList() {
    if (!FillWanted()) {
        return;
    }
    std::vector<MessageRow> rows;
    // Rows are stacked from y = 0, so with three conversations and row height 20 the rects span
    // 0–20, 20–40 and 40–60 and the content height is 60; with no store the list is empty and the
    // height is 0.
    int y = 0;
    if (history_ != nullptr) {
        const int rowHeight = GetRowHeight();
        for (const MessageHistoryEntry* entry : history_->GetConversations()) {
            MessageRow row;
            row.record = entry->record;
            row.rect = Rect{0, y, width(), y + rowHeight};
            rows.push_back(std::move(row));
            y += rowHeight;
        }
    }
    // The time takes the room its texts need (a date on rows of other days); the partners' names
    // take the room they need, as far as the messages leave it.
    RowTimeKinds times(Now());
    int widest = 0;
    for (const MessageRow& row : rows) {
        times.Add(row.record.time);
        widest = std::max(widest, TextWidth(PartyText(Partner(row.record))));
    }
    // Both columns are fitted before the rows are handed over, so the base lays out the new rows
    // with the final widths.
    FitTimeColumn(kColumnTime, times);
    MutableColumns().ShareWithFlexible(kColumnParty, widest + HistoryListColumns::kTextGap,
                                       kPartyLeastWidth, width());
    SetMessageRows(std::move(rows), y);
}

void CMessageHistoryList::SetMessageRows(std::vector<MessageRow> rows, int contentHeight) {
    messageRows_ = std::move(rows);
    std::vector<ListRow> listRows;
    listRows.reserve(messageRows_.size());
    for (const MessageRow& row : messageRows_) {
        // Ids are cast exactly as FindMessageRow casts them, so an id from the base finds its row.
        listRows.push_back({static_cast<int64_t>(row.record.id), row.rect});
    }
    SetRows(std::move(listRows), contentHeight);
}

const CMessageHistoryList::MessageRow* CMessageHistoryList::FindMessageRow(int64_t id) const {
    // Linear search; an id that is gone gives null.
    for (const MessageRow& row : messageRows_) {
        if (static_cast<int64_t>(row.record.id) == id) {
            return &row;
        }
    }
    return nullptr;
}

void CMessageHistoryList::Draw(QPainter& painter) {
    const int offset = ScrollPosition();
    const int bottom = height();
    const HistoryListColumns& columns = Columns();
    const QFontMetrics metrics(painter.font());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    // FirstVisibleRow skips the rows above the scroll offset, and the loop stops at the first row
    // whose top is at or below the list's bottom.
    for (size_t i = FirstVisibleRow(offset); i < messageRows_.size(); ++i) {
        const MessageRow& row = messageRows_[i];
        const int top = row.rect.top - offset;
        if (top >= bottom) {
            break;
        }
        const int rowHeight = row.rect.bottom - row.rect.top;
        const MessageRecord& record = row.record;
        painter.setPen(StatusColour(record.deliveryStatus));
        const auto cell = [&](int column) {
            return QRect(columns.Left(column), top, columns.Width(column), rowHeight);
        };
        const QImage icon = DirectionIcon(record.direction);
        if (!icon.isNull()) {
            const QRect iconCell = cell(kColumnDirection);
            // Centres the icon in its cell: in a 20-pixel cell at x 0, a 16-pixel icon is drawn at
            // x 2.
            painter.drawImage(iconCell.left() + (iconCell.width() - icon.width()) / 2,
                              top + (rowHeight - icon.height()) / 2, icon);
        }
        const QRect party = cell(kColumnParty);
        painter.drawText(party, flags, FitPartyCell(Partner(record), party.width(), metrics));
        const QRect message = cell(kColumnMessage);
        painter.drawText(message, flags,
                         ShownLine(FirstLine(record.body), metrics, message.width()).Text());
        const QRect time = cell(kColumnTime);
        painter.drawText(time, flags,
                         metrics.elidedText(QString::fromStdString(RowTime(record.time)),
                                            Qt::ElideRight, time.width()));
    }
}

bool CMessageHistoryList::GetDragText(std::string& text) {
    // The text is cleared first, so a failed call leaves it empty.
    text.clear();
    const MessageRow* row = Selected() ? FindMessageRow(*Selected()) : nullptr;
    if (row == nullptr) {
        return false;
    }
    text = RowNumber(row->record);
    return !text.empty();
}

void CMessageHistoryList::OnReturnKey(int64_t id) {
    std::string number = RowNumber(id);
    // Nothing is sent for an empty number or when no main window is set.
    if (number.empty() || !MainWindow()) {
        return;
    }
    // The send borrows the text; it stays here until it returns.
    MainWindow().Send(
        Message(WM_MF_SET_PHONE_NUMBER, 0, kMessengerId, Payload(), Payload::Borrow(number)));
}

std::string CMessageHistoryList::RowNumber(int64_t id) const {
    const MessageRow* row = FindMessageRow(id);
    return row != nullptr ? RowNumber(row->record) : std::string();
}

bool CMessageHistoryList::ShowPopup(int64_t id, const QPoint& globalPoint) {
    const MessageRow* row = FindMessageRow(id);
    // There is no pop-up for a row the last fill dropped, or when no pop-up is set.
    if (popup_ == nullptr || row == nullptr) {
        return false;
    }
    // The notify target lets the pop-up report that the pointer left it.
    return popup_->ShowRecord(this, PopupNotifyTarget(), row->record, globalPoint);
}

void CMessageHistoryList::ClosePopup() {
    if (popup_ != nullptr) {
        popup_->ClosePopup();
    }
}

QWidget* CMessageHistoryList::PopupWindow() const {
    return popup_ != nullptr ? popup_->PopupWindow() : nullptr;
}
