#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CallManagerDoubles.h"
#include "callcontrol/CallControlCodes.h"
#include "callcontrol/CallEventHeader.h"
#include "callcontrol/DialogListEvent.h"
#include "callcontrol/ExtListEvent.h"
#include "callcontrol/IntPairEvent.h"
#include "callcontrol/PresenceEvent.h"
#include "calls/CallEvents.h"
#include "calls/CallManagerState.h"
#include "calls/CallRecord.h"
#include "calls/CallTable.h"
#include "calls/EventRequests.h"
#include "calls/WatchListRegistration.h"
#include "platform/ManualClock.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

namespace {

// The registration and the call events run on their own, against the state the call manager
// shares with its parts: no manager, window or loop, only the state with recording doubles.
class CallManagerWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_.GetHudConfig().username = "200";
        state_.Wire(shell_, config_);
        state_.SetEventRequests(requests_);
        state_.Connection().MarkConnected();
    }
    void TearDown() override {
        registration_.Unregister();
        EXPECT_EQ(GetOwnPhone(), nullptr);
    }

    static ExtListEntry Entry(const std::string& ext, const std::string& display, int type = 1) {
        ExtListEntry entry;
        entry.ext = ext;
        entry.display = display;
        entry.sipAddress = ext + "@pbx:5060";
        entry.type = type;
        return entry;
    }
    void Watch(const std::string& ext) {
        WatchExtension entry;
        entry.extension = ext;
        config_.GetHudConfig().watchExtensions.push_back(entry);
    }
    // Hands the message to the part the manager routes it to.
    template <class T>
    void Post(MessageCode code, uint64_t id, std::unique_ptr<T> payload) {
        auto header = std::make_unique<CallEventHeader>();
        header->id = id;
        Message message(code, Payload(std::move(header)), Payload(std::move(payload)));
        switch (code) {
            case WM_CC_EXT_LIST:
                registration_.OnExtList(message);
                break;
            case WM_CC_SUBSCRIBED:
                registration_.OnSubscribed(message);
                break;
            case WM_CC_DIALOG_ARRIVED:
                registration_.OnDialog(message);
                break;
            case WM_CC_PRESENCE:
                registration_.OnPresence(message);
                break;
            case WM_CC_IM_ARRIVED:
                events_.OnImArrived(message);
                break;
            default:
                ADD_FAILURE() << "no part handles message " << code;
                break;
        }
    }
    void SendExtList(std::vector<ExtListEntry> entries) {
        auto list = std::make_unique<ExtListEvent>();
        list->entries = std::move(entries);
        Post(WM_CC_EXT_LIST, registration_.ExtListSubscription(), std::move(list));
    }
    // The turns a registration's further slices take; how many there were.
    int RunRegistrationTurns() {
        int turns = 0;
        while (owner_.Running(CallManagerState::kTimerRegisterWatch)) {
            owner_.timers.erase(CallManagerState::kTimerRegisterWatch);
            registration_.RegisterPendingWatch();
            ++turns;
        }
        return turns;
    }
    WatchedPhone* Phone(const std::string& ext) {
        HudLine* line = registration_.FindLine(0);
        return line ? WatchListRegistration::FindLinePhone(*line, ext) : nullptr;
    }
    // The operator's own phone, while line 0 is registered.
    WatchedPhone* GetOwnPhone() {
        HudLine* line = registration_.FindLine(0);
        return line != nullptr ? line->ownPhone.get() : nullptr;
    }

    ManualClock clock_;
    RecordingStateOwner owner_;
    RecordingShell shell_;
    WinConfig config_{static_cast<WinProfile*>(nullptr)};
    RecordingEventRequests requests_;
    CallManagerState state_{clock_, owner_};
    WatchListRegistration registration_{state_};
    CallEvents events_{state_};
};

TEST_F(CallManagerWatchTest, RegistersZeroOneAndManyWatchedExtensions) {
    for (size_t count : {0u, 1u, 1000u}) {
        SCOPED_TRACE(count);
        registration_.Unregister();
        requests_.wire.clear();
        config_.GetHudConfig().watchExtensions.clear();
        std::vector<ExtListEntry> entries = {Entry("200", "Operator &amp; Co")};
        for (size_t i = 0; i < count; ++i) {
            const std::string ext = std::to_string(3000 + i);
            // Every other watched extension is a queue: no presence for it.
            entries.push_back(Entry(ext, "Ext " + ext, i % 2 == 0 ? 1 : 7));
            Watch(ext);
        }
        registration_.Register();
        EXPECT_EQ(registration_.State(), 1);
        EXPECT_EQ(shell_.dialer.status, "Retrieving extensions list...");
        SendExtList(entries);
        RunRegistrationTurns();
        EXPECT_EQ(registration_.State(), 2);
        const HudConfig& hud = config_.GetHudConfig();
        EXPECT_EQ(hud.queueSipPhone, "200");
        EXPECT_EQ(hud.queueSipUser, "200");
        EXPECT_EQ(hud.ownFullName, "\"Operator &amp; Co\" 200");
        ASSERT_NE(GetOwnPhone(), nullptr);
        EXPECT_EQ(GetOwnPhone()->displayName, "Operator & Co");
        EXPECT_EQ(requests_.Count("dlg "), count + 1);
        EXPECT_EQ(requests_.Count("prs "), (count + 1) / 2 + 1);
        EXPECT_EQ(requests_.Count("mail 200"), 1u);
        EXPECT_EQ(requests_.Count("cdr"), 1u);
        EXPECT_EQ(requests_.Count("imhandling 200 on"), 1u);
        EXPECT_EQ(registration_.DialogSubscriptions().size(), count + 1);
        ASSERT_EQ(shell_.balloons.size(), 1u);
        shell_.balloons.clear();
        if (count > 0) {
            ASSERT_NE(Phone("3000"), nullptr);
            EXPECT_EQ(Phone("3000")->displayName, "Ext 3000");
            EXPECT_EQ(Phone("3000")->dialogAnswered, 0);
        }
    }
}

// A sign-in watching 5,000 extensions made every phone, card and subscription in one turn and the
// window stood still for seconds. They are made a slice a turn; the registration is told once
// the last slice is made, and a link that ends meanwhile leaves nothing to be made.
TEST_F(CallManagerWatchTest, AWatchListOfThousandsIsMadeASliceATurn) {
    constexpr size_t kWatched = 1050;
    const size_t slice = WatchListRegistration::kRegisterSlice;
    std::vector<ExtListEntry> entries = {Entry("200", "Op")};
    for (size_t i = 0; i < kWatched; ++i) {
        const std::string ext = std::to_string(3000 + i);
        entries.push_back(Entry(ext, "Ext " + ext));
        Watch(ext);
    }
    shell_.cards.withCards = true;
    for (const bool endEarly : {false, true}) {
        SCOPED_TRACE(endEarly);
        registration_.Unregister();
        requests_.wire.clear();
        shell_.thumbBar.clear();
        registration_.Register();
        SendExtList(entries);
        // The own phone and the first slice at once.
        EXPECT_EQ(requests_.Count("dlg "), slice + 1);
        EXPECT_NE(Phone(std::to_string(3000 + slice - 1)), nullptr);
        EXPECT_EQ(Phone(std::to_string(3000 + slice)), nullptr);
        EXPECT_TRUE(shell_.thumbBar.empty()) << "told before the last slice";
        if (endEarly) {
            registration_.Unregister();
            EXPECT_EQ(RunRegistrationTurns(), 0);
            EXPECT_EQ(Phone(std::to_string(3000 + slice)), nullptr);
            continue;
        }
        EXPECT_EQ(RunRegistrationTurns(), static_cast<int>((kWatched + slice - 1) / slice) - 1);
        EXPECT_EQ(requests_.Count("dlg "), kWatched + 1);
        EXPECT_EQ(requests_.Count("prs "), kWatched + 1);
        EXPECT_NE(Phone(std::to_string(3000 + kWatched - 1)), nullptr);
        EXPECT_EQ(shell_.thumbBar, std::vector<bool>{true});
    }
}

TEST_F(CallManagerWatchTest, EveryRegistrationShowsTheConnectedThumbnailButtons) {
    for (bool overlay : {false, true}) {
        SCOPED_TRACE(overlay);
        registration_.Unregister();
        shell_.thumbBar.clear();
        shell_.overlay = overlay;
        registration_.Register();
        SendExtList({Entry("200", "Op")});
        EXPECT_EQ(shell_.thumbBar, std::vector<bool>{true});
        EXPECT_FALSE(shell_.overlay);
    }
}

TEST_F(CallManagerWatchTest, ExtensionListOfAnotherSubscriptionIsIgnored) {
    registration_.Register();
    auto list = std::make_unique<ExtListEvent>();
    list->entries = {Entry("200", "Op")};
    Post(WM_CC_EXT_LIST, registration_.ExtListSubscription() + 99, std::move(list));
    EXPECT_EQ(registration_.State(), 1);
}

TEST_F(CallManagerWatchTest, UnlistedWatchedExtensionsAreDroppedAndPickupNeverEnters) {
    Watch("301");
    Watch("302");
    Watch("303");
    registration_.Register();
    SendExtList({Entry("200", "Op"), Entry("301", "A"), Entry("303", "Pick", 2)});
    const HudConfig& hud = config_.GetHudConfig();
    // 302 is not listed, 303 is a pickup group; the own extension joins the list.
    std::vector<std::string> watched;
    for (const auto& w : hud.watchExtensions) {
        watched.push_back(w.extension);
    }
    EXPECT_EQ(watched, (std::vector<std::string>{"301", "200"}));
    EXPECT_EQ(hud.watchListChanged, 1);
    EXPECT_EQ(Phone("302"), nullptr);
}

TEST_F(CallManagerWatchTest, LaterListsAddRenameAndDropExtensions) {
    Watch("301");
    Watch("302");
    registration_.Register();
    SendExtList({Entry("200", "Op"), Entry("301", "A"), Entry("302", "B")});
    SendExtList({Entry("200", "Op"), Entry("301", "A &lt;new&gt;"), Entry("304", "D")});
    const HudConfig& hud = config_.GetHudConfig();
    ASSERT_NE(hud.FindHudExtension("304"), nullptr);
    EXPECT_EQ(hud.FindHudExtension("302"), nullptr);
    EXPECT_EQ(hud.FindWatchExtension("302"), nullptr);
    ASSERT_NE(Phone("301"), nullptr);
    EXPECT_EQ(Phone("301")->displayName, "A <new>");
    // The dropped extension's phone stays until the manager unregisters.
    EXPECT_NE(Phone("302"), nullptr);
}

// An exchange of 20,000 extensions sent its list again and the window stalled for seconds: each
// entry was looked for among all those known, and each known one among all entries. Each list
// now costs its own length and the lists it is matched with, once.
TEST_F(CallManagerWatchTest, ListsOfManyExtensionsCostInProportionToThem) {
    constexpr int kExtensions = 6000;
    constexpr int kWatched = 300;
    for (int i = 0; i < kWatched; ++i) {
        Watch(std::to_string(3000 + i));
    }
    const auto numbered = [](int from, int to, const std::string& display) {
        std::vector<ExtListEntry> entries;
        for (int i = from; i < to; ++i) {
            const std::string ext = std::to_string(3000 + i);
            entries.push_back(Entry(ext, display + " " + ext));
        }
        return entries;
    };
    const auto with = [](std::vector<ExtListEntry> a, const std::vector<ExtListEntry>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<ExtListEntry> own = {Entry("200", "Op")};
    struct Row {
        const char* what;
        std::vector<ExtListEntry> list;
        size_t known;         // exchange extensions afterwards
        const char* name301;  // what the card of 3001 is called afterwards
        bool watched3000;     // 3000 is still watched
    };
    const Row rows[] = {
        {"the first list", with(own, numbered(0, kExtensions, "Ext")), kExtensions + 1, "Ext 3001",
         true},
        {"the same again", with(own, numbered(0, kExtensions, "Ext")), kExtensions + 1, "Ext 3001",
         true},
        {"every one renamed", with(own, numbered(0, kExtensions, "New")), kExtensions + 1,
         "New 3001", true},
        {"the first one gone, a thousand more", with(own, numbered(1, kExtensions + 1000, "New")),
         kExtensions + 1000, "New 3001", false},
    };
    registration_.Register();
    const HudConfig& hud = config_.GetHudConfig();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const uint64_t before = registration_.ExtensionsExamined();
        const size_t held = hud.hudExtensions.size();
        owner_.timers.erase(CallManagerState::kTimerReleaseExtList);
        SendExtList(row.list);
        EXPECT_LE(registration_.ExtensionsExamined() - before,
                  4 * (row.list.size() + held + kWatched));
        // What the list leaves behind is freed in turns of their own, a slice in each.
        int turns = 0;
        while (owner_.Running(CallManagerState::kTimerReleaseExtList)) {
            owner_.timers.erase(CallManagerState::kTimerReleaseExtList);
            registration_.ReleaseTakenList();
            ++turns;
        }
        EXPECT_EQ(turns,
                  static_cast<int>((row.list.size() + WatchListRegistration::kReleaseSlice - 1) /
                                   WatchListRegistration::kReleaseSlice));
        EXPECT_EQ(hud.hudExtensions.size(), row.known);
        ASSERT_NE(Phone("3001"), nullptr);
        EXPECT_EQ(Phone("3001")->displayName, row.name301);
        EXPECT_EQ(hud.FindWatchExtension("3000") != nullptr, row.watched3000);
        ASSERT_NE(hud.FindHudExtension(std::to_string(3000 + kExtensions - 1)), nullptr);
        EXPECT_EQ(
            hud.FindHudExtension(std::to_string(3000 + kExtensions - 1))->name,
            std::string(row.name301).substr(0, 3) + " " + std::to_string(3000 + kExtensions - 1));
    }
    // The extensions keep the list's order.
    EXPECT_EQ(hud.hudExtensions.front().extension, "200");
    EXPECT_EQ(hud.hudExtensions[1].extension, "3001");
    EXPECT_EQ(hud.hudExtensions.back().extension, std::to_string(3000 + kExtensions + 999));
}

// A later list came made into the exchange's extensions by the network thread, and the GUI thread
// made every entry of it again. The extensions made where the list arrived are taken as they are:
// new ones enter as made, renamed ones take the made name, and an entry that was not made (a
// pickup group) is still followed.
TEST_F(CallManagerWatchTest, ALaterListTakesTheExtensionsMadeWhereItArrived) {
    Watch("301");
    registration_.Register();
    SendExtList({Entry("200", "Op"), Entry("301", "A"), Entry("302", "B")});
    const std::vector<ExtListEntry> entries = {Entry("200", "Op"), Entry("301", "A &lt;new&gt;"),
                                               Entry("302", "Pick", 2), Entry("305", "E")};
    auto list = std::make_unique<ExtListEvent>();
    list->entries = entries;
    list->extensions = MakeHudExtensions(entries);
    // Marked, so that a name made again shows.
    for (HUDExtension& made : *list->extensions) {
        made.name = "made " + made.extension;
    }
    Post(WM_CC_EXT_LIST, registration_.ExtListSubscription(), std::move(list));
    const HudConfig& hud = config_.GetHudConfig();
    struct Row {
        const char* extension;
        const char* name;
        int type;
    };
    const Row rows[] = {{"301", "made 301", 1}, {"302", "Pick", 2}, {"305", "made 305", 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.extension);
        const HUDExtension* known = hud.FindHudExtension(row.extension);
        ASSERT_NE(known, nullptr);
        EXPECT_EQ(known->name, row.name);
        EXPECT_EQ(known->type, row.type);
    }
    ASSERT_NE(Phone("301"), nullptr);
    EXPECT_EQ(Phone("301")->displayName, "made 301");
}

// A number the exchange lists twice: a later list changes the first extension with it and keeps
// the other, and one new in the list twice enters once, with the later name.
TEST_F(CallManagerWatchTest, ANumberListedTwiceChangesTheFirstExtensionWithIt) {
    registration_.Register();
    SendExtList({Entry("200", "Op"), Entry("301", "A"), Entry("301", "A2")});
    SendExtList({Entry("200", "Op"), Entry("301", "B"), Entry("305", "E"), Entry("305", "E2")});
    std::vector<std::string> shown;
    for (const HUDExtension& extension : config_.GetHudConfig().hudExtensions) {
        shown.push_back(extension.extension + " " + extension.name);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"200 Op", "301 B", "301 A2", "305 E2"}));
}

// A queue reported a thousand callers in one notification, and its card was laid out again for
// each of them, with the pop-up of its callers refreshed a thousand times over a thousand
// callers. A watched extension's card shows the notification once, after all of its dialogs; the
// own phone's card still follows each dialog beside the phone pane.
TEST_F(CallManagerWatchTest, ACardShowsANotificationOfManyDialogsOnce) {
    Watch("300");
    shell_.cards.withCards = true;
    registration_.Register();
    SendExtList({Entry("200", "Op"), Entry("300", "Sales queue", 7)});
    struct Row {
        const char* what;
        const char* extension;
        size_t dialogs;
        size_t updates;
    };
    const Row rows[] = {
        {"a queue's thousand callers", "300", 1000, 1},
        {"one caller", "300", 1, 1},
        {"the own phone's three dialogs", "200", 3, 3},
    };
    uint64_t callId = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        shell_.cards.callStates.clear();
        auto dialogs = std::make_unique<DialogListEvent>();
        for (size_t i = 0; i < row.dialogs; ++i) {
            DialogInfo confirmed;
            confirmed.callId = callId++;
            confirmed.dlgState = 4;
            confirmed.callState = 1;
            dialogs->dialogs.push_back(confirmed);
        }
        Post(WM_CC_DIALOG_ARRIVED, requests_.ids[std::string("dlg ") + row.extension],
             std::move(dialogs));
        ASSERT_EQ(shell_.cards.callStates.size(), row.updates);
        EXPECT_EQ(shell_.cards.callStates.back().first, row.extension);
        // The card is asked once the phone holds every call of the notification.
        EXPECT_EQ(shell_.cards.callStates.back().second, Phone(row.extension)->calls.size());
    }
    EXPECT_EQ(Phone("300")->calls.size(), 1001u);
}

// A card asked the call table, under its lock, whether its extension was held aside each time it
// was laid out: every second for every talking card. The manager marks the phones when the calls
// change, and only the cards whose mark changed are laid out again.
TEST_F(CallManagerWatchTest, APartyHeldAsideIsMarkedOnItsPhoneWhenTheCallsChange) {
    Watch("201");
    Watch("202");
    shell_.cards.withCards = true;
    registration_.Register();
    SendExtList({Entry("200", "Op"), Entry("201", "Ann"), Entry("202", "Bob")});
    const auto setHold = [this](uint64_t id, const std::string& target, int32_t phase) {
        CallLock call = state_.Calls().FindCallRecord(id);
        if (!call) {
            call = state_.Calls().CreateCallRecord(id);
        }
        call->kind = LegKind::Remote;
        call->peerId = 0;
        call->target = target;
        call->holdPhase = phase;
        call->holdState = HoldState::AcceptOn;
    };
    struct Row {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> rendered;
        int32_t ann;
        int32_t bob;
    };
    const Row rows[] = {
        {"Ann held aside", [&] { setHold(7, "201@pbx", 1); }, {"201"}, 1, 0},
        {"nothing changed", [] {}, {}, 1, 0},
        {"Bob held aside too", [&] { setHold(8, "202", 1); }, {"202"}, 1, 1},
        {"Ann taken back", [&] { setHold(7, "201@pbx", 0); }, {"201"}, 0, 1},
        {"Bob's call gone", [&] { state_.Calls().FindCallRecord(8).Destroy(); }, {"202"}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        shell_.cards.rendered.clear();
        row.change();
        registration_.FollowHeldAside();
        EXPECT_EQ(shell_.cards.rendered, row.rendered);
        EXPECT_EQ(Phone("201")->heldAside, row.ann);
        EXPECT_EQ(Phone("202")->heldAside, row.bob);
    }
}

TEST_F(CallManagerWatchTest, SubscriptionAnswersAndWatchEvents) {
    Watch("301");
    registration_.Register();
    SendExtList({Entry("200", "Op"), Entry("301", "A")});
    const uint64_t dlg301 = requests_.ids["dlg 301"];
    const uint64_t prs200 = requests_.ids["prs 200"];
    Post(WM_CC_SUBSCRIBED, dlg301, std::make_unique<IntPairEvent>(IntPairEvent{1, 0}));
    EXPECT_EQ(Phone("301")->dialogSubscribed, 1);
    EXPECT_EQ(Phone("301")->dialogAnswered, 1);
    Post(WM_CC_SUBSCRIBED, prs200, std::make_unique<IntPairEvent>(IntPairEvent{0, 403}));
    EXPECT_EQ(GetOwnPhone()->status, "offline");
    EXPECT_EQ(registration_.PresenceSubscriptions().count(prs200), 0u);

    auto dialogs = std::make_unique<DialogListEvent>();
    DialogInfo ringing;
    ringing.callId = 9;
    ringing.dlgState = 1;
    ringing.callState = 1;
    dialogs->dialogs = {ringing};
    Post(WM_CC_DIALOG_ARRIVED, dlg301, std::move(dialogs));
    EXPECT_EQ(Phone("301")->lineState, kPhoneRing);
    EXPECT_EQ(Phone("301")->calls.size(), 1u);

    // Unknown subscriptions change nothing.
    auto other = std::make_unique<DialogListEvent>();
    DialogInfo ended = ringing;
    ended.dlgState = 3;
    other->dialogs = {ended};
    Post(WM_CC_DIALOG_ARRIVED, 12345, std::move(other));
    EXPECT_EQ(Phone("301")->calls.size(), 1u);

    const uint64_t prs301 = requests_.ids["prs 301"];
    auto presence = std::make_unique<PresenceEvent>();
    PresenceItem dnd;
    dnd.kind = PresenceItem::KindDoNotDisturb;
    dnd.flag = 1;
    presence->items = {dnd};
    Post(WM_CC_PRESENCE, prs301, std::move(presence));
    EXPECT_EQ(Phone("301")->dnd, 1);
    EXPECT_EQ(Phone("301")->presenceChanges, 1);

    // Only confirmed subscriptions are cancelled.
    requests_.wire.clear();
    registration_.Unregister();
    EXPECT_EQ(requests_.Count("unsub " + std::to_string(dlg301)), 1u);
    EXPECT_EQ(requests_.Count("unsub " + std::to_string(prs301)), 0u);
    EXPECT_EQ(requests_.Count("imhandling 200 off"), 1u);
    EXPECT_EQ(registration_.State(), 0);
}

TEST_F(CallManagerWatchTest, ListWithoutTheOperatorKeepsTheStoredOwnExtension) {
    HudConfig& hud = config_.GetHudConfig();
    hud.queueSipPhone = "210";
    hud.queueSipUser = "stored-user";
    hud.ownDisplayName = "Stored";
    hud.ownFullName = "\"Stored\" 210";
    registration_.Register();
    SendExtList({Entry("301", "A")});
    EXPECT_EQ(hud.queueSipPhone, "210");
    EXPECT_EQ(hud.queueSipUser, "stored-user");
    EXPECT_EQ(hud.ownDisplayName, "Stored");
    EXPECT_EQ(hud.ownFullName, "");
    ASSERT_NE(GetOwnPhone(), nullptr);
    EXPECT_EQ(GetOwnPhone()->number, "210");
    EXPECT_EQ(requests_.Count("dlg 210"), 1u);
    EXPECT_EQ(requests_.Count("mail 210"), 1u);
}

TEST_F(CallManagerWatchTest, ListArrivingWhileDisconnectingIsAbandoned) {
    Watch("301");
    registration_.Register();
    state_.Connection().BeginDisconnecting(false);
    SendExtList({Entry("200", "Op"), Entry("301", "A")});
    EXPECT_TRUE(config_.GetHudConfig().hudExtensions.empty());
    EXPECT_EQ(requests_.Count("dlg "), 0u);
    EXPECT_EQ(GetOwnPhone(), nullptr);
}

TEST_F(CallManagerWatchTest, ExtensionListWaitEndsWithTheRegistration) {
    // Registered, then the link ends before the list came; a new attempt is under way when the
    // old wait would have run out.
    registration_.Register();
    EXPECT_EQ(owner_.timers[CallManagerState::kTimerExtList], 60000u);
    EXPECT_EQ(registration_.Unregister(), 1);
    state_.Connection().BeginConnecting();
    EXPECT_FALSE(owner_.Running(CallManagerState::kTimerExtList));
    EXPECT_EQ(state_.Connection().State(), ConnectionState::Connecting);
    EXPECT_FALSE(state_.Connection().UserDisconnect());
    EXPECT_TRUE(owner_.disconnects.empty());

    // A wait that does run out ends the connection as a loss, which the usual reconnect follows.
    state_.Connection().MarkConnected();
    registration_.Register();
    ASSERT_TRUE(owner_.Running(CallManagerState::kTimerExtList));
    // Whatever the link went through meanwhile, the next connection starts afresh.
    state_.Connection().DisableAutoReconnect();
    state_.Connection().CountReconnectAttempt();
    registration_.OnExtListTimeout();
    EXPECT_EQ(registration_.State(), 0);
    EXPECT_FALSE(owner_.Running(CallManagerState::kTimerExtList));
    EXPECT_EQ(owner_.disconnects,
              (std::vector<RecordingStateOwner::DisconnectRequest>{{false, false}}));
    EXPECT_TRUE(state_.Connection().AutoReconnect());
    EXPECT_EQ(state_.Connection().ReconnectAttempts(), 1);
}

TEST_F(CallManagerWatchTest, InstantMessagesBothWays) {
    registration_.Register();
    SendExtList({Entry("200", "Op")});
    EXPECT_EQ(events_.SendIM("301", "hello", "text", "plain"), 77u);
    EXPECT_EQ(requests_.wire.back(), "sendim 200 tel:301 Op text/plain hello");
    auto im = std::make_unique<ImEvent>();
    im->MsgBody = "hi";
    Post(WM_CC_IM_ARRIVED, 88, std::move(im));
    // Answered only once the burst it came in has reached the listeners; with no listener to
    // keep it, it was not taken.
    EXPECT_EQ(requests_.wire.back(), "sendim 200 tel:301 Op text/plain hello");
    events_.OnImBurstEnd();
    EXPECT_EQ(requests_.wire.back(), "responseim 88 0");
}

}  // namespace
