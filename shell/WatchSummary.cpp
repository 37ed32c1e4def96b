/*
 * Lists watched phones in a read-only four-column table whose rows follow the sorted order of a
 * map from extension number to phone pointer. Every card operation ends in Show, which rewrites
 * that phone's row and every row after it. The table only points at the phones, so each must
 * outlive its entry or be removed first.
 */
#include "shell/WatchSummary.h"

#include <QHeaderView>

#include "calls/watch/WatchedPhone.h"

namespace {

QTableWidgetItem* Cell(const std::string& text) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));  // the table owns it
    // Enabled, but neither selectable nor editable.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

std::string CallsText(const WatchedPhone& phone) {
    static const char* const kStates[] = {"Idle", "Ringing", "Busy", "Talking", "In call"};
    // No calls reads Idle whatever the line state; for example, state 3 with 2 calls gives Talking
    // (2 calls).
    if (phone.callCount == 0) {
        return "Idle";
    }
    const int state = phone.lineState;
    std::string text = state >= 0 && state <= 4 ? kStates[state] : "In call";
    if (phone.callCount > 1) {
        text += " (" + std::to_string(phone.callCount) + " calls)";
    }
    return text;
}

}  // namespace

WatchSummary::WatchSummary(QWidget* parent) : QTableWidget(0, 4, parent) {
    setObjectName("watchSummary");
    setAccessibleName("Watched extensions");
    setHorizontalHeaderLabels({"Extension", "Name", "Presence", "Line"});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
}

int WatchSummary::AddCard(WatchedPhone& phone) {
    // A known number only swaps in the new pointer and redraws, returning 0; a new one appends a
    // row and returns 1.
    if (phones_.count(phone.number) != 0) {
        phones_[phone.number] = &phone;
        Show(phone);
        return 0;
    }
    phones_[phone.number] = &phone;
    // The row is appended at the end, but Show rewrites from the number's sorted place on, so the
    // rows below it shift down by one.
    insertRow(rowCount());
    Show(phone);
    return 1;
}

void WatchSummary::RemoveCard(WatchedPhone& phone) {
    const int row = RowOf(phone.number);
    if (row >= 0) {
        removeRow(row);
    }
    phones_.erase(phone.number);
}

void WatchSummary::RemoveAllCards() {
    setRowCount(0);
    phones_.clear();
}

bool WatchSummary::HasCard(const WatchedPhone& phone) const {
    return phones_.count(phone.number) != 0;
}

void WatchSummary::SyncCards() {
    for (const auto& [number, phone] : phones_) {
        Show(*phone);
    }
}

// Position in the map's key order found by a linear walk, or -1 if the number is absent.
int WatchSummary::RowOf(const std::string& number) const {
    int row = 0;
    for (const auto& [key, phone] : phones_) {
        if (key == number) {
            return row;
        }
        ++row;
    }
    return -1;
}

void WatchSummary::Show(const WatchedPhone& phone) {
    const int row = RowOf(phone.number);
    if (row < 0) {
        return;
    }
    // Rows follow the map's order; a new number may have shifted the ones after it.
    int at = 0;
    for (const auto& [number, shown] : phones_) {
        if (at >= row) {
            setItem(at, 0, Cell(number));
            setItem(at, 1, Cell(shown->displayName));
            setItem(at, 2, Cell(shown->status));
            setItem(at, 3, Cell(CallsText(*shown)));
        }
        ++at;
    }
}
