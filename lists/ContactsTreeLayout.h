#pragma once

#include <string>
#include <vector>

#include "contacts/CContactStore.h"
#include "contacts/CHalyxContact.h"

class Picture;

// The contacts tree without its window: where every contact and every number of an open contact
// lies at a scroll position, which contacts are visible, and what a press, a double click or a
// resting pointer at a point means. Rows point into the contact store, which owns the contacts;
// they are rebuilt after every change of source, filter, scroll position, size or open state.

inline constexpr int kContactIndent = 5;
inline constexpr int kNumberIndent = 50;
inline constexpr int kPictureContactRowHeight = 35;

struct ContactsTreeMetrics {
    int contactRowHeight = 0;
    int numberRowHeight = 0;
    int clientRight = 0;
    int clientBottom = 0;
};

struct ContactsTreeRows {
    std::vector<CHalyxContact*> rows;  // at least partly visible, in source order
    int total = 0;                     // the height of every row of the source
};

// 35 pixels for the Outlook and directory kinds (1 and 2, pictures), else one name line.
int ContactRowHeight(int paneKind, int nameLineHeight);

// The contacts the tree shows: the store's filtered list while a filter is active, else the
// store's current source.
std::vector<CHalyxContact*> ContactsTreeSource(const CContactStore& store, bool filterActive);
// Their number, and one of them by its place, without copying the list.
size_t ContactsTreeSourceSize(const CContactStore& store, bool filterActive);
CHalyxContact* ContactsTreeSourceAt(const CContactStore& store, bool filterActive, size_t index);

// Lays the source out at the scroll offset and writes the contacts' rectangles.
ContactsTreeRows LayoutContactsTree(const std::vector<CHalyxContact*>& source, int offset,
                                    const ContactsTreeMetrics& metrics);

// What a left-button press at a point did.
struct ContactsTreePress {
    CHalyxContact* pressed = nullptr;
    bool toggled = false;                  // the pressed contact opened or closed
    std::string dragText;                  // the number a drag would carry
    const Picture* dragPicture = nullptr;  // the picture a drag would carry
};

// A press on a picture arms a picture drag; on a name row it opens or closes the contact (a
// closing contact's number rectangles are emptied); on a number row it arms a drag of that
// number. A pressed contact without a number under the point offers its default number.
ContactsTreePress PressContactsTree(const std::vector<CHalyxContact*>& rows, int x, int y);

// After opening or closing: true when the last row ends more than one contact row above the
// client bottom, so a second layout pass is due (the first one moved the scroll range).
bool NeedsSecondLayoutPass(const std::vector<CHalyxContact*>& rows, int contactRowHeight,
                           int clientBottom);

// The number of the number row under the point, of any open row; empty when none.
std::string ContactNumberAt(const std::vector<CHalyxContact*>& rows, int x, int y);
// The hand cursor: over a name row, or a number row of an open contact.
bool ContactHandAt(const std::vector<CHalyxContact*>& rows, int x, int y);
// The first row whose picture holds the point; null when none.
CHalyxContact* ContactPictureAt(const std::vector<CHalyxContact*>& rows, int x, int y);

// The list's search: trims the text and filters the store's current source; filterActive follows
// the store's answer. True when the rows must be rebuilt.
bool SearchContacts(CContactStore& store, const std::string& text, bool& filterActive);

// How the tree shows a number's label, in the operator's language: a source's own label (an Outlook
// field, a speed-dial column, a directory attribute such as "TelephoneNumber:") by its caption;
// a directory attribute without a caption by its own name.
std::string ContactNumberCaption(const std::string& label);

// The number Return calls on a contact's name row: its default number, else its first one.
std::string ContactDefaultNumber(const CHalyxContact& contact);

bool RectContains(const Rect& rect, int x, int y);
