/*
 * Shows the calls of a history store as fixed-height rows with a type icon, the other party, the
 * start time and the duration. A row's number is handed on to dragging, the Return key and a
 * pop-up. FillList rebuilds entries_ from the store, gives each entry its rectangle and passes the
 * id-and-rectangle rows to the base list. Draw, FindRecord and the row-number and pop-up hooks all
 * read those same entries, so they reflect only the last fill. The icons are loaded in CreateList
 * and looked up by key while drawing, and the owned pop-up is closed before it is replaced or the
 * list goes.
 */
#include "lists/CCallHistoryList.h"

#include <QPainter>
#include <QResizeEvent>

#include "controls/FormatDuration.h"
#include "controls/ShownText.h"
#include "history/CHistoryManager.h"
#include "lists/CallHistoryRows.h"
#include "lists/FromColorRef.h"
#include "lists/NumberHandOver.h"
#include "popups/CHistoryInfoWnd.h"
#include "popups/HistoryTexts.h"
#include "resources/Resources.h"

namespace {

// Columns are added in the order of the Column enum, 0 to 3, with their starting widths; the party
// column is the one named to the constructor.
HistoryListColumns CallColumns() {
    HistoryListColumns columns(CCallHistoryList::kColumnParty, true);
    columns.Add(CCallHistoryList::kColumnType, "CallType", 16);
    columns.Add(CCallHistoryList::kColumnParty, "Party", 80);
    columns.Add(CCallHistoryList::kColumnTime, "Time", 60);
    columns.Add(CCallHistoryList::kColumnDuration, "Duration", 50);
    return columns;
}

}  // namespace

CCallHistoryList::CCallHistoryList(QWidget* parent, const PointerSource& pointer)
    : CHalyxHistoryList(CallColumns(), parent, pointer) {
    setObjectName("CallHistoryList");
    // A pop-up exists from construction on, so ShowPopup works before any SetPopup; SetPopup can
    // later swap it for another RecordPopup.
    popup_ = std::make_unique<CCallHistoryInfoWnd>();
    setAccessibleName(Resources::String(StringId::kCallHistoryName));
}

CCallHistoryList::~CCallHistoryList() {
    // The pop-up's window is closed before popup_ is destroyed along with the list.
    ClosePopup();
}

bool CCallHistoryList::CreateList(QWidget* parent, int controlId) {
    if (!Create(parent, controlId)) {
        return false;
    }
    // The widest time of day and duration keep their room in the list's font.
    FitColumnToTexts(kColumnTime, {kWidestClock});
    // Duration is fitted to both widest texts, so it has room for whichever of the two is longer.
    FitColumnToTexts(kColumnDuration, {kWidestClock, kWidestDays});
    // Icons that fail to load are left out of icons_, so TypeIcon returns a null image for that
    // key and Draw skips the icon.
    for (int key : {kIconIncoming, kIconMissed, kIconOutgoing}) {
        QImage icon = Resources::Image(CallTypeIconPicture(key));
        if (!icon.isNull()) {
            icons_[key] = icon;
        }
    }
    return true;
}

void CCallHistoryList::SetPopup(std::unique_ptr<RecordPopup<CallHistoryRecord>> popup) {
    ClosePopup();
    popup_ = std::move(popup);
}

QImage CCallHistoryList::TypeIcon(int key) const {
    auto found = icons_.find(key);
    return found == icons_.end() ? QImage() : found->second;
}

void CCallHistoryList::resizeEvent(QResizeEvent* event) {
    // Columns are fitted to the new width before the base class handles the resize, so its
    // handling sees the fitted widths.
    MutableColumns().FitToWidth(event->size().width());
    CHalyxHistoryList::resizeEvent(event);
}

void CCallHistoryList::FillList() {
    // entries_ is cleared first, so a list without a store ends with no entries and SetRows
    // receives no rows and a content height of 0.
    entries_.clear();
    std::vector<ListRow> rows;
    int content = 0;
    if (history_ != nullptr) {
        entries_ = CallRowsOf(*history_);
        rows.reserve(entries_.size());
        const int rowHeight = GetRowHeight();
        const int right = width();
        int y = 0;
        // Every row's start time is collected against the current time, so FitTimeColumn can size
        // the time column for the kinds of time text that actually appear.
        RowTimeKinds times(Now());
        for (CallHistoryEntry* entry : entries_) {
            times.Add(entry->record.startTime);
            // Rows stack without gaps over the full width: with a row height of 20, the third row
            // gets top 40 and bottom 60.
            entry->rect = Rect{0, y, right, y + rowHeight};
            rows.push_back({entry->record.id, entry->rect});
            y += rowHeight;
            content += rowHeight;
        }
        // The time takes the room its texts need (a date on rows of other days).
        FitTimeColumn(kColumnTime, times);
        // After the time column takes its width, the columns are refitted to the list's width.
        MutableColumns().FitToWidth(right);
    }
    SetRows(std::move(rows), content);
}

int CCallHistoryList::CallFilter() const {
    // Without a store every call type counts as shown.
    return history_ != nullptr ? history_->GetCallFilter() : CHistoryManager::kAllCallTypes;
}

// Linear search over the last fill; an id not shown gives null, which RowNumber, ShowPopup and
// GetDragText each treat as nothing to do.
const CallHistoryRecord* CCallHistoryList::FindRecord(int64_t id) const {
    for (const CallHistoryEntry* entry : entries_) {
        if (entry->record.id == id) {
            return &entry->record;
        }
    }
    return nullptr;
}

void CCallHistoryList::Draw(QPainter& painter) {
    const int offset = ScrollPosition();
    const int bottom = height();
    const HistoryListColumns& columns = Columns();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    const QFontMetrics metrics(painter.font());
    // Drawing starts at the first row the scroll offset reaches and stops at the first row whose
    // top lies at or below the widget's bottom; row rectangles are in content coordinates, shifted
    // up by the offset.
    for (size_t i = FirstVisibleRow(offset); i < entries_.size(); ++i) {
        const CallHistoryRecord& record = entries_[i]->record;
        const Rect& rect = entries_[i]->rect;
        const int top = rect.top - offset;
        if (top >= bottom) {
            break;
        }
        const int rowHeight = rect.bottom - rect.top;
        // The pen colour follows the call type and is used for every text of the row.
        painter.setPen(FromColorRef(CallRowColour(record.callType)));
        const auto cell = [&](int column) {
            return QRect(columns.Left(column), top, columns.Width(column), rowHeight);
        };
        const QImage icon = TypeIcon(CallTypeIconKey(record.callType));
        if (!icon.isNull()) {
            const QRect typeCell = cell(kColumnType);
            // The icon is centred in the type cell: in a row 20 high, a 12-high icon starts 4
            // pixels below the row's top.
            painter.drawImage(typeCell.left() + (typeCell.width() - icon.width()) / 2,
                              top + (rowHeight - icon.height()) / 2, icon);
        }
        const QRect party = cell(kColumnParty);
        // The party text is fitted to the cell by FitPartyCell, while time and duration are elided
        // at the right.
        painter.drawText(party, flags, FitPartyCell(CallRowParty(record), party.width(), metrics));
        const QRect time = cell(kColumnTime);
        painter.drawText(time, flags,
                         metrics.elidedText(QString::fromStdString(RowTime(record.startTime)),
                                            Qt::ElideRight, time.width()));
        const QRect duration = cell(kColumnDuration);
        painter.drawText(duration, flags,
                         metrics.elidedText(QString::fromStdString(FormatDuration(record.duration)),
                                            Qt::ElideRight, duration.width()));
    }
}

bool CCallHistoryList::GetDragText(std::string& text) {
    // The drag is marked as running before any check, even when no text results.
    MarkDragRunning();
    text.clear();
    // Selected() is an optional id; no selection, or a selected id no longer among the entries,
    // ends with false.
    const CallHistoryRecord* record = Selected() ? FindRecord(*Selected()) : nullptr;
    if (record == nullptr) {
        return false;
    }
    text = CallRowNumber(*record);
    if (!text.empty()) {
        // Hover ends only when there is a number to drag; an empty number returns false.
        EndHoverForDrag();
    }
    return !text.empty();
}

void CCallHistoryList::OnReturnKey(int64_t id) {
    // An id with no record gives an empty number, which is still passed to CallNumber.
    CallNumber(MainWindow(), RowNumber(id));
}

std::string CCallHistoryList::RowNumber(int64_t id) const {
    const CallHistoryRecord* record = FindRecord(id);
    return record != nullptr ? CallRowNumber(*record) : std::string();
}

bool CCallHistoryList::ShowPopup(int64_t id, const QPoint& globalPoint) {
    const CallHistoryRecord* record = FindRecord(id);
    // False when there is no pop-up or the id is not among the entries of the last fill.
    if (popup_ == nullptr || record == nullptr) {
        return false;
    }
    return popup_->ShowRecord(this, PopupNotifyTarget(), *record, globalPoint);
}

void CCallHistoryList::ClosePopup() {
    if (popup_ != nullptr) {
        popup_->ClosePopup();
    }
}

QWidget* CCallHistoryList::PopupWindow() const {
    return popup_ != nullptr ? popup_->PopupWindow() : nullptr;
}
