/*
 * Checks the contacts tree's hover pop-up for contact pictures. A move that comes to rest on a
 * contact's thumbnail starts a hover timer. When that timer fires, a CContactInfoWnd shows the
 * full picture beside the thumbnail, lifted so it ends at the list's bottom. A button press, or
 * hover pop-ups turned off, keeps the pop-up shut, and a pointer-watch timer closes it once the
 * pointer is found off the picture. The fixture fills a store with two contacts, hands the pop-up
 * to the tree and records Ann's picture rectangle. The tests then send events and call OnTimer
 * directly rather than waiting for real timers.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <memory>
#include <string>

#include "contacts/CContactStore.h"
#include "lists/CHalyxContactsList.h"
#include "lists/CHalyxContactsTreeCtrl.h"
#include "platform/Picture.h"
#include "popups/CContactInfoWnd.h"
#include "popups/HoverTracker.h"
#include "support/qt/PlacedPointer.h"

namespace {

// Builds a contact that has only a first name and a home number.
ContactFieldMap PortraitContact(const std::string& name, const std::string& number) {
    ContactFieldMap map;
    map["FirstName"] = {0, name};
    map["Home:"] = {1, number};
    return map;
}

// A directory list of two contacts, the first with a portrait picture, in a list so short that
// the picture would reach below it.
class ContactsPicturePopupTest : public testing::Test {
protected:
    void SetUp() override {
        store_.AddContact(PortraitContact("Ann", "555"), CContactStore::kLdapSource);
        store_.AddContact(PortraitContact("Bob", "666"), CContactStore::kLdapSource);
        store_.SetCurrentSource(CContactStore::kLdapSource);
        // The store is filled and its source chosen before Create, so the tree has contacts to
        // build rows from.
        ASSERT_TRUE(list_.Create(&store_, [] { return 2; }, {}));
        auto popup = std::make_unique<CContactInfoWnd>();
        // The tree owns the pop-up after the move; this raw pointer is kept only to query it.
        popup_ = popup.get();
        tree().SetPicturePopup(std::move(popup));
        list_.resize(320, 100);
        list_.show();
        tree().RebuildRows();
        ASSERT_EQ(tree().Rows().size(), 2u);
        CHalyxContact& ann = *tree().Rows()[0];
        ann.picture = Picture::Canvas(60, 80, 0x336699);
        ann.thumbnail = Picture::Canvas(26, 32, 0x336699);
        ann.pictureLoaded = 1;
        // Pictures can only be set once rows exist, so the tree is rebuilt again; this second pass
        // is what gives Ann the non-empty pictureRect asserted below.
        tree().RebuildRows();
        // pictureRect's right and bottom lie one past the picture, while QRect's corner form is
        // inclusive, hence the -1; a left of 5 and a right of 37 give a QRect 32 wide.
        picture_ = QRect(QPoint(ann.pictureRect.left, ann.pictureRect.top),
                         QPoint(ann.pictureRect.right - 1, ann.pictureRect.bottom - 1));
        ASSERT_FALSE(picture_.isEmpty());
    }

    CHalyxContactsTreeCtrl& tree() { return *list_.Tree(); }
    bool PopupShown() { return popup_->ShownWindow() != nullptr; }
    bool TimerRunning() { return tree().Timers().IsRunning(HoverTracker::kHoverTimer); }
    // Moves the real cursor as well as sending the move, so QCursor::pos agrees with the event.
    void MoveTo(QPoint point) {
        QCursor::setPos(tree().mapToGlobal(point));
        QMouseEvent event(QEvent::MouseMove, point, tree().mapToGlobal(point), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&tree(), &event);
    }

    CContactStore store_{nullptr, "/nonexistent"};
    PlacedPointer pointer_;
    CHalyxContactsList list_{nullptr, pointer_};
    QRect picture_;
    CContactInfoWnd* popup_ = nullptr;  // the tree's
};

TEST_F(ContactsPicturePopupTest, RestingOnAPictureShowsItRaisedToTheListBottom) {
    MoveTo(picture_.center());
    // The hover timer waits 500 ms before showing a picture.
    EXPECT_EQ(tree().Timers().Interval(HoverTracker::kHoverTimer), 500);
    EXPECT_FALSE(PopupShown());
    // Firing the timer by hand stands in for the 500 ms wait.
    tree().OnTimer(HoverTracker::kHoverTimer);
    ASSERT_TRUE(PopupShown());
    CContactInfoWnd& popup = *popup_;
    EXPECT_EQ(popup.Picture().size(), QSize(60, 80)) << "the full picture, not the thumbnail";
    const int listBottom = list_.mapToGlobal(QPoint(0, list_.height())).y();
    // The anchor sits one pixel right of the thumbnail and 80 pixels (the full picture's height)
    // above the list bottom; with the list bottom at 600, y is 520.
    EXPECT_EQ(popup.Anchor(),
              QPoint(tree().mapToGlobal(picture_.bottomRight()).x() + 1, listBottom - 80));

    // Still on the picture: nothing new; off every picture: closed.
    MoveTo(picture_.center() + QPoint(1, 0));
    // A one-pixel move within the same picture must not start another hover timer.
    EXPECT_FALSE(TimerRunning());
    MoveTo(QPoint(200, picture_.center().y()));
    EXPECT_FALSE(PopupShown());
}

TEST_F(ContactsPicturePopupTest, APressOrADragKeepsThePictureClosed) {
    MoveTo(picture_.center());
    QMouseEvent press(QEvent::MouseButtonPress, picture_.center(),
                      tree().mapToGlobal(picture_.center()), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // A press cancels the hover timer, and even a forced timer tick then shows nothing.
    QApplication::sendEvent(&tree(), &press);
    EXPECT_FALSE(TimerRunning());
    tree().OnTimer(HoverTracker::kHoverTimer);
    EXPECT_FALSE(PopupShown());

    // Hover pop-ups are turned off, as they are while a drag runs.
    tree().EnableHoverPopups(false);
    MoveTo(picture_.center() + QPoint(1, 1));
    EXPECT_FALSE(TimerRunning()) << "no pop-ups while a drag runs";
}

TEST_F(ContactsPicturePopupTest, APointerThatJumpsOffTheTreeTakesThePictureAlong) {
    // The placed pointer, not the real cursor, is where the tree reads the pointer's position
    // from.
    pointer_.At(tree().mapToGlobal(picture_.center()));
    QMouseEvent rest(QEvent::MouseMove, picture_.center(), tree().mapToGlobal(picture_.center()),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&tree(), &rest);
    tree().OnTimer(CHalyxContactsTreeCtrl::kTimerHover);
    ASSERT_TRUE(PopupShown());
    // Showing the picture starts the pointer-watch timer.
    EXPECT_TRUE(tree().Timers().IsRunning(CHalyxContactsTreeCtrl::kTimerPointerWatch));
    tree().OnTimer(CHalyxContactsTreeCtrl::kTimerPointerWatch);
    EXPECT_TRUE(PopupShown()) << "the pointer still rests on the picture";

    // No leave and no move reach the tree: only the pointer is elsewhere.
    pointer_.At(QPoint(-4000, -4000));
    tree().OnTimer(CHalyxContactsTreeCtrl::kTimerPointerWatch);
    EXPECT_FALSE(PopupShown());
    EXPECT_FALSE(tree().Hover().Row());
    // Once the pop-up closes, the hover row is cleared and the watch timer stops.
    EXPECT_FALSE(tree().Timers().IsRunning(CHalyxContactsTreeCtrl::kTimerPointerWatch));
}

}  // namespace
