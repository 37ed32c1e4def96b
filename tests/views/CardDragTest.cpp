// A dragged card as the operator moves it in a window: where it slides after a drop, what a
// menu opened by the drop may do to it, where the focus stays, and how a drag ends when its
// release never comes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cards/CCardContainerWnd.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "cards/CardDialogs.h"
#include "cards/CardGrid.h"
#include "cards/CardMenus.h"
#include "cards/CardRequests.h"
#include "profile/HudConfig.h"
#include "support/qt/QtTestApp.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace {

class BargeInRequests final : public CardRequests {
public:
    void MakeCall(NumberMode, WatchedPhone&) override { log.push_back("make"); }
    void InterceptCall(const WatchCallInfo&, WatchedPhone&) override { log.push_back("intercept"); }
    void ParkOrPickup(WatchedPhone&) override { log.push_back("park"); }
    void BargeIn(int kind, WatchedPhone& phone) override {
        log.push_back("barge " + std::to_string(kind) + " " + phone.number);
    }
    void RemoveCard(WatchedPhone&) override { log.push_back("remove"); }
    void RenameCard(const std::string*, WatchedPhone&) override { log.push_back("rename"); }
    void SetOnlineStatus(const std::string&, const std::string&) override {
        log.push_back("status");
    }
    void StatusTextChanged(const std::string&, WatchedPhone&) override { log.push_back("note"); }
    void SendMessage(WatchedPhone&) override { log.push_back("message"); }

    std::vector<std::string> log;
};

// What the cards told the operator; they open nothing else in these tests.
class ToldByTheCards final : public CardDialogs {
public:
    bool SelectPicture(std::string&, int&) override { return false; }
    void ShowError(const std::string& text) override { told.push_back(text); }
    bool AskCardName(const std::string&, std::string&) override { return false; }
    bool AskStatusText(const std::string&, std::string&) override { return false; }
    void StorePicture(const std::string&) override {}

    std::vector<std::string> told;
};

// Acts on the next menu that opens, from inside the menu's own loop.
class NextMenu {
public:
    explicit NextMenu(std::function<void(QMenu&)> act) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, act = std::move(act)] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                timer_.stop();
                opened_ = true;
                act(*menu);
            }
        });
        timer_.start();
    }
    bool Opened() const { return opened_; }

private:
    QTimer timer_;
    bool opened_ = false;
};

// The operator picks the item as the keyboard would.
void Choose(QMenu& menu, int id) {
    for (QAction* action : menu.actions()) {
        if (action->data().toInt() == id) {
            menu.setActiveAction(action);
            QTest::keyClick(&menu, Qt::Key_Return);
            return;
        }
    }
    ADD_FAILURE() << "no item " << id;
    menu.close();
}

// A window with a number box above the watch view; the view is low enough that three rows of
// cards scroll. Cards: the own "200", then users "201" to "206".
class CardDragTest : public testing::Test {
protected:
    void SetUp() override {
        config_.queueSipPhone = "200";
        for (int i = 1; i <= 6; ++i) {
            WatchExtension entry;
            entry.extension = std::to_string(200 + i);
            config_.watchExtensions.push_back(entry);
        }
        window_ = std::make_unique<QWidget>();
        window_->resize(483, 250);
        numberBox_ = new QLineEdit(window_.get());
        numberBox_->setGeometry(5, 5, 200, 20);
        view_ = new CHalyxWatchView(nullptr, window_.get());
        view_->setGeometry(0, 30, 473, 210);
        CardEnvironment environment;
        environment.config = &config_;
        environment.requests = &requests_;
        environment.dialogs = &told_;
        view_->SetEnvironment(environment);
        list().SetSwapStore(
            [this](const std::string& a, const std::string& b) { stored_.push_back(a + "/" + b); });
        for (int i = 0; i <= 6; ++i) {
            auto phone = std::make_unique<WatchedPhone>();
            phone->number = std::to_string(200 + i);
            phone->displayName = "Name " + phone->number;
            phone->type = kExtUser;
            phone->ownPhone = i == 0 ? 1 : 0;
            phone->dialogAnswered = 1;
            phone->dialogSubscribed = 1;
            EXPECT_EQ(view_->AddCard(*phone), 1);
            phones_.push_back(std::move(phone));
        }
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return window_->isActiveWindow(); }));
        numberBox_->setFocus();
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return numberBox_->hasFocus(); }));
    }
    void TearDown() override { window_.reset(); }

    CCardListCtrl& list() { return view_->List(); }
    WatchedPhone& phone(size_t i) { return *phones_[i]; }
    CHalyxCard& card(size_t i) { return *list().FindCard(*phones_[i]); }
    // Where the card at that place of the order stands with the list as it is scrolled now.
    QPoint GridPlace(int index) {
        return list().Grid().CardRect(index, list().ScrollPosition()).topLeft();
    }
    // A point of the list (near the card's middle) in the window's coordinates.
    QPoint InWindow(QPoint listPoint) { return list().mapTo(window_.get(), listPoint); }
    static QPoint Middle(const CHalyxCard& card) { return card.pos() + QPoint(70, 50); }

    // Mouse input as the window system delivers it to the window.
    QWindow* Handle() { return window_->windowHandle(); }
    void Press(QPoint listPoint) {
        QTest::mousePress(Handle(), Qt::LeftButton, {}, InWindow(listPoint));
    }
    void MoveTo(QPoint listPoint) { QTest::mouseMove(Handle(), InWindow(listPoint)); }
    void Release(QPoint listPoint) {
        QTest::mouseRelease(Handle(), Qt::LeftButton, {}, InWindow(listPoint));
    }
    void Drag(CHalyxCard& dragged, CHalyxCard& onto) {
        const QPoint to = Middle(onto);
        Press(Middle(dragged));
        MoveTo((Middle(dragged) + to) / 2);
        MoveTo(to);
        Release(to);
    }

    // A mouse event at a point of the list straight to the card (a pressed drag's events).
    void Send(CHalyxCard& target, QEvent::Type type, QPoint listPoint,
              Qt::MouseButtons buttons = Qt::LeftButton) {
        const QPoint local = target.mapFrom(&list(), listPoint);
        QMouseEvent event(type, local, target.mapToGlobal(local),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }

    void FinishSlides() {
        for (int guard = 0; guard < 100 && list().IsAnyCardMoving(); ++guard) {
            for (const auto& each : list().Cards()) {
                if (each->IsMoving()) {
                    each->OnTimer(CHalyxCard::kSlideTimer);
                }
            }
        }
        ASSERT_FALSE(list().IsAnyCardMoving());
    }

    // The watched user talks with someone else than the operator: dropped on the own card it
    // offers listening in.
    void Talking(WatchedPhone& watched) {
        WatchCallInfo call;
        call.callId = 7;
        call.state = kPhoneOffHook;
        call.remoteParty = "555";
        call.active = 1;
        watched.calls.push_back(call);
        watched.lineState = kPhoneOffHook;
    }

    HudConfig config_;
    BargeInRequests requests_;
    ToldByTheCards told_;
    std::vector<std::unique_ptr<WatchedPhone>> phones_;
    std::unique_ptr<QWidget> window_;
    QLineEdit* numberBox_ = nullptr;   // child of the window
    CHalyxWatchView* view_ = nullptr;  // child of the window
    std::vector<std::string> stored_;
};

TEST_F(CardDragTest, ABargeInAfterTheListScrolledSlidesTheCardBackToItsPlace) {
    Talking(phone(1));
    CHalyxCard& dragged = card(1);
    const QPoint pressAt = Middle(dragged);
    Send(dragged, QEvent::MouseButtonPress, pressAt);
    const QPoint firstMove = pressAt + QPoint(-20, 0);
    Send(dragged, QEvent::MouseMove, firstMove);
    // A fine wheel's step: the list moves a little.
    ASSERT_EQ(view_->Container().OnMouseWheel(-12), 0);
    ASSERT_EQ(list().ScrollPosition(), view_->Container().WheelNotchPixels() / 10)
        << "the list scrolled during the drag";
    // Most of the own card covered, the dragged card away from the list's edges.
    const QPoint onOwn = firstMove + (card(0).pos() + QPoint(0, 15) - dragged.pos());
    Send(dragged, QEvent::MouseMove, onOwn);
    NextMenu menu([](QMenu& opened) { Choose(opened, kCmdListenIn); });
    Send(dragged, QEvent::MouseButtonRelease, onOwn, Qt::NoButton);
    ASSERT_TRUE(menu.Opened()) << "the barge-in menu";
    FinishSlides();
    EXPECT_EQ(dragged.pos(), GridPlace(1)) << "home, in the scrolled list";
    EXPECT_EQ(requests_.log, std::vector<std::string>{"barge 0 201"});
}

// Only the cards within the list's area are shown widgets, whatever moved them there; a dragged
// card stays shown while the list scrolls away beneath it.
TEST_F(CardDragTest, OnlyTheCardsInTheListsAreaAreShownThroughScrollsResizesAndDrags) {
    auto expectOnlyCardsInViewShown = [this](const char* after) {
        SCOPED_TRACE(after);
        int hidden = 0;
        for (const auto& each : list().Cards()) {
            const bool inView = each->geometry().intersects(list().rect());
            EXPECT_EQ(each->isVisible(), inView || each->IsDragging())
                << each->Number() << " at " << each->y() << " in a list " << list().height()
                << " high";
            hidden += each->isVisible() ? 0 : 1;
        }
        return hidden;
    };
    EXPECT_GT(expectOnlyCardsInViewShown("start"), 0) << "some cards lie below the list's area";

    ASSERT_EQ(view_->Container().OnMouseWheel(-120 * 30), 0);
    ASSERT_GT(list().ScrollPosition(), 0);
    EXPECT_GT(expectOnlyCardsInViewShown("a page down"), 0);
    EXPECT_TRUE(list().Cards().back()->isVisible()) << "the last card came into view";

    view_->setGeometry(0, 30, 473, 60);
    expectOnlyCardsInViewShown("the view made lower");
    view_->setGeometry(0, 30, 473, 210);
    ASSERT_EQ(view_->Container().OnMouseWheel(120 * 30), 0);
    ASSERT_EQ(list().ScrollPosition(), 0);
    expectOnlyCardsInViewShown("back at the top");

    CHalyxCard& dragged = card(1);
    Send(dragged, QEvent::MouseButtonPress, Middle(dragged));
    Send(dragged, QEvent::MouseMove, Middle(dragged) + QPoint(-20, 0));
    ASSERT_TRUE(dragged.IsDragging());
    ASSERT_EQ(view_->Container().OnMouseWheel(-120 * 30), 0);
    EXPECT_TRUE(dragged.isVisible()) << "the dragged card stays under the pointer";
    expectOnlyCardsInViewShown("scrolled during the drag");
    QTest::keyClick(Handle(), Qt::Key_Escape);
    FinishSlides();
    ASSERT_FALSE(dragged.IsDragging());
    ASSERT_EQ(view_->Container().OnMouseWheel(120 * 30), 0);
    expectOnlyCardsInViewShown("the drag cancelled and the list scrolled back");
    EXPECT_TRUE(dragged.isVisible());
    EXPECT_EQ(dragged.pos(), GridPlace(1));
}

// A key cancels a drag that scrolls the list at its edge. The release may then never reach the
// card (scrolled out of view, it is hidden), so nothing may wait for it: the edge scrolling stops
// and the wheel scrolls the list again.
TEST_F(CardDragTest, AKeyEndsAnEdgeScrollingDragWithoutWaitingForTheRelease) {
    CHalyxCard& dragged = card(1);
    Send(dragged, QEvent::MouseButtonPress, Middle(dragged));
    Send(dragged, QEvent::MouseMove, QPoint(Middle(dragged).x(), list().height() - 10));
    ASSERT_TRUE(dragged.IsDragging());
    dragged.OnTimer(CHalyxCard::kEdgeTimer);
    ASSERT_TRUE(view_->Container().IsAutoScrollActive());

    QTest::keyClick(Handle(), Qt::Key_Escape);
    ASSERT_FALSE(dragged.IsDragging());
    EXPECT_FALSE(view_->Container().IsAutoScrollActive());
    EXPECT_FALSE(list().IsDragging());

    const int before = list().ScrollPosition();
    QWheelEvent wheel(QPointF(10, 10), view_->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_, &wheel);
    EXPECT_GT(list().ScrollPosition(), before) << "the wheel scrolls the list";
}

// One notch of the wheel moves the cards by the platform's wheel lines, three of which make a
// card row; a wheel that turns in finer steps than notches adds its steps up.
TEST_F(CardDragTest, AWheelNotchMovesTheCardsByTheWheelLinesOfACardRow) {
    const int savedLines = QApplication::wheelScrollLines();
    struct Row {
        const char* what;
        int lines;
        std::vector<int> deltas;
        int moved;
    };
    const Row rows[] = {
        {"one notch of three lines", 3, {-120}, CardGrid::kCellHeight},
        {"one notch of one line", 1, {-120}, CardGrid::kCellHeight / 3},
        {"two half notches", 3, {-60, -60}, CardGrid::kCellHeight},
        {"a fine wheel's eight steps", 3, std::vector<int>(8, -15), CardGrid::kCellHeight},
        {"a notch down and one up", 3, {-120, 120}, 0},
        {"a far turn stops at the end",
         3,
         {-120 * 10},
         list().Grid().contentHeight - list().height()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QApplication::setWheelScrollLines(row.lines);
        ASSERT_EQ(view_->Container().OnMouseWheel(120 * 30), 0);
        ASSERT_EQ(list().ScrollPosition(), 0);
        for (int delta : row.deltas) {
            QWheelEvent wheel(QPointF(10, 10), view_->mapToGlobal(QPointF(10, 10)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(view_, &wheel);
        }
        EXPECT_EQ(list().ScrollPosition(), row.moved);
        EXPECT_EQ(card(4).pos(), GridPlace(4)) << "the cards moved with the list";
    }
    QApplication::setWheelScrollLines(savedLines);
}

// A wheel event may carry any delta (a synthetic one more than a wheel ever turns): the cards
// move the delta's way and stop at the list's ends, whatever the delta and however many pixels a
// notch makes.
TEST_F(CardDragTest, AnyWheelDeltaMovesTheCardsItsWayAndStopsAtTheEnds) {
    const int savedLines = QApplication::wheelScrollLines();
    CCardContainerWnd& container = view_->Container();
    const int last = list().Grid().contentHeight - list().height();
    constexpr int kTop = 0;
    constexpr int kBottom = 1;
    struct Row {
        const char* what;
        int lines;
        int from;
        int64_t delta;
        // Where the list may stand after the turn: at most a pixel apart for a step finer than a
        // pixel, whose rest carries over.
        int low;
        int high;
    };
    const int notch = CardGrid::kCellHeight;  // three lines of a third of a row
    const Row rows[] = {
        {"no turn", 3, kTop, 0, 0, 0},
        {"the finest step down", 3, kTop, -1, 0, 1},
        {"the finest step up", 3, kBottom, 1, last - 1, last},
        {"a notch down", 3, kTop, -120, notch, notch},
        {"a notch up", 3, kBottom, 120, last - notch, last - notch},
        {"the least int down", 3, kTop, INT32_MIN, last, last},
        {"the least int down, a notch of more pixels than its delta", 4, kTop, INT32_MIN, last,
         last},
        {"the greatest int up", 4, kBottom, INT32_MAX, 0, 0},
        {"the least delta down", 4, kTop, INT64_MIN, last, last},
        {"the greatest delta up", 4, kBottom, INT64_MAX, 0, 0},
        {"the least delta at the bottom", 3, kBottom, INT64_MIN, last, last},
        {"the greatest delta at the top", 3, kTop, INT64_MAX, 0, 0},
    };
    ASSERT_GT(last, notch) << "the list scrolls by more than a notch";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QApplication::setWheelScrollLines(row.lines);
        ASSERT_GT(container.WheelNotchPixels(), row.lines == 4 ? 120 : 0);
        ASSERT_EQ(container.OnMouseWheel(row.from == kTop ? 120 * 30 : -120 * 30), 0);
        ASSERT_EQ(list().ScrollPosition(), row.from == kTop ? 0 : last);
        EXPECT_EQ(container.OnMouseWheel(row.delta), 0);
        EXPECT_GE(list().ScrollPosition(), row.low);
        EXPECT_LE(list().ScrollPosition(), row.high);
        EXPECT_EQ(card(4).pos(), GridPlace(4)) << "the cards moved with the list";
    }
    QApplication::setWheelScrollLines(savedLines);
}

TEST_F(CardDragTest, ACardRemovedWhileItsBargeInMenuIsOpenIsLeftAlone) {
    Talking(phone(1));
    CHalyxCard& dragged = card(1);
    const QPoint onOwn = Middle(card(0)) + QPoint(0, 15);
    Send(dragged, QEvent::MouseButtonPress, Middle(dragged));
    Send(dragged, QEvent::MouseMove, onOwn);
    NextMenu menu([this](QMenu& opened) {
        // The extension leaves the watch list while the operator reads the menu.
        EXPECT_EQ(list().RemoveCard(&phone(1)), 1);
        Choose(opened, kCmdListenIn);
    });
    Send(dragged, QEvent::MouseButtonRelease, onOwn, Qt::NoButton);
    ASSERT_TRUE(menu.Opened()) << "the barge-in menu";
    EXPECT_EQ(list().Cards().size(), 6u);
    EXPECT_FALSE(list().IsDragging());
    EXPECT_TRUE(requests_.log.empty()) << "the card that would ask is gone";
    FinishSlides();
    EXPECT_EQ(card(0).pos(), GridPlace(0));
}

// The colleague's call ends while the operator reads the menu the drop opened: the choice asks
// nothing of the exchange and tells the operator why, naming the colleague as the card shows the
// exchange's name (in its own order, on one line).
TEST_F(CardDragTest, AChoiceOnACallThatEndedMeanwhileSaysSo) {
    struct Row {
        int command;
        const char* name;  // as the exchange sent it
    };
    const Row rows[] = {
        {kCmdListenIn, "Name 201"},
        {kCmdWhisper, "\u202EName 201"},
        {kCmdBargeIn, "Name\n\u2066201\u2069"},
    };
    for (const Row& row : rows) {
        const int command = row.command;
        SCOPED_TRACE(command);
        requests_.log.clear();
        told_.told.clear();
        phone(1).displayName = row.name;
        Talking(phone(1));
        CHalyxCard& dragged = card(1);
        const QPoint onOwn = Middle(card(0)) + QPoint(0, 15);
        Send(dragged, QEvent::MouseButtonPress, Middle(dragged));
        Send(dragged, QEvent::MouseMove, onOwn);
        NextMenu menu([this, command](QMenu& opened) {
            phone(1).calls.clear();
            phone(1).lineState = kPhoneIdle;
            Choose(opened, command);
        });
        Send(dragged, QEvent::MouseButtonRelease, onOwn, Qt::NoButton);
        ASSERT_TRUE(menu.Opened()) << "the barge-in menu";
        FinishSlides();
        EXPECT_TRUE(requests_.log.empty());
        EXPECT_EQ(told_.told, std::vector<std::string>{"Name 201 is no longer on a call."});
        EXPECT_EQ(dragged.pos(), GridPlace(1));
    }
}

TEST_F(CardDragTest, APressOnACardLeavesTheFocusWhereItWas) {
    CHalyxCard& clicked = card(2);
    Press(Middle(clicked));
    Release(Middle(clicked));
    FinishSlides();
    EXPECT_TRUE(numberBox_->hasFocus()) << "focus on " << QApplication::focusWidget();
    QTest::keyClick(Handle(), Qt::Key_5);
    EXPECT_EQ(numberBox_->text(), "5") << "the key goes on to the number";

    // Another card dropped on the clicked one: the two trade places, none stays behind.
    const QPoint clickedHome = clicked.pos();
    const QPoint draggedHome = card(1).pos();
    Drag(card(1), clicked);
    FinishSlides();
    EXPECT_EQ(clicked.pos(), draggedHome);
    EXPECT_EQ(card(1).pos(), clickedHome);
    list().OnTimer(CCardListCtrl::kStoreSwapTimer);
    EXPECT_EQ(stored_, std::vector<std::string>{"201/202"});

    // A press on the list between two cards gives the view the focus, for the wheel.
    const QPoint beside(card(0).geometry().right() + 3, 60);
    ASSERT_EQ(list().childAt(beside), nullptr);
    Press(beside);
    Release(beside);
    EXPECT_TRUE(view_->hasFocus());
}

TEST_F(CardDragTest, AKeyDuringADragPutsTheCardBackAndTheReleaseDoesNothing) {
    CHalyxCard& dragged = card(1);
    const QPoint home = dragged.pos();
    const QPoint otherHome = card(2).pos();
    Press(Middle(dragged));
    MoveTo(Middle(card(2)));
    ASSERT_NE(dragged.pos(), home);
    QTest::keyClick(Handle(), Qt::Key_Escape);
    EXPECT_EQ(dragged.pos(), home) << "back at once";
    Release(Middle(card(2)));
    list().OnTimer(CCardListCtrl::kStoreSwapTimer);
    EXPECT_TRUE(stored_.empty());
    EXPECT_FALSE(list().IsDragging());
    EXPECT_TRUE(numberBox_->hasFocus());
    QTest::keyClick(Handle(), Qt::Key_7);
    EXPECT_EQ(numberBox_->text(), "7") << "keys reach the number again";

    // The card moved back still slides when another card is dropped on it.
    Drag(card(2), dragged);
    FinishSlides();
    EXPECT_EQ(dragged.pos(), otherHome);
    EXPECT_EQ(card(2).pos(), home);
}

TEST_F(CardDragTest, ADragWhoseReleaseNeverComesEnds) {
    QWidget elsewhere;
    elsewhere.resize(100, 100);
    struct Row {
        const char* what;
        std::function<void(CHalyxCard&, QPoint)> lose;
    };
    const Row rows[] = {
        {"the button went up where the card did not hear it",
         [this](CHalyxCard& dragged, QPoint at) {
             Send(dragged, QEvent::MouseMove, at + QPoint(3, 3), Qt::NoButton);
         }},
        {"another window took the pointer",
         [&elsewhere](CHalyxCard&, QPoint) {
             elsewhere.show();
             elsewhere.activateWindow();
             ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return elsewhere.isActiveWindow(); }));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CHalyxCard& dragged = card(1);
        const QPoint home = dragged.pos();
        const QPoint over = Middle(card(2));
        Send(dragged, QEvent::MouseButtonPress, Middle(dragged));
        Send(dragged, QEvent::MouseMove, over);
        ASSERT_TRUE(dragged.IsDragging());
        ASSERT_NE(dragged.pos(), home);
        row.lose(dragged, over);
        EXPECT_FALSE(dragged.IsDragging());
        EXPECT_EQ(dragged.pos(), home);
        EXPECT_FALSE(list().IsDragging());
        EXPECT_FALSE(card(2).HasHighlightMark());
        // The pointer moving on over the card moves nothing.
        Send(dragged, QEvent::MouseMove, over + QPoint(-30, 10), Qt::NoButton);
        EXPECT_EQ(dragged.pos(), home);
        list().OnTimer(CCardListCtrl::kStoreSwapTimer);
        EXPECT_TRUE(stored_.empty());

        elsewhere.hide();
        window_->activateWindow();
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return window_->isActiveWindow(); }));
        numberBox_->clear();
        QTest::keyClick(Handle(), Qt::Key_1);
        EXPECT_EQ(numberBox_->text(), "1") << "keys are the number's again";
    }
}

}  // namespace
