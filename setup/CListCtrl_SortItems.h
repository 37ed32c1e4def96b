#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "setup/CListCtrl_Sortable.h"

class ExtensionRowSource;

// The three-column extension list (number, name, type) of the download page, the watched page
// and the add dialog. Its rows keep no texts of their own: each row carries the index of its row
// in the window's ExtensionRowSource and asks the source for a cell's text when it is shown
// (unless a text was set on the cell). A header click sorts by that column, a second click on it
// reverses the order, and the header shows the arrow; the click then reaches the window too.
//
// With check boxes, a click on a row's box toggles it without touching the selection, so the
// boxes of several selected rows can be set from one of them.
class CListCtrl_SortItems : public CListCtrl_Sortable {
    Q_OBJECT

public:
    explicit CListCtrl_SortItems(const ExtensionRowSource& source, QWidget* parent = nullptr);
    ~CListCtrl_SortItems() override;

    // Inserts the columns (the windows' own titles and widths).
    void InsertColumns(const std::vector<std::pair<QString, int>>& columns);
    // Fills the list from the source, in source order. When the columns exist the rows are
    // deleted and the sort state reset first; otherwise the three columns are inserted.
    void Rebuild();
    // Empties the list and resets the sort state: ascending, no sort column, no arrow.
    void ResetSortState();
    void ShowSortArrow(int column, bool ascending);
    bool SortColumn(int column, bool ascending) override;
    // The header click: sorts, shows the arrow, then tells the window (columnClicked).
    void OnColumnClick(int column);
    // The text a cell shows; empty for a row or column outside the list.
    std::optional<std::string> OnGetDispInfo(int row, int column) const;

    void SetCheckBoxes(bool on) { checkBoxes_ = on; }
    bool HasCheckBoxes() const { return checkBoxes_; }
    bool GetCheck(int row) const;
    // The operator ticks or clears the row's box (Space, or a reader's toggle of the row).
    void ToggleCheck(int row);
    // Sets a row's box; a change is reported through checkChanged.
    void SetCheck(int row, bool checked);
    int RowCount() const { return topLevelItemCount(); }
    int ItemData(int row) const;
    // The shown text of a cell; setting one replaces the source's text for that cell.
    QString ItemText(int row, int column) const;
    void SetItemText(int row, int column, const QString& text);
    void DeleteRow(int row);
    // The two rows trade their source rows and texts; check marks and selection stay in place.
    void SwapRows(int a, int b);
    std::vector<int> SelectedRows() const;
    // The row of the focus (the selection mark); -1 for none.
    int SelectionMark() const;
    void SetSelectionMark(int row);
    // Selects exactly the given rows; the mark goes to the last.
    void SelectRows(const std::vector<int>& rows);
    // Where a row's box is drawn (the click target).
    QRect CheckBoxRect(int row) const;

    bool IsAscending() const { return ascending_; }
    int SortedColumn() const { return sortColumn_; }
    int ArrowColumn() const { return arrowColumn_; }
    bool ArrowAscending() const { return arrowAscending_; }

signals:
    // The mouse went down on the list (before any change it causes).
    void listClicked();
    // A row's box changed.
    void checkChanged(int row);
    // The header click, after the list sorted itself.
    void columnClicked(int column);

protected:
    using CListCtrl_Sortable::edit;
    // The boxes are the list's own to toggle: the item delegate, which would toggle a checkable
    // row's box by itself on a release or a key, never sees the mouse or the keys.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A screen reader hears that the row's box changed.
    void TellCheckChanged(int row);

    const ExtensionRowSource& source_;
    bool ascending_ = false;
    int sortColumn_ = -1;
    int arrowColumn_ = -1;
    bool arrowAscending_ = true;
    bool checkBoxes_ = false;
    bool columnsInserted_ = false;
    bool swallowRelease_ = false;
};
