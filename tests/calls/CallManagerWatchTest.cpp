#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "CallManagerDoubles.h"
#include "calls/CCallManager.h"
#include "calls/CallControlCodes.h"
#include "calls/CallEventHeader.h"
#include "calls/DialogListEvent.h"
#include "calls/EventRequests.h"
#include "calls/ExtListEvent.h"
#include "calls/IntPairEvent.h"
#include "calls/OwnPhone.h"
#include "calls/PresenceEvent.h"
#include "calls/watch/HudLine.h"
#include "calls/watch/WatchedPhone.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "store/HudConfig.h"
#include "store/WinConfig.h"

namespace {

class CardCounter : public RecordingShell {};

class CallManagerWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_.GetHudConfig().username = "200";
        ASSERT_TRUE(manager_.Create(loop_, shell_, config_));
        manager_.SetEventRequests(&requests_);
        manager_.Connection().MarkConnected();
    }
    void TearDown() override {
        EndCommands(manager_, clock_);
        manager_.Unregister();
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
    template <class T>
    void Post(MessageCode code, uint64_t id, std::unique_ptr<T> payload) {
        auto header = std::make_unique<CallEventHeader>();
        header->id = id;
        ASSERT_TRUE(
            manager_.Handle().Post(code, Payload(std::move(header)), Payload(std::move(payload))));
        loop_.RunUntilIdle();
    }
    void SendExtList(std::vector<ExtListEntry> entries) {
        auto list = std::make_unique<ExtListEvent>();
        list->entries = std::move(entries);
        Post(WM_CC_EXT_LIST, manager_.ExtListSubscription(), std::move(list));
    }
    WatchedPhone* Phone(const std::string& ext) {
        HudLine* line = manager_.FindLine(0);
        return line ? manager_.FindLinePhone(*line, ext) : nullptr;
    }

    ManualClock clock_;
    HeadlessLoop loop_{clock_};
    RecordingShell shell_;
    WinConfig config_{static_cast<WinProfile*>(nullptr)};
    CCallManager manager_{clock_};
    RecordingEventRequests requests_;
};

TEST_F(CallManagerWatchTest, RegistersZeroOneAndManyWatchedExtensions) {
    for (size_t count : {0u, 1u, 1000u}) {
        SCOPED_TRACE(count);
        manager_.Unregister();
        requests_.wire.clear();
        config_.GetHudConfig().watchExtensions.clear();
        std::vector<ExtListEntry> entries = {Entry("200", "Operator &amp; Co")};
        for (size_t i = 0; i < count; ++i) {
            const std::string ext = std::to_string(3000 + i);
            // Every other watched extension is a queue: no presence for it.
            entries.push_back(Entry(ext, "Ext " + ext, i % 2 == 0 ? 1 : 7));
            Watch(ext);
        }
        manager_.Register();
        EXPECT_EQ(manager_.RegistrationState(), 1);
        EXPECT_EQ(shell_.dialer.status, "Retrieving extensions list...");
        SendExtList(entries);
        EXPECT_EQ(manager_.RegistrationState(), 2);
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
        EXPECT_EQ(manager_.DialogSubscriptions().size(), count + 1);
        ASSERT_EQ(shell_.balloons.size(), 1u);
        shell_.balloons.clear();
        if (count > 0) {
            ASSERT_NE(Phone("3000"), nullptr);
            EXPECT_EQ(Phone("3000")->displayName, "Ext 3000");
            EXPECT_EQ(Phone("3000")->dialogAnswered, 0);
        }
    }
}

TEST_F(CallManagerWatchTest, EveryRegistrationShowsTheConnectedThumbnailButtons) {
    for (bool overlay : {false, true}) {
        SCOPED_TRACE(overlay);
        manager_.Unregister();
        shell_.thumbBar.clear();
        shell_.overlay = overlay;
        manager_.Register();
        SendExtList({Entry("200", "Op")});
        EXPECT_EQ(shell_.thumbBar, std::vector<bool>{true});
        EXPECT_FALSE(shell_.overlay);
    }
}

TEST_F(CallManagerWatchTest, ExtensionListOfAnotherSubscriptionIsIgnored) {
    manager_.Register();
    auto list = std::make_unique<ExtListEvent>();
    list->entries = {Entry("200", "Op")};
    Post(WM_CC_EXT_LIST, manager_.ExtListSubscription() + 99, std::move(list));
    EXPECT_EQ(manager_.RegistrationState(), 1);
}

TEST_F(CallManagerWatchTest, UnlistedWatchedExtensionsAreDroppedAndPickupNeverEnters) {
    Watch("301");
    Watch("302");
    Watch("303");
    manager_.Register();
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
    manager_.Register();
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

TEST_F(CallManagerWatchTest, SubscriptionAnswersAndWatchEvents) {
    Watch("301");
    manager_.Register();
    SendExtList({Entry("200", "Op"), Entry("301", "A")});
    const uint64_t dlg301 = requests_.ids["dlg 301"];
    const uint64_t prs200 = requests_.ids["prs 200"];
    Post(WM_CC_SUBSCRIBED, dlg301, std::make_unique<IntPairEvent>(IntPairEvent{1, 0}));
    EXPECT_EQ(Phone("301")->dialogSubscribed, 1);
    EXPECT_EQ(Phone("301")->dialogAnswered, 1);
    Post(WM_CC_SUBSCRIBED, prs200, std::make_unique<IntPairEvent>(IntPairEvent{0, 403}));
    EXPECT_EQ(GetOwnPhone()->status, "offline");
    EXPECT_EQ(manager_.PresenceSubscriptions().count(prs200), 0u);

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
    manager_.Unregister();
    EXPECT_EQ(requests_.Count("unsub " + std::to_string(dlg301)), 1u);
    EXPECT_EQ(requests_.Count("unsub " + std::to_string(prs301)), 0u);
    EXPECT_EQ(requests_.Count("imhandling 200 off"), 1u);
    EXPECT_EQ(manager_.RegistrationState(), 0);
}

TEST_F(CallManagerWatchTest, ListWithoutTheOperatorKeepsTheStoredOwnExtension) {
    HudConfig& hud = config_.GetHudConfig();
    hud.queueSipPhone = "210";
    hud.queueSipUser = "stored-user";
    hud.ownDisplayName = "Stored";
    hud.ownFullName = "\"Stored\" 210";
    manager_.Register();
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
    manager_.Register();
    manager_.Connection().BeginDisconnecting(false);
    SendExtList({Entry("200", "Op"), Entry("301", "A")});
    EXPECT_TRUE(config_.GetHudConfig().hudExtensions.empty());
    EXPECT_EQ(requests_.Count("dlg "), 0u);
    EXPECT_EQ(GetOwnPhone(), nullptr);
}

TEST_F(CallManagerWatchTest, ExtensionListWaitEndsWithTheRegistration) {
    // Registered, then the link ends before the list came; a new attempt is under way when the
    // old wait would have run out.
    manager_.Register();
    EXPECT_EQ(manager_.Unregister(), 1);
    manager_.Connection().BeginConnecting();
    clock_.Advance(std::chrono::seconds(61));
    loop_.RunUntilIdle();
    EXPECT_EQ(manager_.Connection().State(), ConnectionState::Connecting);
    EXPECT_FALSE(manager_.Connection().UserDisconnect());

    // A wait that does run out ends the connection without reconnecting.
    manager_.Connection().MarkConnected();
    manager_.Register();
    clock_.Advance(std::chrono::seconds(61));
    loop_.RunUntilIdle();
    EXPECT_EQ(manager_.RegistrationState(), 0);
    EXPECT_EQ(manager_.Connection().State(), ConnectionState::Disconnecting);
    EXPECT_TRUE(manager_.Connection().UserDisconnect());
}

TEST_F(CallManagerWatchTest, InstantMessagesBothWays) {
    manager_.Register();
    SendExtList({Entry("200", "Op")});
    EXPECT_EQ(manager_.SendIM("301", "hello", "text", "plain"), 77u);
    EXPECT_EQ(requests_.wire.back(), "sendim 200 tel:301 Op text/plain hello");
    auto im = std::make_unique<ImEvent>();
    im->MsgBody = "hi";
    Post(WM_CC_IM_ARRIVED, 88, std::move(im));
    EXPECT_EQ(requests_.wire.back(), "responseim 88 1");
}

}  // namespace
