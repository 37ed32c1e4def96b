#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <map>
#include <utility>

class CListCtrl_SortItems;
class QTreeWidgetItem;

// What a screen reader reads of an extension list (the wizard's download page, the add dialog,
// the watched page): a tree of rows with a cell per column, as Qt shows a tree view, but a row
// with a tick box says so in its first cell, which is checkable, checked while ticked, and offers
// the "toggle" action a reader looks for on a cell to tell it as a tick box (Qt's cells offer a
// "Toggle" of their selection, which no reader takes for one). The toggle ticks or clears the row
// as Space does.
//
// The child indexes are the view's own (the header's cells first, then each row's cells), so that
// what Qt's view tells of a focused or selected cell names the same cell here. The cell
// interfaces belong to Qt's accessibility cache; the list deletes them when its rows change and
// when it goes. GUI thread.
class ExtensionListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ExtensionListAccessible(CListCtrl_SortItems* list);
    ~ExtensionListAccessible() override;

    CListCtrl_SortItems& List() const;
    // The interface of the item's cell in the column (made when missing); the header's cell for a
    // null item.
    QAccessibleInterface* Cell(QTreeWidgetItem* item, int column) const;

    // ---- QAccessibleInterface ----
    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // ---- QAccessibleTableInterface ----
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int columnCount() const override;
    int rowCount() const override;
    int selectedCellCount() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    QList<QAccessibleInterface*> selectedCells() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    // Lets every cell go: the rows they stood for may have moved or gone.
    void Forget();

    mutable std::map<std::pair<const QTreeWidgetItem*, int>, QAccessible::Id> cells_;
};
