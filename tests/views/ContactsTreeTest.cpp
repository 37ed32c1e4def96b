#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/CContactStore.h"
#include "lists/ContactsTreeLayout.h"
#include "lists/ScrollRange.h"
#include "platform/Picture.h"

namespace {

// Ten contacts, two numbers each, with their own storage (the store is not needed to lay out).
class Contacts {
public:
    explicit Contacts(int count) {
        for (int i = 0; i < count; ++i) {
            auto contact = std::make_unique<CHalyxContact>();
            contact->displayName = "Contact " + std::to_string(i);
            contact->phoneEntries.push_back({"10" + std::to_string(i), {}, 0, "Home:", 0});
            contact->phoneEntries.push_back({"20" + std::to_string(i), {}, 0, "Mobile:", 1});
            pointers.push_back(contact.get());
            owned_.push_back(std::move(contact));
        }
    }
    std::vector<CHalyxContact*> pointers;

private:
    std::vector<std::unique_ptr<CHalyxContact>> owned_;
};

const ContactsTreeMetrics kMetrics{35, 20, 290, 200};

TEST(ContactsTree, LayoutVisibilityAndScrollRange) {
    Contacts contacts(10);
    contacts.pointers[1]->expanded = 1;
    ContactsTreeRows laid = LayoutContactsTree(contacts.pointers, 0, kMetrics);
    EXPECT_EQ(10 * 35 + 2 * 20, laid.total);
    // 0..35, 35..70 with numbers 70..90 and 90..110, then 110..145, 145..180, 180..215.
    ASSERT_EQ(5u, laid.rows.size());
    EXPECT_EQ((Rect{5, 35, 290, 70}), contacts.pointers[1]->displayNameRect);
    EXPECT_EQ((Rect{50, 70, 290, 90}), contacts.pointers[1]->phoneEntries[0].rect);
    EXPECT_EQ((Rect{50, 90, 290, 110}), contacts.pointers[1]->phoneEntries[1].rect);
    EXPECT_EQ((Rect{5, 180, 290, 215}), contacts.pointers[4]->displayNameRect);

    // Scrolled by 100: contact 1 is visible through its second number only.
    laid = LayoutContactsTree(contacts.pointers, 100, kMetrics);
    ASSERT_FALSE(laid.rows.empty());
    EXPECT_EQ(contacts.pointers[1], laid.rows.front());
    EXPECT_EQ(-30, contacts.pointers[1]->displayNameRect.bottom);

    Contacts closed(10);
    laid = LayoutContactsTree(closed.pointers, 0, kMetrics);
    const ScrollRange range = ComputeScrollRange(200, laid.total, 35, true);
    EXPECT_TRUE(range.visible);
    EXPECT_EQ(350, range.maximum);
    EXPECT_EQ(200, range.page);
}

TEST(ContactsTree, PicturesOnlyOnVisibleContactsWithAThumbnail) {
    Contacts contacts(8);
    contacts.pointers[0]->picture = Picture::Canvas(60, 50, 0x336699);
    contacts.pointers[0]->thumbnail = Picture::Canvas(32, 26, 0x336699);
    contacts.pointers[1]->picture = Picture::Canvas(60, 50, 0x336699);  // no thumbnail
    contacts.pointers[7]->picture = Picture::Canvas(60, 50, 0x336699);
    contacts.pointers[7]->thumbnail = Picture::Canvas(32, 26, 0x336699);
    LayoutContactsTree(contacts.pointers, 0, kMetrics);
    EXPECT_EQ((Rect{5, 0, 37, 35}), contacts.pointers[0]->pictureRect);
    EXPECT_EQ(Rect{}, contacts.pointers[1]->pictureRect);
    EXPECT_EQ(Rect{}, contacts.pointers[7]->pictureRect);  // below the client
    EXPECT_EQ(contacts.pointers[0], ContactPictureAt(contacts.pointers, 20, 10));
    EXPECT_EQ(nullptr, ContactPictureAt(contacts.pointers, 40, 10));

    // A press on the picture arms a picture drag and leaves the contact as it was.
    const ContactsTreePress press = PressContactsTree(contacts.pointers, 20, 10);
    EXPECT_EQ(contacts.pointers[0]->picture.get(), press.dragPicture);
    EXPECT_EQ(nullptr, press.pressed);
    EXPECT_EQ(0, contacts.pointers[0]->expanded);
    EXPECT_TRUE(press.dragText.empty());
}

TEST(ContactsTree, PressesOpenCloseAndArmDrags) {
    Contacts contacts(10);
    ContactsTreeRows laid = LayoutContactsTree(contacts.pointers, 0, kMetrics);

    // A press on a closed contact's name opens it and offers its default number.
    ContactsTreePress press = PressContactsTree(laid.rows, 100, 40);
    EXPECT_EQ(contacts.pointers[1], press.pressed);
    EXPECT_TRUE(press.toggled);
    EXPECT_EQ(1, contacts.pointers[1]->expanded);
    EXPECT_EQ("201", press.dragText);
    laid = LayoutContactsTree(contacts.pointers, 0, kMetrics);
    EXPECT_EQ("101", ContactNumberAt(laid.rows, 60, 75));
    EXPECT_TRUE(ContactHandAt(laid.rows, 60, 75));
    EXPECT_FALSE(ContactHandAt(laid.rows, 20, 75));  // left of the indented number

    // A press on a number arms a drag of that number and does not close the contact.
    press = PressContactsTree(laid.rows, 60, 75);
    EXPECT_EQ("101", press.dragText);
    EXPECT_FALSE(press.toggled);
    EXPECT_EQ(1, contacts.pointers[1]->expanded);

    // Closing empties the numbers' rectangles: they no longer answer a double click.
    press = PressContactsTree(laid.rows, 100, 40);
    EXPECT_EQ(0, contacts.pointers[1]->expanded);
    EXPECT_EQ(Rect{}, contacts.pointers[1]->phoneEntries[0].rect);
    EXPECT_EQ("", ContactNumberAt(laid.rows, 60, 75));
    // Below every row nothing is pressed.
    laid = LayoutContactsTree(contacts.pointers, 0, kMetrics);
    EXPECT_EQ(nullptr, PressContactsTree(laid.rows, 100, 360).pressed);
}

TEST(ContactsTree, CollapsingAtTheEndAsksForASecondPass) {
    Contacts contacts(10);
    contacts.pointers[9]->expanded = 1;
    // Scrolled to the end: total 390, page 200, limit 190.
    ContactsTreeRows laid = LayoutContactsTree(contacts.pointers, 190, kMetrics);
    EXPECT_FALSE(NeedsSecondLayoutPass(laid.rows, 35, 200));
    PressContactsTree(laid.rows, 100, contacts.pointers[9]->displayNameRect.top + 1);
    laid = LayoutContactsTree(contacts.pointers, 190, kMetrics);
    // The last row now ends 40 pixels above the bottom: the scroll range moved, lay out again.
    EXPECT_TRUE(NeedsSecondLayoutPass(laid.rows, 35, 200));
    EXPECT_EQ(350, laid.total);
    laid = LayoutContactsTree(contacts.pointers, 150, kMetrics);
    EXPECT_EQ(200, laid.rows.back()->displayNameRect.bottom);
    EXPECT_FALSE(NeedsSecondLayoutPass(laid.rows, 35, 200));
}

ContactFieldMap Person(const std::string& first, const std::string& number) {
    ContactFieldMap map;
    map["FirstName"] = {0, first};
    map["LastName"] = {0, "Lee"};
    map["Home:"] = {1, number};
    return map;
}

TEST(ContactsTree, SearchFiltersAndAnEmptyTextShowsTheWholeSource) {
    CContactStore store(nullptr, "/nonexistent");
    store.AddContact(Person("Ann", "555"), 3);
    store.AddContact(Person("Bob", "777"), 3);
    store.SetCurrentSource(3);
    bool active = false;

    EXPECT_TRUE(SearchContacts(store, "  77 ", active));
    EXPECT_TRUE(active);
    auto shown = ContactsTreeSource(store, active);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("Bob", shown[0]->firstName);
    EXPECT_EQ(1, shown[0]->expanded);  // found by its number: shown open

    EXPECT_TRUE(SearchContacts(store, " ", active));
    EXPECT_FALSE(active);
    EXPECT_EQ(2u, ContactsTreeSource(store, active).size());
    // Nothing to undo: no rebuild.
    EXPECT_FALSE(SearchContacts(store, "", active));

    // A filtered list the list was not showing (the store refilters after a load): an empty
    // search empties it and still shows the whole source.
    store.ApplyFilter("ann");
    EXPECT_TRUE(SearchContacts(store, "", active));
    EXPECT_FALSE(active);
    EXPECT_EQ(2u, ContactsTreeSource(store, active).size());

    EXPECT_EQ(1, ContactRowHeight(0, 1));
    EXPECT_EQ(35, ContactRowHeight(1, 21));
    EXPECT_EQ(35, ContactRowHeight(2, 21));
}

}  // namespace
