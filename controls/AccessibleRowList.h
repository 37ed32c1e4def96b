#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "controls/ShownString.h"

class QWidget;

// What an accessible name or description keeps of a text from outside: prepared as the windows
// show it (no reordering controls) and no longer than a listener would hear out.
inline constexpr qsizetype kSpokenChars = 1000;
ShownString SpokenText(std::string_view received);
ShownString SpokenText(QStringView received);

// The face an owner-drawn list shows a screen reader: the list, and a row interface for each of
// its rows with the texts the row shows, its place, whether it is selected and, for a tree, its
// own rows (a contact's numbers). The rows are the list's data, not widgets: a row interface is
// made only when a listener asks for that row, and kept (and given again) while the list still
// has the row, found by its key; so a list of 10,000 rows costs one object per row a listener
// visited, and counting or walking it costs none. A list with a selection is also a table of one
// column, which is how the desktop's bus tells and changes a selection.
//
// The row interfaces belong to Qt's accessibility cache; the list deletes those it made when a
// row goes and when it goes itself. GUI thread.
class AccessibleRowList : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // How a row of a tree stands.
    enum class Expansion { kNone, kCollapsed, kExpanded };
    // A change that brings at most this many rows tells each one to listeners; a larger one
    // (a whole list filled) tells none, so a fill never makes an object per row.
    static constexpr int kAnnouncedRows = 32;

    // list: the widget that draws the rows; rowRole: what each row is (a list or tree item).
    // selectable: the rows can be selected, one at a time.
    AccessibleRowList(QWidget* list, QAccessible::Role role, QAccessible::Role rowRole,
                      bool selectable);

    // ---- what the list tells, by row in display order ----
    virtual int RowCount() const = 0;
    // What names a row for as long as the list has it (a record's id).
    virtual int64_t RowKey(int row) const = 0;
    virtual QString RowName(int row) const = 0;
    virtual QString RowDescription(int /*row*/) const { return {}; }
    // Where the row is drawn, in the list's coordinates (scroll included).
    virtual QRect RowRect(int row) const = 0;
    // The row under a point of the list; -1 when none. Each row's rectangle, unless a list
    // knows better.
    virtual int RowAtPoint(const QPoint& point) const;
    virtual std::optional<int64_t> SelectedKey() const { return std::nullopt; }
    // Selects the row (none clears the selection) as a click would; false where the list cannot.
    virtual bool SelectKey(std::optional<int64_t> /*key*/) { return false; }
    virtual Expansion RowExpansion(int /*row*/) const { return Expansion::kNone; }
    // A tree row's own rows.
    virtual int SubRowCount(int /*row*/) const { return 0; }
    virtual QString SubRowName(int /*row*/, int /*sub*/) const { return {}; }
    virtual QRect SubRowRect(int /*row*/, int /*sub*/) const { return {}; }
    // Which of the selected row's own rows has the keyboard (a tree's number); -1 for the row.
    virtual int CurrentSubRow() const { return -1; }
    // The rows have no rows of their own.
    virtual bool SubRowsNone() const { return true; }

    // ---- the rows ----
    // The row's index now, -1 once the list no longer has a row with the key. hint: where it
    // was last.
    int IndexOfKey(int64_t key, int hint = -1) const;
    // The interface of the row with the key, made when missing; null when no row has the key.
    QAccessibleInterface* RowInterface(int64_t key, int hint = -1) const;
    // How many row interfaces the list keeps.
    size_t MadeRows() const { return made_.size(); }
    QAccessible::Role RowRole() const { return rowRole_; }
    bool Selectable() const { return selectable_; }
    // A list with a selection is a table of one column too, unless its rows have rows of their
    // own (a tree): a reader takes a cell's own rows for its text, and read a contact's first
    // number in place of its name.
    bool OffersTable() const { return selectable_ && SubRowsNone(); }
    QWidget* ListWidget() const { return widget(); }
    // In screen coordinates.
    QRect ScreenRect(const QRect& listRect) const;

    // The list's rows changed: the interfaces of the rows that went are deleted, and listeners
    // hear of rows that came and went.
    void RowsChanged();
    // The selection moved from one row to another: listeners hear of both.
    void SelectionChanged(std::optional<int64_t> before, std::optional<int64_t> after);
    // The keyboard moved inside the selected row, between it and its own rows: while the list
    // has the focus, listeners hear of the row that has it now.
    void CurrentSubRowChanged();
    // A tree row opened or closed: listeners hear that it is expanded or collapsed now.
    void ExpansionChanged(int64_t key);

    // ---- QAccessibleInterface ----
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // ---- QAccessibleTableInterface: one column, a cell per row ----
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedCellCount(); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return RowCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

protected:
    ~AccessibleRowList() override;

private:
    int SelectedIndex() const;
    // The selected row, or the own row of it that has the keyboard; null without a selection.
    QAccessibleInterface* CurrentRow() const;
    void TellFocus() const;
    void Reindex() const;
    // Forgets a row interface that no longer has its row; deleted at the next change.
    void Retire(int64_t key) const;
    void DeleteRetired();

    QAccessible::Role rowRole_;
    bool selectable_;
    // The row interfaces made so far, by key.
    mutable std::unordered_map<int64_t, QAccessible::Id> made_;
    // Interfaces of rows found gone between two changes.
    mutable std::vector<QAccessible::Id> retired_;
    // Where each key was at the last look; rebuilt when a key is not where it says.
    mutable std::unordered_map<int64_t, int> index_;
    mutable bool indexed_ = false;
};

// The list's rows changed (a fill): its interface, when it has one and someone listens, deletes
// the interfaces of rows that went and tells of the change.
void NotifyRowsChanged(QWidget* list);
// The list's selection moved: listeners hear of the row that lost it and the one that took it.
void NotifyRowSelection(QWidget* list, std::optional<int64_t> before, std::optional<int64_t> after);
// The keyboard moved from one row to another, or inside the row to one of its own rows: listeners
// hear of the selection when it moved and of the row the keyboard is on.
void NotifyKeyboardRow(QWidget* list, std::optional<int64_t> before, int beforeSub,
                       std::optional<int64_t> after, int afterSub);
// A tree row opened or closed: listeners hear its new state.
void NotifyRowExpansion(QWidget* list, int64_t key);
