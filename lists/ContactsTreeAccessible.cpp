/*
 * Exposes the contacts tree to screen readers: rows are the contacts of the current source or of
 * the active search, taken from the contact store through the list behind the tree, and sub-rows
 * are each contact's phone entries. Positions come from the rectangles the layout last wrote into
 * the contacts, and selection goes through the tree's current contact and number. All row lookups
 * go through Contact, which returns null for any row the store does not have.
 */
#include "lists/ContactsTreeAccessible.h"

#include "lists/CHalyxContactsList.h"
#include "lists/CHalyxContactsTreeCtrl.h"
#include "lists/ContactsTreeLayout.h"

namespace {

// Rect's right and bottom are exclusive and QRect's corners are inclusive: Rect{10, 20, 110, 40}
// becomes the QRect from (10, 20) to (109, 39), which is 100 by 20.
QRect ContactTreeRect(const Rect& rect) {
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

}  // namespace

ContactsTreeAccessible::ContactsTreeAccessible(CHalyxContactsTreeCtrl* tree)
    // Its items are list items: the desktop's bus carries a tree item as a table cell, which a
    // reader reads by the rows under it, so a contact was heard as its first number.
    : AccessibleRowList(tree, QAccessible::Tree, QAccessible::ListItem, true) {}

CHalyxContactsTreeCtrl& ContactsTreeAccessible::Tree() const {
    return *static_cast<CHalyxContactsTreeCtrl*>(ListWidget());
}

// Null without a store or for a negative row; ContactsTreeSourceAt gives null for a row past the
// end.
CHalyxContact* ContactsTreeAccessible::Contact(int row) const {
    const CHalyxContactsList& list = Tree().List();
    if (list.Store() == nullptr || row < 0) {
        return nullptr;
    }
    return ContactsTreeSourceAt(*list.Store(), list.FilterActive(), static_cast<size_t>(row));
}

// Counts the whole source or the whole filtered list, not only the contacts in view.
int ContactsTreeAccessible::RowCount() const {
    const CHalyxContactsList& list = Tree().List();
    return list.Store() != nullptr
               ? static_cast<int>(ContactsTreeSourceSize(*list.Store(), list.FilterActive()))
               : 0;
}

int64_t ContactsTreeAccessible::RowKey(int row) const {
    const CHalyxContact* contact = Contact(row);
    // A row that no contact has gets key 0.
    return contact != nullptr ? static_cast<int64_t>(contact->id) : 0;
}

QString ContactsTreeAccessible::RowName(int row) const {
    const CHalyxContact* contact = Contact(row);
    return contact != nullptr ? SpokenText(contact->displayName).Text() : QString();
}

QString ContactsTreeAccessible::RowDescription(int row) const {
    const CHalyxContact* contact = Contact(row);
    return contact != nullptr ? SpokenText(ContactDefaultNumber(*contact)).Text() : QString();
}

QRect ContactsTreeAccessible::RowRect(int row) const {
    const CHalyxContact* contact = Contact(row);
    // The name line's rectangle from the last layout; contacts out of view keep stale or
    // off-screen positions.
    return contact != nullptr ? ContactTreeRect(contact->displayNameRect) : QRect();
}

// Only name lines are tested, so a point over a number line finds no row; the match is mapped to
// its index in the full source by key, and the result is -1 when nothing matches.
int ContactsTreeAccessible::RowAtPoint(const QPoint& point) const {
    // Only the contacts in view can be under a point.
    for (const CHalyxContact* contact : Tree().Rows()) {
        if (RectContains(contact->displayNameRect, point.x(), point.y())) {
            return IndexOfKey(static_cast<int64_t>(contact->id));
        }
    }
    return -1;
}

AccessibleRowList::Expansion ContactsTreeAccessible::RowExpansion(int row) const {
    const CHalyxContact* contact = Contact(row);
    // A contact without numbers reports no expansion, whatever its expanded flag says.
    if (contact == nullptr || contact->phoneEntries.empty()) {
        return Expansion::kNone;
    }
    return contact->expanded != 0 ? Expansion::kExpanded : Expansion::kCollapsed;
}

// Counts the numbers even when the contact is closed; SubRowRect then gives empty rectangles.
int ContactsTreeAccessible::SubRowCount(int row) const {
    const CHalyxContact* contact = Contact(row);
    return contact != nullptr ? static_cast<int>(contact->phoneEntries.size()) : 0;
}

QString ContactsTreeAccessible::SubRowName(int row, int sub) const {
    const CHalyxContact* contact = Contact(row);
    if (contact == nullptr || sub < 0 || sub >= static_cast<int>(contact->phoneEntries.size())) {
        return {};
    }
    const PhoneEntry& entry = contact->phoneEntries[static_cast<size_t>(sub)];
    const QString label = SpokenText(ContactNumberCaption(entry.label)).Text();
    const QString number = SpokenText(entry.number).Text();
    // The spoken caption comes before the number, separated by a space; when the caption is empty,
    // the number is spoken alone.
    return label.isEmpty() ? number : label + QLatin1Char(' ') + number;
}

QRect ContactsTreeAccessible::SubRowRect(int row, int sub) const {
    const CHalyxContact* contact = Contact(row);
    // A closed contact has no number rectangles, because PressContactsTree clears them when the
    // contact closes, so every sub-row gets an empty rectangle.
    if (contact == nullptr || contact->expanded == 0 || sub < 0 ||
        sub >= static_cast<int>(contact->phoneEntries.size())) {
        return {};
    }
    return ContactTreeRect(contact->phoneEntries[static_cast<size_t>(sub)].rect);
}

std::optional<int64_t> ContactsTreeAccessible::SelectedKey() const {
    const std::optional<uint64_t> current = Tree().CurrentContact();
    // The tree's unsigned contact id becomes the signed row key, as RowKey builds it.
    return current ? std::optional(static_cast<int64_t>(*current)) : std::nullopt;
}

bool ContactsTreeAccessible::SelectKey(std::optional<int64_t> key) {
    return Tree().SelectContact(key ? std::optional(static_cast<uint64_t>(*key)) : std::nullopt);
}

int ContactsTreeAccessible::CurrentSubRow() const {
    return Tree().CurrentNumber();
}
