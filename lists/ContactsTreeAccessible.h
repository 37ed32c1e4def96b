#pragma once

#include "controls/AccessibleRowList.h"

class CHalyxContactsTreeCtrl;
class CHalyxContact;

// The contacts tree as a screen reader reads it: a tree with an item per contact the tree shows
// (the whole source or the search's matches, not only those in view), named by the contact's
// name, open or closed as the tree shows it, with an item per labelled number under it. GUI
// thread.
class ContactsTreeAccessible final : public AccessibleRowList {
public:
    explicit ContactsTreeAccessible(CHalyxContactsTreeCtrl* tree);

    int RowCount() const override;
    int64_t RowKey(int row) const override;
    QString RowName(int row) const override;
    QRect RowRect(int row) const override;
    int RowAtPoint(const QPoint& point) const override;
    Expansion RowExpansion(int row) const override;
    int SubRowCount(int row) const override;
    QString SubRowName(int row, int sub) const override;
    QRect SubRowRect(int row, int sub) const override;

private:
    CHalyxContactsTreeCtrl& Tree() const;
    CHalyxContact* Contact(int row) const;
};
