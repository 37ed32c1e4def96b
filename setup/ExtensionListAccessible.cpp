/*
 * Builds the screen reader's picture of an extension list. ExtensionListAccessible answers both as
 * the tree widget's accessible widget and as its table. It hands out an ExtensionCell for each
 * pair of row item and column, where a null item means the header. Cell makes each interface on
 * demand, registers it with Qt and keeps its id in cells_, so repeated requests return the same
 * object. Cells read text, geometry and state live from the list through List(). Forget runs on a
 * model change and in the destructor; it deletes every cached cell, so the next request makes
 * fresh ones.
 */
#include "setup/ExtensionListAccessible.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

#include "setup/CListCtrl_SortItems.h"

namespace {

// The action a reader looks for on a cell to tell it as a tick box, in the reader's own words.
const QString kToggleAction = QStringLiteral("toggle");

// A cell of a row, or of the header (no item).
class ExtensionCell final : public QAccessibleInterface,
                            public QAccessibleTableCellInterface,
                            public QAccessibleActionInterface {
public:
    // The item is not owned, and a null item stands for the header cell of the column.
    ExtensionCell(const ExtensionListAccessible& table, QTreeWidgetItem* item, int column)
        : table_(table), item_(item), column_(column) {}

    // An item no longer among the list's top-level rows gives Row() -1, which makes the cell
    // invalid; a column past the list's current count does the same.
    bool isValid() const override {
        return column_ >= 0 && column_ < List().columnCount() && (item_ == nullptr || Row() >= 0);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_.window(); }
    QAccessibleInterface* parent() const override {
        return const_cast<ExtensionListAccessible*>(&table_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // A header cell has only a name, which is its header text. A row cell's name is its
    // AccessibleTextRole data when that is set, and otherwise its shown text. Its description
    // comes from AccessibleDescriptionRole, and every other text kind is empty.
    QString text(QAccessible::Text type) const override {
        if (!isValid()) {
            return {};
        }
        if (item_ == nullptr) {
            return type == QAccessible::Name ? List().headerItem()->text(column_) : QString();
        }
        if (type == QAccessible::Description) {
            return item_->data(column_, Qt::AccessibleDescriptionRole).toString();
        }
        if (type != QAccessible::Name) {
            return {};
        }
        const QString named = item_->data(column_, Qt::AccessibleTextRole).toString();
        return named.isEmpty() ? item_->text(column_) : named;
    }
    void setText(QAccessible::Text, const QString&) override {}

    // Returns a global screen rectangle. The column's horizontal place and width come from its
    // header section. The vertical place comes from the item's row in the viewport, or from the
    // header's own height for a header cell.
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QHeaderView* header = List().header();
        const int left = header->sectionViewportPosition(column_);
        const int width = header->sectionSize(column_);
        if (item_ == nullptr) {
            return QRect(header->mapToGlobal(QPoint(left, 0)), QSize(width, header->height()));
        }
        const QRect row = List().visualItemRect(item_);
        return QRect(List().viewport()->mapToGlobal(QPoint(left, row.top())),
                     QSize(width, row.height()));
    }

    QAccessible::Role role() const override {
        return item_ == nullptr ? QAccessible::ColumnHeader : QAccessible::TreeItem;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invisible = true;
            return state;
        }
        // A cell counts as invisible when the list is hidden or the cell's rectangle lies wholly
        // outside the list's on-screen area, for example a row scrolled out of view.
        const QRect shown(List().mapToGlobal(QPoint(0, 0)), List().size());
        state.invisible = !List().isVisible() || !shown.intersects(rect());
        if (item_ == nullptr) {
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = item_->isSelected();
        // The cell is focused only when both the current item and the current column are this
        // cell's.
        state.focused = List().currentItem() == item_ && List().currentColumn() == column_;
        state.multiSelectable = List().selectionMode() == QAbstractItemView::MultiSelection;
        state.extSelectable = List().selectionMode() == QAbstractItemView::ExtendedSelection;
        if (IsTick()) {
            state.checkable = true;
            // Only Qt::Checked reads as ticked; a partly checked row reads as unchecked.
            state.checked = item_->data(0, Qt::CheckStateRole).toInt() == Qt::Checked;
        }
        return state;
    }

    // The action interface is offered only on a tick cell, so a reader finds the toggle action
    // nowhere else.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface) {
            return static_cast<QAccessibleTableCellInterface*>(this);
        }
        if (type == QAccessible::ActionInterface && IsTick()) {
            return static_cast<QAccessibleActionInterface*>(this);
        }
        return nullptr;
    }

    // ---- QAccessibleTableCellInterface ----
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // The header cell comes from the table's cache, so every cell of a column names the same
    // header object.
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        return {table_.Cell(nullptr, column_)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return Row(); }
    bool isSelected() const override {
        return item_ != nullptr && isValid() && item_->isSelected();
    }
    QAccessibleInterface* table() const override { return parent(); }

    // ---- QAccessibleActionInterface ----
    QStringList actionNames() const override {
        return IsTick() ? QStringList{kToggleAction} : QStringList{};
    }
    void doAction(const QString& actionName) override {
        if (actionName == kToggleAction && IsTick()) {
            // Goes through the list's ToggleCheck by row index rather than setting the item's
            // check state directly.
            List().ToggleCheck(Row());
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    CListCtrl_SortItems& List() const { return table_.List(); }
    int Row() const { return item_ != nullptr ? List().indexOfTopLevelItem(item_) : -1; }
    // The row's first cell, where its tick box is.
    bool IsTick() const {
        // This needs a row cell in column 0 of a list that has tick boxes, with check-state data
        // actually set on the item. A row without that data reads as a plain cell.
        return item_ != nullptr && column_ == 0 && List().HasCheckBoxes() && isValid() &&
               item_->data(0, Qt::CheckStateRole).isValid();
    }

    const ExtensionListAccessible& table_;
    QTreeWidgetItem* item_;
    int column_;
};

}  // namespace

ExtensionListAccessible::ExtensionListAccessible(CListCtrl_SortItems* list)
    : QAccessibleWidget(list, QAccessible::Tree) {}

ExtensionListAccessible::~ExtensionListAccessible() {
    Forget();
}

CListCtrl_SortItems& ExtensionListAccessible::List() const {
    return *static_cast<CListCtrl_SortItems*>(widget());
}

QAccessibleInterface* ExtensionListAccessible::Cell(QTreeWidgetItem* item, int column) const {
    // An item that is not a top-level row of the list gets no cell, so a removed item never
    // reaches a new ExtensionCell.
    if (column < 0 || column >= columnCount() ||
        (item != nullptr && List().indexOfTopLevelItem(item) < 0)) {
        return nullptr;
    }
    // operator[] adds a zero id for a new pair, and zero means nothing is registered yet. An id
    // whose interface Qt no longer holds also leads to a new cell, registered under the same
    // entry.
    QAccessible::Id& id = cells_[{item, column}];
    QAccessibleInterface* made = id != 0 ? QAccessible::accessibleInterface(id) : nullptr;
    if (made == nullptr) {
        made = new ExtensionCell(*this, item, column);
        id = QAccessible::registerAccessibleInterface(made);
    }
    return made;
}

void* ExtensionListAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) {
        return static_cast<QAccessibleTableInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ExtensionListAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.multiSelectable = List().selectionMode() == QAbstractItemView::MultiSelection;
    state.extSelectable = List().selectionMode() == QAbstractItemView::ExtendedSelection;
    return state;
}

// With 3 columns and 4 rows this gives 15: indexes 0 to 2 are the header cells and 3 to 14 are the
// rows' cells.
int ExtensionListAccessible::childCount() const {
    // The header's cells count whether or not the header shows, as the view counts them.
    return (rowCount() + 1) * columnCount();
}

QAccessibleInterface* ExtensionListAccessible::child(int index) const {
    const int columns = columnCount();
    if (index < 0 || columns == 0 || index >= childCount()) {
        return nullptr;
    }
    // With 3 columns, index 4 gives row 4/3-1 = 0 and column 4%3 = 1, while index 2 gives row -1,
    // the header.
    const int row = index / columns - 1;
    return Cell(row < 0 ? nullptr : List().topLevelItem(row), index % columns);
}

int ExtensionListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* cell = dynamic_cast<const ExtensionCell*>(child);
    if (cell == nullptr || cell->parent() != this || !cell->isValid()) {
        return -1;
    }
    const int row = cell->role() == QAccessible::ColumnHeader ? -1 : cell->rowIndex();
    // This is the inverse of child(). Header cells use row -1, so with 3 columns the cell of row
    // 0, column 1 comes back as index 4.
    return (row + 1) * columnCount() + cell->columnIndex();
}

QAccessibleInterface* ExtensionListAccessible::childAt(int x, int y) const {
    // The point arrives in global coordinates and is mapped into the viewport. A point off the
    // rows finds no item and gives null, and Cell turns away a column of -1 from logicalIndexAt.
    const QPoint at = List().viewport()->mapFromGlobal(QPoint(x, y));
    QTreeWidgetItem* item = List().itemAt(at);
    return item != nullptr ? Cell(item, List().header()->logicalIndexAt(at.x())) : nullptr;
}

QAccessibleInterface* ExtensionListAccessible::focusChild() const {
    QTreeWidgetItem* current = List().currentItem();
    // currentColumn can be -1 while an item is current; the focus then goes to the row's first
    // cell.
    return current != nullptr ? Cell(current, std::max(0, List().currentColumn())) : nullptr;
}

QAccessibleInterface* ExtensionListAccessible::cellAt(int row, int column) const {
    QTreeWidgetItem* item = List().topLevelItem(row);
    return item != nullptr ? Cell(item, column) : nullptr;
}

int ExtensionListAccessible::columnCount() const {
    return List().columnCount();
}

int ExtensionListAccessible::rowCount() const {
    return List().topLevelItemCount();
}

int ExtensionListAccessible::selectedCellCount() const {
    // Selection is by whole row, so each selected row counts all its columns: 2 rows of 3 columns
    // give 6.
    return selectedRowCount() * columnCount();
}

int ExtensionListAccessible::selectedRowCount() const {
    return static_cast<int>(List().selectedItems().size());
}

QString ExtensionListAccessible::columnDescription(int column) const {
    return column >= 0 && column < columnCount() ? List().headerItem()->text(column) : QString();
}

QList<QAccessibleInterface*> ExtensionListAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    // Cells are listed row by row, in the order of selectedRows, starting with column 0.
    for (int row : selectedRows()) {
        for (int column = 0; column < columnCount(); ++column) {
            cells.append(cellAt(row, column));
        }
    }
    return cells;
}

QList<int> ExtensionListAccessible::selectedRows() const {
    QList<int> rows;
    for (int row = 0; row < rowCount(); ++row) {
        if (List().topLevelItem(row)->isSelected()) {
            rows.append(row);
        }
    }
    return rows;
}

bool ExtensionListAccessible::isRowSelected(int row) const {
    const QTreeWidgetItem* item = List().topLevelItem(row);
    return item != nullptr && item->isSelected();
}

bool ExtensionListAccessible::selectRow(int row) {
    QTreeWidgetItem* item = List().topLevelItem(row);
    if (item == nullptr) {
        return false;
    }
    // In single selection a new row replaces the old one instead of joining it.
    if (List().selectionMode() == QAbstractItemView::SingleSelection) {
        List().clearSelection();
    }
    item->setSelected(true);
    return true;
}

bool ExtensionListAccessible::unselectRow(int row) {
    QTreeWidgetItem* item = List().topLevelItem(row);
    if (item == nullptr) {
        return false;
    }
    item->setSelected(false);
    return true;
}

void ExtensionListAccessible::modelChange(QAccessibleTableModelChangeEvent*) {
    // Rows came, went or moved (a sort takes them out and puts them back): a reader asks for the
    // cells anew.
    Forget();
}

void ExtensionListAccessible::Forget() {
    // Only ids that Qt still knows are deleted, since a cell may already be gone from Qt's side;
    // the map is then emptied either way.
    for (const auto& [cell, id] : cells_) {
        if (QAccessible::accessibleInterface(id) != nullptr) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    cells_.clear();
}
