#pragma once

#include <QTreeWidget>

// A list in report view that sorts itself by a column when its header is clicked.
class CListCtrl_Sortable : public QTreeWidget {
    Q_OBJECT

public:
    explicit CListCtrl_Sortable(QWidget* parent = nullptr);
    ~CListCtrl_Sortable() override;

    // Sorts the rows by the column; false when it did not sort.
    virtual bool SortColumn(int column, bool ascending) = 0;
};
