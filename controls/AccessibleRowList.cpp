/*
 * Exposes a list widget's rows, and each row's own sub-rows, to Qt accessibility as interfaces
 * made on demand. made_ maps each row key to the registered id of its AccessibleRow. index_ maps
 * keys to current positions and is rebuilt whenever a lookup misses, so a row keeps the same
 * interface however the widget sorts or refills. A row whose key leaves the list is retired: it
 * turns invalid, waits in retired_ and is deleted at the next RowsChanged or with the list. The
 * Notify functions are the widget's entry points and do nothing while nobody listens.
 */
#include "controls/AccessibleRowList.h"

#include <QWidget>
#include <algorithm>

#include "controls/AccessibleEvents.h"
#include "controls/ShownText.h"

ShownString SpokenText(std::string_view received) {
    return ShownText(received, kSpokenChars);
}

ShownString SpokenText(QStringView received) {
    return ShownText(received, kSpokenChars);
}

namespace {

// Selection and focus flags are set only for a selectable list, and focusable only when the widget
// takes focus at all. The rect is in widget coordinates, so a row scrolled out of the widget's
// rect is offscreen.
QAccessible::State RowState(const AccessibleRowList& list, const QRect& rect, bool selected) {
    QAccessible::State state;
    const QWidget* widget = list.ListWidget();
    if (list.Selectable()) {
        state.selectable = true;
        state.selected = selected;
        state.focusable = widget->focusPolicy() != Qt::NoFocus;
        state.focused = selected && widget->hasFocus();
    }
    if (!widget->isVisible()) {
        state.invisible = true;
    }
    if (!rect.intersects(widget->rect())) {
        state.offscreen = true;
    }
    return state;
}

// One of a tree row's own rows (a contact's number). Made by its row, which deletes it.
class AccessibleSubRow final : public QAccessibleInterface {
public:
    // Holds the row's key rather than its index, so it follows its row through any resort; index
    // is its place among that row's sub-rows.
    AccessibleSubRow(const AccessibleRowList& list, QAccessibleInterface& row, int64_t key,
                     int index)
        : list_(list), row_(row), key_(key), index_(index) {}

    // Row() looks the key up afresh, which retires the parent row when the key has gone; a sub-row
    // past the row's current count is invalid too, e.g. index 2 of a row with two sub-rows.
    bool isValid() const override { return Row() >= 0 && index_ < list_.SubRowCount(Row()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return row_.window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return &row_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Name && isValid() ? list_.SubRowName(Row(), index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        return isValid() ? list_.ScreenRect(list_.SubRowRect(Row(), index_)) : QRect();
    }
    QAccessible::Role role() const override { return list_.RowRole(); }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invisible = true;
            return state;
        }
        const QRect rect = list_.SubRowRect(Row(), index_);
        // Sub-rows of a collapsed row are invisible, as are all of them while the widget is
        // hidden.
        state.invisible = !list_.ListWidget()->isVisible() ||
                          list_.RowExpansion(Row()) == AccessibleRowList::Expansion::kCollapsed;
        state.offscreen = !rect.intersects(list_.ListWidget()->rect());
        if (list_.Selectable()) {
            const QWidget* widget = list_.ListWidget();
            // Selected only when its row holds the selection and CurrentSubRow() equals this
            // index; e.g. with key 7 selected and CurrentSubRow() 1, only the second sub-row of
            // row 7 is selected.
            const bool current =
                list_.SelectedKey() == std::optional(key_) && list_.CurrentSubRow() == index_;
            state.selectable = true;
            state.selected = current;
            state.focusable = widget->focusPolicy() != Qt::NoFocus;
            state.focused = current && widget->hasFocus();
        }
        return state;
    }

private:
    int Row() const { return list_.IndexOfKey(key_); }

    const AccessibleRowList& list_;
    QAccessibleInterface& row_;
    int64_t key_;
    int index_;
};

// One row of the list: found by its key, so it stays the same row however the list is sorted
// or filled again; invalid once retired.
class AccessibleRow final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    AccessibleRow(AccessibleRowList& list, int64_t key, int hint)
        : list_(list), key_(key), hint_(hint) {}

    int64_t Key() const { return key_; }
    // Passes the cached position as the hint and keeps whatever comes back, so a row that has not
    // moved costs one key comparison. A key that has left the list gives -1 and, through
    // IndexOfKey, retires this very row.
    int Index() const {
        if (retired_) {
            return -1;
        }
        hint_ = list_.IndexOfKey(key_, hint_);
        return hint_;
    }
    void Retire() { retired_ = true; }

    bool isValid() const override { return !retired_; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_.window(); }
    QAccessibleInterface* parent() const override { return &list_; }

    int childCount() const override {
        const int row = Index();
        return row >= 0 ? list_.SubRowCount(row) : 0;
    }
    // Each index's interface is made once and registered; subRows_ keeps its id, 0 for an index
    // not yet asked for. If Qt no longer knows an id, a new interface takes that slot.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        if (subRows_.size() <= static_cast<size_t>(index)) {
            subRows_.resize(static_cast<size_t>(index) + 1, 0);
        }
        QAccessible::Id& id = subRows_[static_cast<size_t>(index)];
        QAccessibleInterface* made = id != 0 ? QAccessible::accessibleInterface(id) : nullptr;
        if (made == nullptr) {
            // The row owns the sub-row: its destructor deletes every id in subRows_.
            made = new AccessibleSubRow(list_, const_cast<AccessibleRow&>(*this), key_, index);
            id = QAccessible::registerAccessibleInterface(made);
        }
        return made;
    }
    // Matches registered ids only, so a sub-row never made through child() gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
        const auto found = std::find(subRows_.begin(), subRows_.end(), id);
        return found == subRows_.end() ? -1 : static_cast<int>(found - subRows_.begin());
    }
    // Makes each sub-row as it is tested; x and y are screen coordinates, like those rect()
    // returns.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* sub = child(i);
            if (sub != nullptr && sub->rect().contains(x, y)) {
                return sub;
            }
        }
        return nullptr;
    }

    QString text(QAccessible::Text type) const override {
        const int row = Index();
        if (row < 0) {
            return {};
        }
        switch (type) {
            case QAccessible::Name:
                return list_.RowName(row);
            case QAccessible::Description:
                return list_.RowDescription(row);
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const int row = Index();
        return row >= 0 ? list_.ScreenRect(list_.RowRect(row)) : QRect();
    }
    QAccessible::Role role() const override { return list_.RowRole(); }
    QAccessible::State state() const override {
        const int row = Index();
        if (row < 0) {
            QAccessible::State gone;
            gone.invisible = true;
            return gone;
        }
        // Selection is compared by key, so it stays with the row after a resort.
        QAccessible::State state =
            RowState(list_, list_.RowRect(row), list_.SelectedKey() == std::optional(key_));
        if (list_.CurrentSubRow() >= 0) {
            // One of its own rows has the keyboard.
            state.focused = false;
        }
        const AccessibleRowList::Expansion expansion = list_.RowExpansion(row);
        if (expansion != AccessibleRowList::Expansion::kNone) {
            state.expandable = true;
            state.expanded = expansion == AccessibleRowList::Expansion::kExpanded;
            state.collapsed = !state.expanded;
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cell view is offered only while the list also offers the table view.
        if (type == QAccessible::TableCellInterface && list_.OffersTable()) {
            return static_cast<QAccessibleTableCellInterface*>(this);
        }
        return nullptr;
    }

    // ---- QAccessibleTableCellInterface ----
    bool isSelected() const override { return list_.SelectedKey() == std::optional(key_); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return Index(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return &list_; }

protected:
    // Protected: a row is ended through QAccessible::deleteAccessibleInterface, and each sub-row
    // it registered is deleted with it.
    ~AccessibleRow() override {
        for (QAccessible::Id id : subRows_) {
            if (id != 0) {
                QAccessible::deleteAccessibleInterface(id);
            }
        }
    }

private:
    AccessibleRowList& list_;
    int64_t key_;
    // Updated by the const Index(), hence mutable.
    mutable int hint_;
    bool retired_ = false;
    mutable std::vector<QAccessible::Id> subRows_;
};

// Cast without a check: only ids from made_ or retired_ come here, and each was registered from an
// AccessibleRow. Gives nullptr when Qt no longer knows the id.
AccessibleRow* MadeRow(QAccessible::Id id) {
    return static_cast<AccessibleRow*>(QAccessible::accessibleInterface(id));
}

// nullptr while nobody listens, so with no listener the Notify functions make no interfaces;
// nullptr also for a widget whose interface is not a row list.
AccessibleRowList* RowListOf(QWidget* list) {
    if (list == nullptr || !accessible_events::Listening()) {
        return nullptr;
    }
    return dynamic_cast<AccessibleRowList*>(QAccessible::queryAccessibleInterface(list));
}

}  // namespace

AccessibleRowList::AccessibleRowList(QWidget* list, QAccessible::Role role,
                                     QAccessible::Role rowRole, bool selectable)
    : QAccessibleWidget(list, role), rowRole_(rowRole), selectable_(selectable) {}

AccessibleRowList::~AccessibleRowList() {
    for (const auto& [key, id] : made_) {
        QAccessible::deleteAccessibleInterface(id);
    }
    for (QAccessible::Id id : retired_) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

int AccessibleRowList::RowAtPoint(const QPoint& point) const {
    const int count = RowCount();
    for (int row = 0; row < count; ++row) {
        if (RowRect(row).contains(point)) {
            return row;
        }
    }
    return -1;
}

// Only the top-left corner is mapped to the screen; the size is kept as it is.
QRect AccessibleRowList::ScreenRect(const QRect& listRect) const {
    return QRect(widget()->mapToGlobal(listRect.topLeft()), listRect.size());
}

// With duplicate keys, emplace keeps the first row's index.
void AccessibleRowList::Reindex() const {
    index_.clear();
    const int count = RowCount();
    index_.reserve(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row) {
        index_.emplace(RowKey(row), row);
    }
    indexed_ = true;
}

// Tries the hint first, then the map, whose entry is checked against the row count and the row's
// key because the map may be stale; a miss rebuilds the map once and looks again. E.g. key 42 made
// at index 3 and then sorted to 5: RowKey(3) differs, the map still says 3 and fails the check,
// and Reindex finds 5. A key still missing retires its made row.
int AccessibleRowList::IndexOfKey(int64_t key, int hint) const {
    const int count = RowCount();
    if (hint >= 0 && hint < count && RowKey(hint) == key) {
        return hint;
    }
    const auto lookUp = [&]() -> int {
        const auto found = index_.find(key);
        return found != index_.end() && found->second < count && RowKey(found->second) == key
                   ? found->second
                   : -1;
    };
    int row = indexed_ ? lookUp() : -1;
    if (row < 0) {
        // The list moved its rows since the last look.
        Reindex();
        row = lookUp();
    }
    if (row < 0) {
        Retire(key);
    }
    return row;
}

// The key leaves made_ in any case, so a later RowInterface for it makes a fresh row; only a row
// Qt still knows is kept in retired_ for later deletion.
void AccessibleRowList::Retire(int64_t key) const {
    const auto made = made_.find(key);
    if (made == made_.end()) {
        return;
    }
    if (AccessibleRow* row = MadeRow(made->second)) {
        row->Retire();
        retired_.push_back(made->second);
    }
    made_.erase(made);
}

void AccessibleRowList::DeleteRetired() {
    for (QAccessible::Id id : retired_) {
        QAccessible::deleteAccessibleInterface(id);
    }
    retired_.clear();
}

// One interface per key: the made row if Qt still has it, else a new AccessibleRow registered and
// remembered in made_. A key no longer in the list gives nullptr and makes nothing.
QAccessibleInterface* AccessibleRowList::RowInterface(int64_t key, int hint) const {
    const auto made = made_.find(key);
    if (made != made_.end()) {
        if (QAccessibleInterface* row = QAccessible::accessibleInterface(made->second)) {
            return row;
        }
        // Qt's cache let it go (the application is ending).
        made_.erase(made);
    }
    const int index = IndexOfKey(key, hint);
    if (index < 0) {
        return nullptr;
    }
    auto* row = new AccessibleRow(const_cast<AccessibleRowList&>(*this), key, index);
    made_.emplace(key, QAccessible::registerAccessibleInterface(row));
    return row;
}

int AccessibleRowList::childCount() const {
    // From the first look on, a change can tell which rows came.
    if (!indexed_) {
        Reindex();
    }
    return RowCount();
}

// The row's current index goes in as the hint, so the new row's first Index() needs no map lookup.
QAccessibleInterface* AccessibleRowList::child(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return RowInterface(RowKey(index), index);
}

int AccessibleRowList::indexOfChild(const QAccessibleInterface* child) const {
    // The list's own widgets (its scroll bar) name it as their parent too, but only rows are its
    // children here.
    const auto* row = dynamic_cast<const AccessibleRow*>(child);
    if (row == nullptr || row->parent() != this) {
        return -1;
    }
    return row->Index();
}

// Screen coordinates are mapped back to the widget before the row scan.
QAccessibleInterface* AccessibleRowList::childAt(int x, int y) const {
    const int row = RowAtPoint(widget()->mapFromGlobal(QPoint(x, y)));
    return row >= 0 ? RowInterface(RowKey(row), row) : nullptr;
}

QAccessibleInterface* AccessibleRowList::focusChild() const {
    if (widget()->hasFocus()) {
        if (QAccessibleInterface* row = CurrentRow()) {
            return row;
        }
    }
    return QAccessibleWidget::focusChild();
}

// Falls back to the row itself when the current sub-row has no interface, e.g. CurrentSubRow() 2
// on a row with two sub-rows.
QAccessibleInterface* AccessibleRowList::CurrentRow() const {
    const std::optional<int64_t> key = SelectedKey();
    QAccessibleInterface* row = key ? RowInterface(*key) : nullptr;
    if (row == nullptr) {
        return nullptr;
    }
    const int sub = CurrentSubRow();
    QAccessibleInterface* own = sub >= 0 ? row->child(sub) : nullptr;
    return own != nullptr ? own : row;
}

// Sent only while the widget has keyboard focus, and to the same target that focusChild() reports.
void AccessibleRowList::TellFocus() const {
    if (!widget()->hasFocus()) {
        return;
    }
    if (QAccessibleInterface* row = CurrentRow()) {
        QAccessibleEvent focus(row, QAccessible::Focus);
        accessible_events::Send(focus);
    }
}

void AccessibleRowList::CurrentSubRowChanged() {
    TellFocus();
}

void* AccessibleRowList::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) {
        return OffersTable() ? static_cast<QAccessibleTableInterface*>(this) : nullptr;
    }
    return QAccessibleWidget::interface_cast(type);
}

// -1 with no selection, or when the selected key has left the list, which also retires its row.
int AccessibleRowList::SelectedIndex() const {
    const std::optional<int64_t> key = SelectedKey();
    return key ? IndexOfKey(*key) : -1;
}

QAccessibleInterface* AccessibleRowList::cellAt(int row, int column) const {
    return column == 0 ? child(row) : nullptr;
}

int AccessibleRowList::selectedCellCount() const {
    return SelectedIndex() >= 0 ? 1 : 0;
}

QList<QAccessibleInterface*> AccessibleRowList::selectedCells() const {
    const int row = SelectedIndex();
    QList<QAccessibleInterface*> cells;
    if (QAccessibleInterface* cell = row >= 0 ? child(row) : nullptr) {
        cells.append(cell);
    }
    return cells;
}

QString AccessibleRowList::columnDescription(int column) const {
    return column == 0 ? text(QAccessible::Name) : QString();
}

QString AccessibleRowList::rowDescription(int row) const {
    return row >= 0 && row < RowCount() ? RowName(row) : QString();
}

QList<int> AccessibleRowList::selectedRows() const {
    const int row = SelectedIndex();
    return row >= 0 ? QList<int>{row} : QList<int>{};
}

bool AccessibleRowList::isRowSelected(int row) const {
    return row >= 0 && row == SelectedIndex();
}

bool AccessibleRowList::selectRow(int row) {
    if (!selectable_ || row < 0 || row >= RowCount()) {
        return false;
    }
    return SelectKey(RowKey(row));
}

// Only the selected row can be unselected, and that clears the selection rather than choosing
// another row.
bool AccessibleRowList::unselectRow(int row) {
    if (!isRowSelected(row)) {
        return false;
    }
    return SelectKey(std::nullopt);
}

void AccessibleRowList::modelChange(QAccessibleTableModelChangeEvent*) {
    RowsChanged();
}

// Order matters. Rows retired earlier are deleted first, then the old index is moved aside and a
// new one built, so the two can be compared. Each made row whose key is gone hears ObjectDestroyed
// before it is retired and deleted at once. New keys are announced only when rows were indexed
// before, and only when at most kAnnouncedRows of them came.
void AccessibleRowList::RowsChanged() {
    DeleteRetired();
    const bool known = indexed_;
    std::unordered_map<int64_t, int> before = std::move(index_);
    Reindex();
    // The rows a listener may hold go first: the bus hears of each before it is deleted.
    std::vector<QAccessible::Id> gone;
    for (auto made = made_.begin(); made != made_.end();) {
        if (index_.count(made->first) != 0) {
            ++made;
            continue;
        }
        gone.push_back(made->second);
        made = made_.erase(made);
    }
    for (QAccessible::Id id : gone) {
        if (AccessibleRow* row = MadeRow(id)) {
            QAccessibleEvent event(row, QAccessible::ObjectDestroyed);
            accessible_events::Send(event);
            row->Retire();
        }
        QAccessible::deleteAccessibleInterface(id);
    }
    if (!known) {
        // Nobody has been told of any row yet.
        return;
    }
    std::vector<int64_t> added;
    for (const auto& [key, row] : index_) {
        if (before.count(key) == 0) {
            added.push_back(key);
            // The limit is checked while collecting, before any event is sent, so more new rows
            // than kAnnouncedRows means none is announced.
            if (added.size() > static_cast<size_t>(kAnnouncedRows)) {
                return;
            }
        }
    }
    for (int64_t key : added) {
        if (QAccessibleInterface* row = RowInterface(key)) {
            QAccessibleEvent came(row, QAccessible::ObjectCreated);
            accessible_events::Send(came);
        }
    }
}

// Only a row already made and still valid hears SelectionRemove; the newly selected row is made if
// needed, hears Selection, then Focus while the widget has it.
void AccessibleRowList::SelectionChanged(std::optional<int64_t> before,
                                         std::optional<int64_t> after) {
    if (before == after) {
        return;
    }
    if (before) {
        // A row no listener ever asked for needs no word that it lost the selection.
        const auto made = made_.find(*before);
        QAccessibleInterface* row =
            made != made_.end() ? QAccessible::accessibleInterface(made->second) : nullptr;
        if (row != nullptr && row->isValid()) {
            QAccessibleEvent lost(row, QAccessible::SelectionRemove);
            accessible_events::Send(lost);
        }
    }
    if (after) {
        if (QAccessibleInterface* row = RowInterface(*after)) {
            QAccessibleEvent taken(row, QAccessible::Selection);
            accessible_events::Send(taken);
            TellFocus();
        }
    }
}

// The row is made if needed, so the change is told even for a row nobody asked about.
void AccessibleRowList::ExpansionChanged(int64_t key) {
    if (QAccessibleInterface* row = RowInterface(key)) {
        // Both states change together; the bridge tells each of them.
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(row, changed);
        accessible_events::Send(event);
    }
}

void NotifyRowsChanged(QWidget* list) {
    if (AccessibleRowList* rows = RowListOf(list)) {
        rows->RowsChanged();
    }
}

void NotifyRowSelection(QWidget* list, std::optional<int64_t> before,
                        std::optional<int64_t> after) {
    if (before == after) {
        return;
    }
    if (AccessibleRowList* rows = RowListOf(list)) {
        rows->SelectionChanged(before, after);
    }
}

void NotifyRowExpansion(QWidget* list, int64_t key) {
    if (AccessibleRowList* rows = RowListOf(list)) {
        rows->ExpansionChanged(key);
    }
}

// A different row goes out as a selection change, which also tells focus; a different sub-row of
// the same row only tells focus. A change of sub-row with no row selected sends nothing.
void NotifyKeyboardRow(QWidget* list, std::optional<int64_t> before, int beforeSub,
                       std::optional<int64_t> after, int afterSub) {
    if (before != after) {
        NotifyRowSelection(list, before, after);
    } else if (beforeSub != afterSub && after) {
        if (AccessibleRowList* rows = RowListOf(list)) {
            rows->CurrentSubRowChanged();
        }
    }
}
