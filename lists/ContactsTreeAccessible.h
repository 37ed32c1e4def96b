#pragma once

#include "controls/AccessibleRowList.h"

class CHalyxContactsTreeCtrl;
class CHalyxContact;

// The contacts tree as a screen reader reads it: a tree with a (list) item per contact the tree
// shows (the whole source or the search's matches, not only those in view), named by the contact's
// name and described by the number Return calls on it, open or closed as the tree shows it, with
// an item per labelled number under it. The keyboard's contact is the selected item, and the
// keyboard's number the selected item under it; no table, which a reader would read a contact's
// numbers from in place of its name. GUI thread.
class ContactsTreeAccessible final : public AccessibleRowList {
public:
    explicit ContactsTreeAccessible(CHalyxContactsTreeCtrl* tree);

    int RowCount() const override;
    int64_t RowKey(int row) const override;
    QString RowName(int row) const override;
    QString RowDescription(int row) const override;
    QRect RowRect(int row) const override;
    int RowAtPoint(const QPoint& point) const override;
    Expansion RowExpansion(int row) const override;
    int SubRowCount(int row) const override;
    QString SubRowName(int row, int sub) const override;
    QRect SubRowRect(int row, int sub) const override;
    std::optional<int64_t> SelectedKey() const override;
    bool SelectKey(std::optional<int64_t> key) override;
    int CurrentSubRow() const override;
    bool SubRowsNone() const override { return false; }

private:
    CHalyxContactsTreeCtrl& Tree() const;
    CHalyxContact* Contact(int row) const;
};
