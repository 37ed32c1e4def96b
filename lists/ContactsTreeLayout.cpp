/*
 * Lays out and hit-tests the contacts tree. The tree's rows come from the contact store's current
 * source or its filtered list. LayoutContactsTree writes each contact's name, picture and number
 * rectangles and returns the contacts in view with the total height. The hit-test functions and
 * PressContactsTree then read those rectangles, so they depend on the last layout. The file also
 * maps stored number labels to shown captions and picks a contact's default number.
 */
#include "lists/ContactsTreeLayout.h"

#include <strings.h>

#include "base/StringUtils.h"
#include "platform/Picture.h"
#include "platform/StringTable.h"

namespace {

// Partly in view counts: the row's bottom is below the top edge and its top is above the client's
// bottom.
bool Visible(const Rect& row, int clientBottom) {
    return row.bottom > 0 && row.top < clientBottom;
}

}  // namespace

// Half-open: the right and bottom edges are outside, so an empty Rect{} contains no point.
bool RectContains(const Rect& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Pane kinds 1 and 2 get the fixed picture row height; other kinds use the height of the name
// line.
int ContactRowHeight(int paneKind, int nameLineHeight) {
    return paneKind == 1 || paneKind == 2 ? kPictureContactRowHeight : nameLineHeight;
}

size_t ContactsTreeSourceSize(const CContactStore& store, bool filterActive) {
    if (filterActive) {
        return store.GetFilteredList().size();
    }
    // A current source index outside 0 to kSourceCount - 1 counts as an empty source.
    const int current = store.GetCurrentSource();
    if (current < 0 || current >= CContactStore::kSourceCount) {
        return 0;
    }
    return store.GetSource(current).size();
}

CHalyxContact* ContactsTreeSourceAt(const CContactStore& store, bool filterActive, size_t index) {
    if (index >= ContactsTreeSourceSize(store, filterActive)) {
        return nullptr;
    }
    return filterActive ? store.GetFilteredList()[index]
                        : store.GetSource(store.GetCurrentSource())[index].get();
}

std::vector<CHalyxContact*> ContactsTreeSource(const CContactStore& store, bool filterActive) {
    const size_t count = ContactsTreeSourceSize(store, filterActive);
    std::vector<CHalyxContact*> source;
    source.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        source.push_back(ContactsTreeSourceAt(store, filterActive, i));
    }
    return source;
}

ContactsTreeRows LayoutContactsTree(const std::vector<CHalyxContact*>& source, int offset,
                                    const ContactsTreeMetrics& metrics) {
    ContactsTreeRows result;
    // Example: with offset 30 and a row height of 20, the first contact spans -30 to -10 and is
    // out of view, and the second spans -10 to 10 and is in view.
    int y = -offset;
    for (CHalyxContact* contact : source) {
        // Reset for every contact, so only contacts in view that have both a picture and a
        // thumbnail get a picture rectangle, as wide as the thumbnail.
        contact->pictureRect = Rect{};
        Rect& name = contact->displayNameRect;
        name = Rect{kContactIndent, y, metrics.clientRight, y + metrics.contactRowHeight};
        bool visible = Visible(name, metrics.clientBottom);
        if (visible && contact->picture && contact->thumbnail) {
            contact->pictureRect = name;
            contact->pictureRect.right = name.left + contact->thumbnail->Width();
        }
        y = name.bottom;
        // The total counts every row, in view or not, so it is the full scroll height.
        result.total += metrics.contactRowHeight;
        if (contact->expanded != 0) {
            for (PhoneEntry& entry : contact->phoneEntries) {
                entry.rect =
                    Rect{kNumberIndent, y, metrics.clientRight, y + metrics.numberRowHeight};
                // A contact whose name line is scrolled off still counts as in view when any of
                // its open number lines shows.
                visible = visible || Visible(entry.rect, metrics.clientBottom);
                result.total += metrics.numberRowHeight;
                y = entry.rect.bottom;
            }
        }
        if (visible) {
            result.rows.push_back(contact);
        }
    }
    return result;
}

ContactsTreePress PressContactsTree(const std::vector<CHalyxContact*>& rows, int x, int y) {
    ContactsTreePress press;
    for (CHalyxContact* contact : rows) {
        // A press on a picture only records the picture to drag and does not stop the loop; since
        // pressed stays null, it does not toggle the contact.
        if (contact->picture && RectContains(contact->pictureRect, x, y)) {
            press.dragPicture = contact->picture.get();
        } else if (RectContains(contact->displayNameRect, x, y)) {
            press.pressed = contact;
            press.toggled = true;
            contact->expanded = contact->expanded != 0 ? 0 : 1;
            // Closing a contact empties its number rectangles, so stale lines are no longer hit by
            // tests.
            if (contact->expanded == 0) {
                for (PhoneEntry& entry : contact->phoneEntries) {
                    entry.rect = Rect{};
                }
            }
        } else if (contact->expanded != 0) {
            for (const PhoneEntry& entry : contact->phoneEntries) {
                if (RectContains(entry.rect, x, y)) {
                    press.pressed = contact;
                    press.dragText = entry.number;
                    break;
                }
            }
        }
        if (press.pressed != nullptr) {
            // With no number line pressed, the drag carries the last number whose viewState is
            // set; it stays empty when none is set.
            if (press.dragText.empty()) {
                for (const PhoneEntry& entry : contact->phoneEntries) {
                    if (entry.viewState != 0) {
                        press.dragText = entry.number;
                    }
                }
            }
            break;
        }
    }
    return press;
}

// True when the last row in view, including its last number line if open, ends more than one
// contact row above the client's bottom; for example, a bottom of 170 against a client bottom of
// 200 with rows of 20 gives 170 < 180.
bool NeedsSecondLayoutPass(const std::vector<CHalyxContact*>& rows, int contactRowHeight,
                           int clientBottom) {
    if (rows.empty()) {
        return false;
    }
    const CHalyxContact* last = rows.back();
    int bottom = last->displayNameRect.bottom;
    if (last->expanded != 0 && !last->phoneEntries.empty()) {
        bottom = last->phoneEntries.back().rect.bottom;
    }
    return bottom < clientBottom - contactRowHeight;
}

std::string ContactNumberAt(const std::vector<CHalyxContact*>& rows, int x, int y) {
    for (const CHalyxContact* contact : rows) {
        // Closed contacts are skipped, since their number rectangles are empty or out of date.
        if (contact->expanded == 0) {
            continue;
        }
        for (const PhoneEntry& entry : contact->phoneEntries) {
            if (RectContains(entry.rect, x, y)) {
                return entry.number;
            }
        }
    }
    return {};
}

bool ContactHandAt(const std::vector<CHalyxContact*>& rows, int x, int y) {
    for (const CHalyxContact* contact : rows) {
        if (RectContains(contact->displayNameRect, x, y)) {
            return true;
        }
        if (contact->expanded == 0) {
            continue;
        }
        for (const PhoneEntry& entry : contact->phoneEntries) {
            if (RectContains(entry.rect, x, y)) {
                return true;
            }
        }
    }
    return false;
}

CHalyxContact* ContactPictureAt(const std::vector<CHalyxContact*>& rows, int x, int y) {
    for (CHalyxContact* contact : rows) {
        // Contacts without a picture rectangle never match, because the empty rectangle contains
        // no point.
        if (RectContains(contact->pictureRect, x, y)) {
            return contact;
        }
    }
    return nullptr;
}

bool SearchContacts(CContactStore& store, const std::string& text, bool& filterActive) {
    const std::string trimmed(StringUtils::Trimmed(text, StringUtils::kWhiteSpace));
    if (!trimmed.empty()) {
        // Non-empty text makes the filter active exactly when ApplyFilter reports true, and that
        // is also the result.
        filterActive = store.ApplyFilter(trimmed);
        return filterActive;
    }
    // An empty search always shows the whole source again, also when it emptied a filtered list
    // that no active filter was showing.
    const bool wasActive = filterActive;
    filterActive = false;
    const bool emptied = store.ApplyFilter(trimmed);
    return wasActive || emptied;
}

std::string ContactNumberCaption(const std::string& label) {
    struct Caption {
        const char* label;  // as the source stores it, without its colon
        StringId id;
    };
    // Directory attributes compare without regard to case, as the directory names them.
    static constexpr Caption kCaptions[] = {
        {"Home", StringId::kHomeLabel},
        {"Home2", StringId::kHome2Label},
        {"HomePhone", StringId::kHomeLabel},
        {"Business", StringId::kBusinessLabel},
        {"Business2", StringId::kBusiness2Label},
        {"Mobile", StringId::kMobileLabel},
        {"Car", StringId::kCarLabel},
        {"Other", StringId::kOtherLabel},
        {"Number", StringId::kNumberLabel},
        {"Code", StringId::kCodeLabel},
        {"Extension", StringId::kExtensionLabel},
        {"SIP", StringId::kSipLabel},
        {"TelephoneNumber", StringId::kTelephoneLabel},
        {"FacsimileTelephoneNumber", StringId::kFaxLabel},
        {"Pager", StringId::kPagerLabel},
        {"IpPhone", StringId::kIpPhoneLabel},
    };
    std::string name = label;
    // One trailing colon is dropped before matching: "mobile:" finds the mobile caption, because
    // the match ignores case.
    if (!name.empty() && name.back() == ':') {
        name.pop_back();
    }
    if (name.empty()) {
        // A label that is empty, or is only a colon, is returned as it was given.
        return label;
    }
    for (const Caption& caption : kCaptions) {
        if (strcasecmp(caption.label, name.c_str()) == 0) {
            return strings::Load(caption.id);
        }
    }
    // An unknown name is passed to the kOwnName string to be shown.
    return strings::Load(StringId::kOwnName, {name});
}

std::string ContactDefaultNumber(const CHalyxContact& contact) {
    std::string number;
    for (const PhoneEntry& entry : contact.phoneEntries) {
        // The first number is the default unless an entry has viewState set, in which case the
        // last such entry wins: for A (0), B (1), C (0) the result is B. It is empty when the
        // contact has no numbers.
        if (entry.viewState != 0 || number.empty()) {
            number = entry.number;
        }
    }
    return number;
}
