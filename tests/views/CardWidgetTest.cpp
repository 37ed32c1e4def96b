/*
 * Drives a real CHalyxWatchView and its card list through mouse, help and drag-drop events and
 * direct timer calls, and checks painted pixels, timer intervals, recorded requests, dialogs and
 * config changes. The fixture fixes the clock at CardNow, names "200" as the own number, watches
 * "201" to "203", and adds four user cards that fill the grid three to a row. RecordingRequests
 * and RecordingDialogs stand between the cards and the rest of the program: requests land in a
 * log, and dialogs answer from preset fields. Timers never fire by themselves here; each test
 * calls OnTimer where time should pass, so every step of a blink, slide or pop-up delay is
 * explicit.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QWindow>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "cards/CQueueInfoWnd.h"
#include "cards/CardDialogs.h"
#include "cards/CardMenus.h"
#include "cards/CardRequests.h"
#include "cards/CardRules.h"
#include "desktop/SelectPictureFile.h"
#include "frame/DragDropMessages.h"
#include "platform/ManualClock.h"
#include "platform/Picture.h"
#include "popups/CContactInfoWnd.h"
#include "popups/PictureImage.h"
#include "profile/HudConfig.h"
#include "profile/PresenceStatusList.h"
#include "support/qt/PlacedPointer.h"
#include "support/qt/QtTestApp.h"
#include "watch/ExtensionType.h"
#include "watch/QueueCallerMap.h"
#include "watch/WatchedPhone.h"

namespace {

// A fixed wall time, so talk times and creation times set as offsets from it give the same texts
// on every run.
int64_t CardNow() {
    return 1'000'000;
}

// One logged request: what was asked, a numeric detail, and the extension it concerns.
struct RecordedRequest {
    std::string what;
    int mode = 0;
    std::string number;
};

// Records each request a card makes instead of carrying it out. The mode field holds the number
// mode for calls but the call id for intercepts, the barge-in kind for barge-ins, 1 for park and 0
// otherwise.
class RecordingRequests final : public CardRequests {
public:
    void MakeCall(NumberMode mode, WatchedPhone& target) override {
        log.push_back({"make", static_cast<int>(mode), target.number});
    }
    void InterceptCall(const WatchCallInfo& call, WatchedPhone& phone) override {
        log.push_back({"intercept", static_cast<int>(call.callId), phone.number});
    }
    void ParkOrPickup(WatchedPhone& target) override { log.push_back({"park", 1, target.number}); }
    void BargeIn(int kind, WatchedPhone& phone) override {
        log.push_back({"barge", kind, phone.number});
    }
    void RemoveCard(WatchedPhone& phone) override { log.push_back({"remove", 0, phone.number}); }
    // A null name means restoring the card's default name, logged as "restore"; otherwise the new
    // name goes into the text.
    void RenameCard(const std::string* name, WatchedPhone& phone) override {
        log.push_back({name != nullptr ? "rename " + *name : "restore", 0, phone.number});
    }
    void SetOnlineStatus(const std::string& extension, const std::string& status) override {
        log.push_back({"status " + status, 0, extension});
    }
    void StatusTextChanged(const std::string& note, WatchedPhone& own) override {
        log.push_back({"note " + note, 0, own.number});
    }
    void SendMessage(WatchedPhone& phone) override { log.push_back({"message", 0, phone.number}); }

    std::vector<RecordedRequest> log;
};

// Plays the operator in the dialogs the card commands open; records what they show and store.
class RecordingDialogs final : public CardDialogs {
public:
    // Hands back the preset path; an empty one means the operator chose no file, so the call
    // returns false.
    bool SelectPicture(std::string& path, int& type) override {
        path = picturePath;
        type = PictureTypeOf(path);
        return !path.empty();
    }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    // Logs "extension name" as shown in the dialog before answering; with no answer set, the
    // dialog counts as cancelled and the name is left as it was.
    bool AskCardName(const std::string& extension, std::string& name) override {
        asked.push_back(extension + " " + name);
        if (!answer) {
            return false;
        }
        name = *answer;
        return true;
    }
    // Same scheme as AskCardName: the presence and the note shown are logged, and an unset answer
    // cancels.
    bool AskStatusText(const std::string& presence, std::string& note) override {
        asked.push_back(presence + " " + note);
        if (!answer) {
            return false;
        }
        note = *answer;
        return true;
    }
    void StorePicture(const std::string& extension) override { stored.push_back(extension); }

    std::string picturePath;
    std::optional<std::string> answer;
    std::vector<std::string> errors;
    std::vector<std::string> asked;
    std::vector<std::string> stored;
};

// A card list with the own card "200" and watched users, laid out three to a row.
class CardWidgetTest : public testing::Test {
protected:
    // The clock is set before any card exists, so every card reads CardNow as its current time.
    void SetUp() override {
        clock_.SetWallSeconds(CardNow());
        config_.queueSipPhone = "200";
        for (const char* number : {"201", "202", "203"}) {
            WatchExtension entry;
            entry.extension = number;
            config_.watchExtensions.push_back(entry);
        }
        // Three statuses at indexes 0 to 2; the status command ids in later tests follow this
        // order, Away being first id + 2.
        statuses_.statuses = {{"Online", "", 0}, {"Offline", "", 1}, {"Away", "", 2}};
        // 473 pixels wide leaves room for three 146-wide columns, which the first test checks.
        view_ = std::make_unique<CHalyxWatchView>(nullptr, nullptr, pointer_);
        view_->resize(473, 400);
        CardEnvironment environment;
        environment.clock = &clock_;
        environment.config = &config_;
        environment.statuses = &statuses_;
        environment.requests = &requests_;
        environment.dialogs = &dialogs_;
        // The environment is handed over before show() and before any card is added, so every card
        // can reach the clock, config, requests and dialogs.
        view_->SetEnvironment(environment);
        view_->show();
        // Captures each swap the list stores, so tests can tell when, and whether, a new order was
        // saved.
        list().SetSwapStore(
            [this](const std::string& a, const std::string& b) { stored_.emplace_back(a, b); });
        // Card 0 is the own "200"; each AddCard returns 1 for a new number. Phones are owned by
        // phones_ and stay at fixed addresses while the cards point at them.
        for (const char* number : {"200", "201", "202", "203"}) {
            auto phone = std::make_unique<WatchedPhone>();
            phone->number = number;
            phone->displayName = std::string("Name ") + number;
            phone->type = kExtUser;
            phone->ownPhone = std::string(number) == "200" ? 1 : 0;
            phone->dialogAnswered = 1;
            phone->dialogSubscribed = 1;
            EXPECT_EQ(view_->AddCard(*phone), 1);
            phones_.push_back(std::move(phone));
        }
    }
    // Destroys the view before the phones and recorders it refers to, since members are destroyed
    // in reverse order and view_ comes after them.
    void TearDown() override { view_.reset(); }

    CCardListCtrl& list() { return view_->List(); }
    WatchedPhone& phone(size_t i) { return *phones_[i]; }
    CHalyxCard& card(size_t i) { return *list().FindCard(*phones_[i]); }

    static QRgb Pixel(const CHalyxCard& card, QPoint at) { return card.Content().pixel(at); }
    // Allows a difference of up to 3 per channel when comparing a painted pixel with a rule's
    // colour.
    static bool Near(QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
               std::abs(qBlue(a) - qBlue(b)) <= 3;
    }

    // A mouse event at a point of the list, delivered to the card as a pressed drag would be.
    void Mouse(CHalyxCard& target, QEvent::Type type, QPoint listPoint) {
        // Converts list coordinates to the card's own, since each card is a child widget at its
        // grid position. Moves report no triggering button but keep the left button held, as Qt
        // reports a drag; a release reports the left button with none still held.
        const QPoint local = target.mapFrom(&list(), listPoint);
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, target.mapToGlobal(local),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }
    void Drag(CHalyxCard& dragged, QPoint from, QPoint to) {
        // Press, a move halfway, a move to the target, then release: the card gets two moves
        // before the drop.
        Mouse(dragged, QEvent::MouseButtonPress, from);
        Mouse(dragged, QEvent::MouseMove, (from + to) / 2);
        Mouse(dragged, QEvent::MouseMove, to);
        Mouse(dragged, QEvent::MouseButtonRelease, to);
    }
    void FinishSlides() {
        // Ticks the slide timer of each moving card by hand; the guard of 100 rounds ends the loop
        // if a slide never settles, and the assertion then reports it.
        for (int guard = 0; guard < 100 && list().IsAnyCardMoving(); ++guard) {
            for (const auto& each : list().Cards()) {
                if (each->IsMoving()) {
                    each->OnTimer(CHalyxCard::kSlideTimer);
                }
            }
        }
        ASSERT_FALSE(list().IsAnyCardMoving());
    }

    ManualClock clock_;
    PlacedPointer pointer_;
    HudConfig config_;
    PresenceStatusList statuses_;
    RecordingRequests requests_;
    RecordingDialogs dialogs_;
    std::vector<std::unique_ptr<WatchedPhone>> phones_;
    std::unique_ptr<CHalyxWatchView> view_;
    std::vector<std::pair<std::string, std::string>> stored_;
};

// A flat point of the state gradient: the card's middle height, left of every text.
const QPoint kFlatPoint(40, 53);

// An opaque image of one colour, used both as dropped and as saved pictures.
QImage SolidImage(int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The pointer rests at a point of the card (no button), and the cursor is there too.
void Hover(CHalyxCard& card, QPoint local) {
    // The cursor is moved too, so code that reads the pointer position agrees with the event's
    // point.
    QCursor::setPos(card.mapToGlobal(local));
    QMouseEvent event(QEvent::MouseMove, local, card.mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&card, &event);
}

// A call the watched extension talks on, as its dialogs leave it.
WatchCallInfo TalkingCall(uint64_t id, const std::string& number, const std::string& name) {
    // Talk started 65 s before CardNow, so its time reads 0:01:05 and one caller counts as
    // talking.
    WatchCallInfo call;
    call.callId = id;
    call.state = kPhoneOffHook;
    call.remoteParty = number;
    call.displayName = name;
    call.talkStart = CardNow() - 65;
    call.active = 1;
    return call;
}

// Card 3 opens the second row at y = 5 + 111 = 116, since three cards fill the first.
TEST_F(CardWidgetTest, CardsFillTheGridInOrderAndAKnownNumberRebinds) {
    ASSERT_EQ(list().Cards().size(), 4u);
    EXPECT_EQ(list().Grid().columns, 3);
    EXPECT_EQ(card(0).geometry(), QRect(5, 5, 146, 106));
    EXPECT_EQ(card(3).geometry().topLeft(), QPoint(5, 116));

    // Adding a number already shown returns 0, adds no card, and binds the existing card to the
    // new phone object.
    WatchedPhone again;
    again.number = "201";
    EXPECT_EQ(view_->AddCard(again), 0);
    EXPECT_EQ(list().Cards().size(), 4u);
    EXPECT_EQ(list().FindCard(again)->Phone(), &again);
}

TEST_F(CardWidgetTest, DialogEventsDriveBackgroundBlinkAndTalkTime) {
    CHalyxCard& watched = card(1);
    EXPECT_TRUE(Near(Pixel(watched, kFlatPoint), qRgb(252, 252, 252)));

    // Ringing: yellow, and the blink timer alternates with the white picture.
    WatchCallInfo call;
    // The display name holds markup; the card has to draw it as characters without breaking the
    // paint.
    call.callId = 11;
    call.state = kPhoneRing;
    call.remoteParty = "555@pbx";
    call.displayName = "Caller <b>";
    call.created = CardNow() - 5;
    phone(1).calls.push_back(call);
    phone(1).lineState = kPhoneRing;
    view_->UpdateCallState(phone(1));
    // Ringing gives the yellow middle colour, and a 500 ms blink timer starts.
    EXPECT_TRUE(Near(Pixel(watched, kFlatPoint), qRgb(255, 255, 111)));
    EXPECT_EQ(watched.Timers().Interval(CHalyxCard::kBlinkTimer), 500);
    // One blink tick flips the phase; grab() repaints the widget, showing the white picture of the
    // blink while Content() keeps the state gradient.
    watched.OnTimer(CHalyxCard::kBlinkTimer);
    EXPECT_TRUE(watched.BlinkPhase());
    EXPECT_TRUE(Near(watched.grab().toImage().pixel(kFlatPoint), qRgb(255, 255, 255)));

    // Answered: green, no blink, a talk time counted from the answer.
    phone(1).calls.front().state = kPhoneOffHook;
    // The talk started 25 h 3 min ago; the 1000 ms talk timer then counts it, wrapped past the day
    // as in the rules.
    phone(1).calls.front().talkStart = CardNow() - (25 * 3600 + 180);
    phone(1).calls.front().active = 1;
    phone(1).lineState = kPhoneOffHook;
    // ModifyCard, like UpdateCallState, restops the blink once the call is answered and starts the
    // talk timer instead.
    view_->ModifyCard(phone(1));
    EXPECT_FALSE(watched.BlinkPhase());
    EXPECT_FALSE(watched.Timers().IsRunning(CHalyxCard::kBlinkTimer));
    EXPECT_EQ(watched.Timers().Interval(CHalyxCard::kTalkTimer), 1000);
    EXPECT_TRUE(Near(Pixel(watched, kFlatPoint), qRgb(153, 255, 153)));
    EXPECT_FALSE(watched.TalkTimeArea().isNull());
    EXPECT_FALSE(watched.CallCountArea().isNull());

    // Ended: idle again, the talk timer stops.
    phone(1).calls.clear();
    phone(1).lineState = kPhoneIdle;
    view_->UpdateCallState(phone(1));
    EXPECT_FALSE(watched.Timers().IsRunning(CHalyxCard::kTalkTimer));
    EXPECT_TRUE(Near(Pixel(watched, kFlatPoint), qRgb(252, 252, 252)));

    // An unsubscribed phone's answered dialog turns its card the grey of a failed subscription.
    phone(2).dialogSubscribed = 0;
    view_->ModifyCard(phone(2));
    EXPECT_TRUE(Near(Pixel(card(2), kFlatPoint), qRgb(230, 230, 230)));
}

TEST_F(CardWidgetTest, DraggingOneWatchedCardOntoAnotherSwapsAndStoresTheOrder) {
    CHalyxCard* first = &card(1);
    CHalyxCard* second = &card(2);
    const QPoint firstHome = first->pos();
    const QPoint secondHome = second->pos();
    // Drags card "201" from its middle onto the middle of "202".
    Drag(*first, firstHome + QPoint(70, 50), secondHome + QPoint(70, 50));
    // Nothing is stored while the cards still slide; the store timer tick before FinishSlides
    // stores nothing either.
    EXPECT_TRUE(stored_.empty()) << "stored only once both stand still";
    list().OnTimer(CCardListCtrl::kStoreSwapTimer);
    EXPECT_TRUE(stored_.empty());
    FinishSlides();
    // Once both cards rest, a tick stores the pair once and stops the store timer; the cards have
    // traded places in the list and in the config's watch order.
    list().OnTimer(CCardListCtrl::kStoreSwapTimer);
    ASSERT_EQ(stored_.size(), 1u);
    EXPECT_EQ(stored_[0], std::make_pair(std::string("201"), std::string("202")));
    EXPECT_EQ(first->pos(), secondHome);
    EXPECT_EQ(second->pos(), firstHome);
    EXPECT_EQ(list().Cards()[1].get(), second);
    EXPECT_EQ(config_.watchExtensions[0].extension, "202");
    EXPECT_FALSE(list().Timers().IsRunning(CCardListCtrl::kStoreSwapTimer));
    EXPECT_TRUE(requests_.log.empty());
}

TEST_F(CardWidgetTest, OwnCardDropsAskTheFrameAndNeverSwap) {
    // The own card starts offline and cannot be dragged; a known Online status with a presence
    // change lets the drag start.
    phone(0).statusKnown = 1;
    phone(0).presenceChanges = 8;
    phone(0).status = "Online";
    view_->SetPresence(phone(0));  // the own card is not offline any more, so it can be dragged
    CHalyxCard& own = card(0);
    const QPoint ownHome = own.pos();
    // Dropping the own card on "201" calls it with kCall instead of swapping; the card slides back
    // to its slot and no order is stored.
    Drag(own, ownHome + QPoint(70, 50), card(1).pos() + QPoint(70, 50));
    FinishSlides();
    ASSERT_EQ(requests_.log.size(), 1u);
    EXPECT_EQ(requests_.log[0].what, "make");
    EXPECT_EQ(requests_.log[0].mode, static_cast<int>(NumberMode::kCall));
    EXPECT_EQ(requests_.log[0].number, "201");
    EXPECT_EQ(own.pos(), ownHome) << "slides home";
    EXPECT_EQ(list().Cards()[0].get(), &own);
    list().OnTimer(CCardListCtrl::kStoreSwapTimer);
    EXPECT_TRUE(stored_.empty());

    // A ringing user dropped on the own card has its call intercepted.
    WatchCallInfo call;
    call.callId = 42;
    call.state = kPhoneRing;
    call.remoteParty = "555";
    phone(2).calls.push_back(call);
    phone(2).lineState = kPhoneRing;
    Drag(card(2), card(2).pos() + QPoint(70, 50), ownHome + QPoint(70, 50));
    FinishSlides();
    ASSERT_EQ(requests_.log.size(), 2u);
    EXPECT_EQ(requests_.log[1].what, "intercept");
    EXPECT_EQ(requests_.log[1].mode, 42);
    EXPECT_EQ(requests_.log[1].number, "202");
}

TEST_F(CardWidgetTest, OfflineOwnCardCannotBeDraggedAndDoubleClickFollowsTheTable) {
    CHalyxCard& own = card(0);
    const QPoint home = own.pos();
    // No presence has come in, so the own card counts as offline and the drag moves nothing.
    Drag(own, home + QPoint(70, 50), card(1).pos() + QPoint(70, 50));
    EXPECT_EQ(own.pos(), home);
    EXPECT_TRUE(requests_.log.empty());

    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(70, 50), QPointF(70, 50), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&own, &click);
    EXPECT_TRUE(requests_.log.empty()) << "double-clicking the own card does nothing";
    // Double-clicking an idle user calls it in kOperatorCall mode, as in the gesture table.
    QApplication::sendEvent(&card(3), &click);
    ASSERT_EQ(requests_.log.size(), 1u);
    EXPECT_EQ(requests_.log[0].what, "make");
    EXPECT_EQ(requests_.log[0].mode, static_cast<int>(NumberMode::kOperatorCall));
    EXPECT_EQ(requests_.log[0].number, "203");
}

TEST_F(CardWidgetTest, TheOwnCardsPresenceIsKeptByItsListForTheStatusMenus) {
    // Each row: which card gets the presence, its change count and status, and the own status
    // command and offline flag then expected.
    struct Row {
        const char* what;
        size_t card;
        int changes;
        const char* status;
        int command;
        bool offline;
    };
    // Each row follows the one before it on the same list.
    const Row rows[] = {
        {"before any presence", 0, 0, "", 0, true},
        {"the own status, in other letters", 0, 8, "AWAY", 32782, false},
        {"a watched phone's status", 1, 8, "Online", 32782, false},
        {"own offline", 0, 8, "offline", 32781, true},
        {"own do-not-disturb", 0, 1, "offline", 32781, false},
        {"a status the list lacks", 0, 8, "Holiday", 32781, false},
    };
    // Only the own card's presence changes the list's record; the watched phone's "Online" leaves
    // the Away command in place. Command ids count from the first status id by list index, so Away
    // at index 2 gives 32782 and Offline gives 32781; a status missing from the list keeps the
    // last command but clears offline.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.changes != 0) {
            phone(row.card).status = row.status;
            phone(row.card).presenceChanges = row.changes;
            card(row.card).SetPresence(false);
        }
        EXPECT_EQ(list().OwnPresence().OwnStatusCommand(), row.command);
        EXPECT_EQ(list().OwnPresence().OwnPresenceOffline(), row.offline);
    }

    // A second watch view keeps its own.
    CHalyxWatchView other(nullptr);
    // A view built apart from the fixture starts offline with command 0, unaffected by the fixture
    // list's own presence.
    EXPECT_TRUE(other.List().OwnPresence().OwnPresenceOffline());
    EXPECT_EQ(other.List().OwnPresence().OwnStatusCommand(), 0);
}

TEST_F(CardWidgetTest, CancelledDragReturnsAtOnceAndReleaseDoesNothing) {
    CHalyxCard& dragged = card(1);
    const QPoint home = dragged.pos();
    // The card follows the pointer during the drag, so it stands away from home before the cancel.
    Mouse(dragged, QEvent::MouseButtonPress, home + QPoint(70, 50));
    Mouse(dragged, QEvent::MouseMove, card(2).pos() + QPoint(70, 50));
    EXPECT_NE(dragged.pos(), home);
    // CancelDrag sets the card back at once, without a slide, and the later release neither swaps
    // nor stores.
    dragged.CancelDrag();
    EXPECT_EQ(dragged.pos(), home);
    Mouse(dragged, QEvent::MouseButtonRelease, card(2).pos() + QPoint(70, 50));
    list().OnTimer(CCardListCtrl::kStoreSwapTimer);
    EXPECT_TRUE(stored_.empty());
    EXPECT_FALSE(list().IsDragging());
}

TEST_F(CardWidgetTest, ATargetRemovedDuringADragLeavesNothingDangling) {
    CHalyxCard& dragged = card(1);
    const QPoint target = card(2).pos() + QPoint(70, 50);
    Mouse(dragged, QEvent::MouseButtonPress, dragged.pos() + QPoint(70, 50));
    Mouse(dragged, QEvent::MouseMove, target);
    // RemoveCard returns 1 for the card removed mid-drag; the release over where it stood must
    // neither swap, store, nor touch the removed card.
    EXPECT_EQ(list().RemoveCard(&phone(2)), 1);
    Mouse(dragged, QEvent::MouseButtonRelease, target);
    FinishSlides();
    list().OnTimer(CCardListCtrl::kStoreSwapTimer);
    EXPECT_TRUE(stored_.empty());
    EXPECT_EQ(list().Cards().size(), 3u);
}

TEST_F(CardWidgetTest, MenusRecolourRestyleAndSetTheOwnStatus) {
    config_.changed = 0;
    // Colour commands start at 32891, so +2 sets the users' border to index 2 and counts one
    // change.
    card(1).OnCommand(32891 + 2);
    EXPECT_EQ(config_.userBorder, 2);
    EXPECT_EQ(config_.changed, 1);
    card(1).OnCommand(32916);
    EXPECT_EQ(config_.cardType, 1);
    // On the own card, first status id + 2 asks for "Away" for extension "200".
    card(0).OnCommand(32780 + 2);
    ASSERT_EQ(requests_.log.size(), 1u);
    EXPECT_EQ(requests_.log[0].what, "status Away");
    EXPECT_EQ(requests_.log[0].number, "200");
    // 32884 is the last entry of a user's context menu, which asks to remove the card.
    card(1).OnCommand(32884);
    ASSERT_EQ(requests_.log.size(), 2u);
    EXPECT_EQ(requests_.log[1].what, "remove");
    EXPECT_EQ(requests_.log[1].number, "201");
}

TEST_F(CardWidgetTest, TheFrameWearsTheColourOfTheCardsKeyInEitherStyle) {
    // A point of the header band clear of its texts: the colour's dark tone.
    const QPoint band(73, 17);
    // For both styles and several indexes, the header band of a watched card shows the users'
    // colour and the own card its own; the own index is one higher, wrapped, so the two never
    // match.
    for (int style : {0, 1}) {
        for (int index : {0, 2, 6, 13, 17}) {
            SCOPED_TRACE(std::to_string(style) + "/" + std::to_string(index));
            config_.cardType = style;
            config_.userBorder = index;
            config_.ownBorder = (index + 1) % kCardColourCount;
            view_->RenderCard(phone(1));
            view_->RenderCard(phone(0));
            EXPECT_TRUE(Near(Pixel(card(1), band), GetCardColour(index).dark));
            EXPECT_TRUE(Near(Pixel(card(0), band), GetCardColour(config_.ownBorder).dark));
        }
    }
}

TEST_F(CardWidgetTest, LongNamesAreCutAndTheirTipsArePlainText) {
    // A name too long for two lines and full of markup; the tip keeps every character of it.
    phone(1).displayName = "<b>A very long display name that cannot fit in two lines of a card</b>";
    view_->RenderCard(phone(1));
    const QString tip = card(1).ToolTipText(CHalyxCard::kAreaHeaderName);
    EXPECT_EQ(tip.toStdString(), phone(1).displayName);

    // The tip the operator sees over the cut name reads the name's characters, markup and all.
    const QPoint over = card(1).Layout().tipAreas[CHalyxCard::kAreaHeaderName].center();
    QHelpEvent help(QEvent::ToolTip, over, card(1).mapToGlobal(over));
    QApplication::sendEvent(&card(1), &help);
    const QString shown = QToolTip::text();
    QToolTip::hideText();
    ASSERT_FALSE(shown.isEmpty());
    const QString read =
        Qt::mightBeRichText(shown) ? QTextDocumentFragment::fromHtml(shown).toPlainText() : shown;
    EXPECT_EQ(read.toStdString(), phone(1).displayName);
}

TEST_F(CardWidgetTest, PicturesAreDroppedOnUserCardsOnlyAndStored) {
    DragRecord picture;
    // A picture payload and a text payload, offered in turn over different places.
    picture.payload = std::make_unique<CDragDropPicture>(SolidImage(120, 80, Qt::red));
    DragRecord number;
    number.payload = std::make_unique<CDragDropText>("555");
    // Card 3 becomes an ACD group, so a picture over it must be refused.
    phone(3).type = kExtAcdGroup;
    struct Row {
        const char* what;
        DragRecord* record;
        QWidget* over;
        int answer;
    };
    const Row rows[] = {
        {"a picture over a user's card", &picture, &card(1), 1},
        {"a picture over a queue's card", &picture, &card(3), 0},
        {"a number over a user's card", &number, &card(1), 0},
        {"a picture beside the cards", &picture, &list(), 0},
    };
    // Only a picture over a user's card answers 1 to the drag-over message; the cursor decides
    // where the drag is, so it is moved before each message.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QPoint at = row.over == &list() ? QPoint(400, 300) : QPoint(70, 50);
        QCursor::setPos(row.over->mapToGlobal(at));
        EXPECT_EQ(view_->OnDragDropMessage({UM_DD_DRAGOVER, 0, row.record, nullptr}), row.answer);
    }

    QCursor::setPos(card(1).mapToGlobal(QPoint(70, 50)));
    // The drop gives the phone the same picture and thumbnail objects as its config entry, stores
    // the extension once, and starts a 10 ms repaint timer.
    view_->OnDragDropMessage({UM_DD_DRAGDROP, 0, &picture, nullptr});
    const WatchExtension* entry = config_.FindWatchExtension("201");
    ASSERT_TRUE(phone(1).thumbnail);
    EXPECT_EQ(phone(1).picture, entry->picture);
    EXPECT_EQ(phone(1).thumbnail, entry->thumbnail);
    EXPECT_EQ(dialogs_.stored, std::vector<std::string>{"201"});
    EXPECT_FALSE(card(1).ThumbnailArea().isNull()) << "the card shows it";
    EXPECT_EQ(card(1).Timers().Interval(CHalyxCard::kDropRepaintTimer), 10);
    EXPECT_TRUE(dialogs_.errors.empty());

    // A picture that cannot be used is reported and the card keeps its own.
    const auto kept = phone(1).picture;
    // A null image is reported once; the phone keeps its picture and nothing more is stored.
    card(1).SetDroppedPicture(QImage());
    EXPECT_EQ(phone(1).picture, kept);
    EXPECT_EQ(dialogs_.errors.size(), 1u);
    EXPECT_EQ(dialogs_.stored.size(), 1u);
}

TEST_F(CardWidgetTest, PictureCommandsLoadAndRemoveTheExtensionsPicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("face.png");
    ASSERT_TRUE(SolidImage(90, 120, Qt::blue).save(good));
    const QString broken = dir.filePath("broken.png");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const WatchExtension* entry = config_.FindWatchExtension("201");

    // No file chosen: the phone gets no picture and, as the later count of one shows, no error.
    dialogs_.picturePath.clear();
    card(1).OnCommand(kCmdUpdatePicture);
    EXPECT_FALSE(phone(1).picture) << "no file chosen";

    // The broken file is reported as an error and nothing is stored.
    dialogs_.picturePath = broken.toStdString();
    card(1).OnCommand(kCmdUpdatePicture);
    EXPECT_FALSE(phone(1).picture);
    EXPECT_EQ(dialogs_.errors.size(), 1u);
    EXPECT_TRUE(dialogs_.stored.empty());

    dialogs_.picturePath = good.toStdString();
    card(1).OnCommand(kCmdUpdatePicture);
    ASSERT_TRUE(phone(1).picture);
    EXPECT_EQ(phone(1).picture, entry->picture);
    // The 90 by 120 picture is scaled so its longer side is 100, giving height 100.
    EXPECT_EQ(phone(1).picture->Height(), 100) << "scaled to 100 pixels on its longer side";
    EXPECT_FALSE(card(1).ThumbnailArea().isNull());
    EXPECT_EQ(dialogs_.stored, std::vector<std::string>{"201"});

    // Removing clears phone and config entry and stores once; a second remove has nothing left and
    // stores nothing.
    card(1).OnCommand(kCmdRemovePicture);
    EXPECT_FALSE(phone(1).picture);
    EXPECT_FALSE(phone(1).thumbnail);
    EXPECT_FALSE(entry->picture);
    EXPECT_TRUE(card(1).ThumbnailArea().isNull());
    EXPECT_EQ(dialogs_.stored.size(), 2u);
    card(1).OnCommand(kCmdRemovePicture);
    EXPECT_EQ(dialogs_.stored.size(), 2u) << "nothing to remove";
}

TEST_F(CardWidgetTest, RenameAndStatusTextIgnoreAnswersThatChangeNothing) {
    struct Row {
        const char* what;
        std::optional<std::string> answer;
        const char* request;
    };
    // Each row: what the operator answers in the dialog, and the logged request expected, if any.
    const Row renames[] = {
        {"cancelled", std::nullopt, nullptr},
        {"the extension's own number", "201", nullptr},
        {"the name it has", "Name 201", nullptr},
        {"a new name", "Boss & Co", "rename Boss & Co"},
    };
    // The dialog always shows "201" with its current name; a cancel, the bare extension or the
    // unchanged name give no request.
    for (const Row& row : renames) {
        SCOPED_TRACE(row.what);
        requests_.log.clear();
        dialogs_.answer = row.answer;
        card(1).OnCommand(kCmdRenameCard);
        EXPECT_EQ(dialogs_.asked.back(), "201 Name 201");
        ASSERT_EQ(requests_.log.size(), row.request != nullptr ? 1u : 0u);
        if (row.request != nullptr) {
            EXPECT_EQ(requests_.log[0].what, row.request);
            EXPECT_EQ(requests_.log[0].number, "201");
        }
    }

    // The own card's note is kept per presence; the dialog shows the one of the current status.
    phone(0).status = "Away";
    phone(0).notesByStatus["Away"] = "at lunch";
    phone(0).notesByStatus["Online"] = "desk";
    // kCmdStatusFirst plus the list size is the entry after the three statuses, the status-text
    // entry as in the status menu model.
    const int updateStatusText = kCmdStatusFirst + static_cast<int>(statuses_.statuses.size());
    const Row notes[] = {
        {"cancelled", std::nullopt, nullptr},
        {"the kept note", "at lunch", nullptr},
        {"a new note", "back at 2", "note back at 2"},
    };
    // The dialog shows the note kept for Away; answering with that same note gives no request.
    for (const Row& row : notes) {
        SCOPED_TRACE(row.what);
        requests_.log.clear();
        dialogs_.answer = row.answer;
        card(0).OnCommand(updateStatusText);
        ASSERT_EQ(requests_.log.size(), row.request != nullptr ? 1u : 0u);
        if (row.request != nullptr) {
            EXPECT_EQ(dialogs_.asked.back(), "Away at lunch");
            EXPECT_EQ(requests_.log[0].what, row.request);
            EXPECT_EQ(requests_.log[0].number, "200");
        }
    }
    // The new note becomes the current one and replaces only Away's entry, Online's stays.
    EXPECT_EQ(phone(0).customNote, "back at 2");
    EXPECT_EQ(phone(0).notesByStatus["Away"], "back at 2");
    EXPECT_EQ(phone(0).notesByStatus["Online"], "desk");
}

TEST_F(CardWidgetTest, ThePictureOpensAfterThePointerRestsOnTheThumbnail) {
    std::string error;
    WatchExtension* entry = config_.FindWatchExtension("201");
    // Gives extension 201 a 75 by 100 picture and shares its objects with the phone, as a dropped
    // picture would.
    ASSERT_TRUE(entry->SetPictureFromImage(
        PictureFromImage(SolidImage(75, 100, Qt::green), error).get(), error));
    phone(1).picture = entry->picture;
    phone(1).thumbnail = entry->thumbnail;
    // A short list: the picture would reach below it.
    view_->resize(473, 140);
    view_->RenderCard(phone(1));
    CHalyxCard& watched = card(1);
    const QRect thumb = watched.ThumbnailArea();
    ASSERT_FALSE(thumb.isNull());

    // Resting on the thumbnail starts a 500 ms hover timer; the pop-up waits for its tick.
    Hover(watched, thumb.center());
    EXPECT_EQ(list().Timers().Interval(CCardListCtrl::kHoverTimer), 500);
    EXPECT_FALSE(list().IsPicturePopupShown()) << "not before its delay";
    list().OnTimer(CCardListCtrl::kHoverTimer);
    ASSERT_TRUE(list().IsPicturePopupShown());
    CContactInfoWnd& popup = list().PicturePopup();
    EXPECT_EQ(popup.Picture().size(), QSize(75, 100));
    // The pop-up stands one pixel right of the thumbnail and is lifted so its 100-high picture
    // ends at the list's bottom edge.
    const int listBottom = list().mapToGlobal(QPoint(0, list().height())).y();
    EXPECT_EQ(popup.Anchor(),
              QPoint(watched.mapToGlobal(thumb.bottomRight()).x() + 1, listBottom - 100));

    // While it is open, resting on the thumbnail starts nothing new; leaving it closes it.
    Hover(watched, thumb.center());
    EXPECT_FALSE(list().Timers().IsRunning(CCardListCtrl::kHoverTimer));
    Hover(watched, QPoint(120, 90));
    EXPECT_FALSE(list().IsPicturePopupShown());

    // The pointer gone from the thumbnail when the delay ends: nothing opens.
    Hover(watched, thumb.center());
    // The cursor has moved away by the tick, so the list checks where it is and opens nothing.
    QCursor::setPos(watched.mapToGlobal(QPoint(120, 90)));
    list().OnTimer(CCardListCtrl::kHoverTimer);
    EXPECT_FALSE(list().IsPicturePopupShown());

    // Moving onto the picture closes it at once.
    Hover(watched, thumb.center());
    list().OnTimer(CCardListCtrl::kHoverTimer);
    ASSERT_TRUE(list().IsPicturePopupShown());
    // A move inside the pop-up itself closes it at once.
    QMouseEvent onPicture(QEvent::MouseMove, QPointF(10, 10), popup.mapToGlobal(QPointF(10, 10)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&popup, &onPicture);
    EXPECT_FALSE(list().IsPicturePopupShown());
}

TEST_F(CardWidgetTest, AQueueCardShowsItsCallersFromItsCountAreaAndKeepsThemCurrent) {
    // A queue card with two talking callers, the second without a name.
    WatchedPhone& queue = phone(3);
    queue.type = kExtAcdGroup;
    queue.calls.push_back(TalkingCall(31, "555", "Ann"));
    queue.calls.push_back(TalkingCall(32, "556", ""));
    queue.lineState = kPhoneOffHook;
    view_->UpdateCallState(queue);
    CHalyxCard& queueCard = card(3);
    const QRect count = queueCard.CallCountArea();
    // The count area exists though a queue draws no count; it is where the pointer opens the
    // caller list.
    ASSERT_FALSE(count.isNull()) << "a queue has a count area though it draws no count";

    // Resting on the count starts a 500 ms queue timer; its tick shows the list's pop-up, which
    // refreshes every 1000 ms.
    Hover(queueCard, count.center());
    EXPECT_EQ(queueCard.Timers().Interval(CHalyxCard::kQueueTimer), 500);
    queueCard.OnTimer(CHalyxCard::kQueueTimer);
    CQueueInfoWnd& popup = list().QueuePopup();
    ASSERT_TRUE(popup.IsShown());
    EXPECT_TRUE(queueCard.QueuePopupShown());
    ASSERT_EQ(popup.Callers().size(), 2u);
    // A caller with a name reads "name number"; without one, only the number.
    EXPECT_EQ(QueueCallerText(popup.Callers()[0]), "Ann 555");
    EXPECT_EQ(QueueCallerText(popup.Callers()[1]), "556");
    EXPECT_EQ(popup.Timers().Interval(CQueueInfoWnd::kRefreshTimer), 1000);

    // Another caller: the pop-up keeps its corner and grows by one row.
    const QRect before = popup.geometry();
    // A third caller adds one row of CallerRowHeight to the pop-up's height without moving its
    // top-left corner.
    queue.calls.push_back(TalkingCall(33, "557", "Bob"));
    view_->UpdateCallState(queue);
    ASSERT_EQ(popup.Callers().size(), 3u);
    EXPECT_EQ(popup.geometry().topLeft(), before.topLeft());
    EXPECT_EQ(popup.geometry().height(), before.height() + popup.CallerRowHeight());

    // The pointer left the pop-up for a place outside the count area.
    QCursor::setPos(queueCard.mapToGlobal(QPoint(20, 20)));
    // The leave closes the pop-up only because the cursor now rests outside the count area.
    queueCard.OnPopupMouseLeave(0);
    EXPECT_FALSE(popup.IsShown());
    EXPECT_FALSE(queueCard.QueuePopupShown());

    // Shown again, and the pointer jumps from the count area to another card: no leave and no
    // move tell the card, its look at the pointer does.
    {
        // PlacedPointer sets the position the card reads when it looks for the pointer.
        pointer_.At(queueCard.mapToGlobal(count.center()));
        Hover(queueCard, count.center());
        queueCard.OnTimer(CHalyxCard::kQueueTimer);
        ASSERT_TRUE(popup.IsShown());
        // While shown, a pointer-watch timer checks the pointer itself: it keeps the pop-up while
        // the pointer is on the count, and closes it and stops itself once the pointer is
        // elsewhere.
        queueCard.OnTimer(CHalyxCard::kPointerWatchTimer);
        EXPECT_TRUE(popup.IsShown()) << "the pointer still rests on the count";
        pointer_.At(card(1).mapToGlobal(QPoint(70, 50)));
        queueCard.OnTimer(CHalyxCard::kPointerWatchTimer);
        EXPECT_FALSE(popup.IsShown());
        EXPECT_FALSE(queueCard.QueuePopupShown());
        EXPECT_FALSE(queueCard.Timers().IsRunning(CHalyxCard::kPointerWatchTimer));
        // Release ends the placed position so later steps read the real cursor again.
        pointer_.Release();
    }

    // Shown again, then the card goes: the pop-up goes with it and names no card.
    Hover(queueCard, count.center());
    queueCard.OnTimer(CHalyxCard::kQueueTimer);
    ASSERT_TRUE(popup.IsShown());
    // Removing the card hides its pop-up and leaves the list naming no pop-up card.
    EXPECT_EQ(list().RemoveCard(&queue), 1);
    EXPECT_FALSE(popup.IsShown());
    EXPECT_EQ(list().QueuePopupCard(), nullptr);
}

TEST_F(CardWidgetTest, AQueuePopUpTheFrameHidGoesUpAgainWhileThePointerStaysOnTheCount) {
    WatchedPhone& queue = phone(3);
    queue.type = kExtAcdGroup;
    queue.calls.push_back(TalkingCall(31, "555", "Ann"));
    queue.lineState = kPhoneOffHook;
    view_->UpdateCallState(queue);
    CHalyxCard& queueCard = card(3);
    const QPoint count = queueCard.CallCountArea().center();
    CQueueInfoWnd& popup = list().QueuePopup();
    // A pointer placed on the count for the whole test.
    PlacedPointer pointer;
    pointer.At(queueCard.mapToGlobal(count));
    Hover(queueCard, count);
    queueCard.OnTimer(CHalyxCard::kQueueTimer);
    ASSERT_TRUE(popup.IsShown());

    // The frame moved (or was sized, maximized, deactivated): it hides what its windows own.
    CPopupInfoWnd::HideOwnedBy(*view_->window());
    ASSERT_FALSE(popup.IsShown());
    EXPECT_FALSE(queueCard.QueuePopupShown());

    // The pointer never left the count: its next move there opens the callers again.
    Hover(queueCard, count + QPoint(1, 0));
    ASSERT_TRUE(queueCard.Timers().IsRunning(CHalyxCard::kQueueTimer));
    queueCard.OnTimer(CHalyxCard::kQueueTimer);
    EXPECT_TRUE(popup.IsShown());
    EXPECT_TRUE(queueCard.QueuePopupShown());
    EXPECT_EQ(list().QueuePopupCard(), &queueCard);
}

// Counts the paints each watched widget gets.
class PaintCounter : public QObject {
public:
    // Returns false so each paint still reaches the card; the filter only counts.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints[watched];
        }
        return false;
    }
    std::map<QObject*, int> paints;
};

TEST_F(CardWidgetTest, AnEventOfOneExtensionPaintsOnlyItsCard) {
    // Waits until the window is exposed, since otherwise no paint would be delivered and the zero
    // counts would prove nothing.
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] {
        return view_.get()->windowHandle() != nullptr && view_.get()->windowHandle()->isExposed();
    }));
    // Flushes the first paints before the counter is installed, so only paints caused by the
    // events below are counted.
    QApplication::processEvents();
    PaintCounter counter;
    for (size_t i = 0; i < phones_.size(); ++i) {
        card(i).installEventFilter(&counter);
    }
    phone(2).calls.push_back(TalkingCall(7, "555", "Ann"));
    phone(2).lineState = kPhoneOffHook;
    // A call and a presence change for "202" only; processing events afterwards delivers any
    // paints they queued.
    view_->UpdateCallState(phone(2));
    phone(2).presenceAnswered = 1;
    phone(2).presenceSubscribed = 1;
    phone(2).presenceChanges = 8;
    phone(2).status = "Away";
    view_->SetPresence(phone(2));
    QApplication::processEvents();
    // Card 2 is painted at least once, and the other three cards, the own one included, not at
    // all.
    EXPECT_GE(counter.paints[&card(2)], 1);
    for (size_t i : {0u, 1u, 3u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(counter.paints[&card(i)], 0);
    }
}

}  // namespace
