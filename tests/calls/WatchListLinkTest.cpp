// The call manager over a real link to the test exchange: registration and the subscriptions the
// exchange receives, later extension lists, synchronisation with a changed watch list, removing
// and renaming cards, and the dialog, presence, custom-status and message-waiting events of
// watched extensions and of the operator's own phone.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CallManagerDoubles.h"
#include "CallsTestSupport.h"
#include "calls/CCallManager.h"
#include "contacts/CContactStore.h"
#include "contacts/CHalyxContact.h"
#include "messages/subscription/DialogInfo.h"
#include "messages/subscription/MwiInfo.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "store/ProfileFixture.h"
#include "store/SQLiteStatement.h"
#include "support/TestExchange.h"
#include "tests/support/PumpUntil.h"
#include "watch/HudLine.h"
#include "watch/PhoneState.h"
#include "watch/WatchedPhone.h"

using calls_test::Json;
using nlohmann::json;

namespace {

using Lines = std::vector<std::string>;

// The wall time the manual clock starts at. CallsOf prints each talk as kNow minus talkStart, so a
// dialog confirmed with Dur 30 prints talk-30.
constexpr int64_t kNow = 100000;

// SetUp sets the clock from this value, so the manager and CallsOf agree on what now is.
int64_t LinkNow() {
    return kNow;
}

std::string Lower(std::string text) {
    // Each char goes through unsigned char because tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The watch view as the manager sees it: one card per extension (ignoring case), and a line in
// the shared log for everything the manager asks of the cards.
class CardDouble : public CardViewServices {
public:
    // Keyed by the lowercased extension, so "ABC" and "abc" share one card, as the manager's
    // lookups expect.
    explicit CardDouble(Lines& log) : log_(log) {}

    // Returns 1 and logs "add" for a new extension, and 0 and "bind" for one that already has a
    // card; registration is expected to log only adds.
    int AddCard(WatchedPhone& phone) override {
        const bool fresh = cards_.insert(Lower(phone.number)).second;
        log_.push_back((fresh ? "add " : "bind ") + phone.number);
        return fresh ? 1 : 0;
    }
    // Logs only when a card existed, so removing an unknown phone leaves the log unchanged.
    void RemoveCard(WatchedPhone& phone) override {
        if (cards_.erase(Lower(phone.number)) != 0) {
            log_.push_back("remove " + phone.number);
        }
    }
    void RemoveAllCards() override {
        cards_.clear();
        log_.push_back("remove all");
    }
    bool HasCard(const WatchedPhone& phone) const override {
        return cards_.count(Lower(phone.number)) != 0;
    }
    // Each remaining request only logs one line, so tests can compare the exact sequence the
    // manager asked for.
    void SyncCards() override { log_.push_back("sync"); }
    void ModifyCard(WatchedPhone& phone) override { log_.push_back("modify " + phone.number); }
    void UpdateCallState(WatchedPhone& phone) override { log_.push_back("update " + phone.number); }
    void RenderCard(WatchedPhone& phone) override { log_.push_back("render " + phone.number); }
    void SetPresence(WatchedPhone& phone) override { log_.push_back("presence " + phone.number); }
    void RefreshCard(WatchedPhone& phone) override { log_.push_back("refresh " + phone.number); }

    // Tests check this falls to zero after unregistering and equals the watched extensions plus
    // the own phone after registering.
    size_t Count() const { return cards_.size(); }

private:
    Lines& log_;
    std::set<std::string> cards_;
};

class DialerDouble : public RecordingDialer {
public:
    explicit DialerDouble(Lines& log) : log_(log) {}
    // Writes to the same log as the cards, so a test can check that "render 200" is followed
    // directly by the dialer line mask. " own" marks an update about the operator's own phone.
    void UpdateLineStatus(int mask, bool ownPhone) override {
        log_.push_back("dialer line " + std::to_string(mask) + (ownPhone ? " own" : ""));
    }
    void OnDlgEvent(const DialogInfo& dialog) override {
        log_.push_back("dialer dlg " + std::to_string(dialog.callId));
    }

private:
    Lines& log_;
};

class ViewShell : public RecordingShell {
public:
    // log is declared before cardView and viewDialer, so it is built before the references they
    // keep are used, and destroyed after them.
    ViewShell() : cardView(log), viewDialer(log) {}
    DialerServices& Dialer() override { return viewDialer; }
    CardViewServices& CardView() override { return cardView; }

    Lines log;
    CardDouble cardView;
    DialerDouble viewDialer;
};

class MwiListener : public CallManagerListener {
public:
    explicit MwiListener(std::string name, Lines& order) : name_(std::move(name)), order_(order) {}
    // Each call records the list and appends this listener's name to a shared order, so the test
    // can see both the content and the sequence of notifications.
    void OnMwiListArrived(const MwiInfoList& list) override {
        lists.push_back(list);
        order_.push_back(name_);
    }
    std::vector<MwiInfoList> lists;

private:
    std::string name_;
    Lines& order_;
};

// One extension of the exchange's list, as the notification carries it.
json Ext(const std::string& ext, const std::string& display, int type = 1, int line = 0) {
    // SipAddress is derived from the extension at a fixed host. Type 1 is a watched user; the
    // tests also use 0 for an attendant, 2 for a pickup group and 7 for a queue.
    return {{"Ext", ext},
            {"Display", display},
            {"SipAddress", ext + "@10.0.0.1:5060"},
            {"Type", type},
            {"Line", line}};
}

class WatchListLinkTest : public ::testing::Test {
protected:
    // The exchange accepts user 200 and answers every subscribe with success unless a test
    // reconfigures it. The profile points at the exchange's local port. The two listeners are
    // added in the order MessageWaitingReachesEveryListenerInOrder expects.
    void SetUp() override {
        clock_.SetWallSeconds(LinkNow());
        TestExchangeOptions options;
        options.scenario = Json(R"({
            "users": {"200": "secret"},
            "files": {"stored": ["Halyx_us_ring_back.wav"]},
            "rules": [{"method": "subscribe", "action": "answer", "values": [true, 0]}]})");
        // A failed start ends the test here, with the exchange's own reason.
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
        HudConfig& hud = Settings().GetHudConfig();
        hud.username = "200";
        hud.password = "secret";
        hud.serverAddress = "127.0.0.1";
        hud.serverPort = exchange_.Port();
        hud.requestTimeout = 20;
        // Settings() is virtual and SetUp runs on the fully built object, so
        // ProfileWatchListTest's profile settings are the ones the manager gets.
        ASSERT_TRUE(manager_.Create(loop_, shell_, Settings()));
        manager_.AddListener(first_);
        manager_.AddListener(second_);
    }
    void TearDown() override {
        EndCommands(manager_, clock_);
        manager_.DestroyWindow();
        EXPECT_EQ(GetOwnPhone(), nullptr);
    }

    // The operator's own phone, while line 0 is registered.
    WatchedPhone* GetOwnPhone() {
        // Null before registration and after teardown, which callers rely on.
        HudLine* line = manager_.FindLine(0);
        return line != nullptr ? line->ownPhone.get() : nullptr;
    }

    // Serves the manager's messages until done holds (bounded).
    bool Pump(const std::function<bool()>& done, int timeoutMs = 20000) {
        // The timeout is in milliseconds, so a manager that never reaches the state fails the test
        // instead of hanging.
        return test_support::PumpUntil(loop_, done, timeoutMs);
    }

    // The profile's live settings the manager works with.
    virtual WinConfig& Settings() { return config_; }

    // Must come before ConnectAndRegister, because RefreshConfigCopy copies the settings at that
    // point.
    void Watch(const std::string& ext, int type = 1) {
        WatchExtension entry;
        entry.extension = ext;
        entry.type = type;
        entry.line = 0;
        Settings().GetHudConfig().watchExtensions.push_back(entry);
    }

    // Signs in, waits for the extension-list subscription and answers it with the entries.
    void ConnectAndRegister(const json& entries) {
        // The manager's copy starts from the settings as loaded, watch list included.
        manager_.RefreshConfigCopy();
        // Taken before Connect, so the wait below sees only documents from this connection.
        const int since = exchange_.NextIndex();
        manager_.Connect();
        ASSERT_TRUE(Pump([&] { return manager_.RegistrationState() == 1; }));
        auto subscribe = exchange_.WaitDocument({{"method", "subscribe"}}, since);
        ASSERT_TRUE(subscribe.has_value()) << exchange_.LastError();
        // Type 6 is the extension-list subscription; its id, kept in extListId_, is what the list
        // notification must carry.
        EXPECT_EQ(subscribe->params.at(1), 6);
        extListId_ = subscribe->id;
        SendExtList(entries);
        // The watched extensions are made a slice a turn, on the manager's timer.
        ASSERT_TRUE(Pump([&] {
            // No real time passes under the manual clock, so each pump turn advances it 1 ms to
            // fire the manager's timer for the next slice. Registration is finished when no slice
            // is pending and the state is 2.
            if (manager_.IsRegisteringWatch()) {
                clock_.Advance(std::chrono::milliseconds(1));
                return false;
            }
            return manager_.RegistrationState() == 2;
        }));
    }
    // The list subscription id comes first and the entries second; notify_ picks the link that
    // receives it.
    void SendExtList(const json& entries) {
        ASSERT_TRUE(exchange_.Notify("Services.CallProcessingService.extlistarrived",
                                     json::array({extListId_, entries}), notify_));
    }

    // Everything the manager queued so far has reached the exchange once the marker has: the
    // link keeps the order. Returns the index after the marker.
    int Flush() {
        // Uses an online-status update as a marker. Because the link keeps order, once the marker
        // has arrived every document queued before it has too, so reads from the exchange's record
        // are complete.
        const int since = exchange_.NextIndex();
        const std::string marker = "marker-" + std::to_string(++markers_);
        manager_.UpdateOnlineStatus("200", marker);
        auto found = exchange_.WaitDocument({{"method", "onlinestatusupdate"}}, since);
        EXPECT_TRUE(found.has_value()) << exchange_.LastError();
        return exchange_.NextIndex();
    }
    // The subscriptions the exchange received from index since: "type extension" -> id.
    std::multimap<std::string, std::string> Subscriptions(int since) {
        // Flushes first, so subscribes still queued in the manager are counted. The key is the
        // type alone, or the type and the extension when a third parameter exists; for example "3
        // 301" is 301's dialog subscription and "6" the extension list.
        Flush();
        std::multimap<std::string, std::string> out;
        for (const RecordedDocument& doc : exchange_.Documents({{"method", "subscribe"}}, since)) {
            std::string key = std::to_string(doc.params.at(1).get<int>());
            if (doc.params.size() > 2) {
                key += " " + doc.params.at(2).value("extension", "");
            }
            out.emplace(key, doc.id);
        }
        return out;
    }
    std::vector<std::string> Unsubscribed(int since) {
        Flush();
        std::vector<std::string> ids;
        for (const RecordedDocument& doc :
             exchange_.Documents({{"method", "unsubscribe"}}, since)) {
            ids.push_back(doc.params.at(0).get<std::string>());
        }
        // Sorted, so comparisons do not depend on the order the manager cancels in.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static std::string Id(const std::multimap<std::string, std::string>& subs,
                          const std::string& key) {
        // Gives the first id for the key, or an empty string when none was recorded.
        auto found = subs.find(key);
        return found != subs.end() ? found->second : std::string();
    }
    // Every event sent so far has been handled once a message-waiting list sent after it has
    // reached the listeners: the link, the network thread and the loop keep the order.
    void Sync() {
        // Each Sync sends a message-waiting list and waits for first_ to hold one more list. Since
        // the link, the network thread and the loop keep the order, every event sent earlier has
        // been handled by then. It also grows first_.lists, which is why the message-waiting test
        // does not call it.
        const size_t want = first_.lists.size() + 1;
        ASSERT_TRUE(exchange_.Notify(
            "Services.CallProcessingService.mwilistarrived",
            json::array({"1", json::array({{{"Type", 1}, {"NewMsg", static_cast<int>(want)}}})}),
            notify_));
        ASSERT_TRUE(Pump([&] { return first_.lists.size() >= want; }));
    }
    WatchedPhone* Phone(const std::string& ext) {
        HudLine* line = manager_.FindLine(0);
        return line ? manager_.FindLinePhone(*line, ext) : nullptr;
    }
    bool AllAnswered() {
        HudLine* line = manager_.FindLine(0);
        if (line == nullptr) {
            return false;
        }
        for (const auto& [number, phone] : line->GetPhones()) {
            if (phone->dialogAnswered == 0 || phone->presenceAnswered == 0) {
                return false;
            }
        }
        return line->ownPhone && line->ownPhone->dialogAnswered && line->ownPhone->presenceAnswered;
    }
    // Swapping empties the log, so each check sees only what happened since the previous take.
    Lines TakeLog() {
        Lines out;
        out.swap(shell_.log);
        return out;
    }

    TestExchange exchange_;
    ManualClock clock_;
    // Built from clock_, which is declared before it and so exists first.
    HeadlessLoop loop_{clock_};
    ViewShell shell_;
    // Settings with no profile behind them, for the tests that need no database;
    // ProfileWatchListTest replaces them through Settings().
    WinConfig config_{static_cast<WinProfile*>(nullptr)};
    // Declared before the two listeners that keep a reference to it.
    Lines listenerOrder_;
    MwiListener first_{"first", listenerOrder_};
    MwiListener second_{"second", listenerOrder_};
    // Declared after everything it refers to, so it is destroyed first, while the clock, loop,
    // shell, settings and listeners still exist.
    CCallManager manager_{clock_};
    // Where the exchange sends notifications: the newest link unless a test has more than one.
    SendOptions notify_;
    std::string extListId_;
    // Numbers the markers so each flush sends a distinct status text.
    int markers_ = 0;
};

// ---- registration ----

class RegistrationCountTest : public WatchListLinkTest,
                              public ::testing::WithParamInterface<int> {};

// count watched extensions alternate user and queue. The expected subscriptions are the extension
// list, mail (10 200), call records (2), and the own dialogs and presence. On top come one dialog
// subscription per watched extension and one presence subscription per user. With count 1000 that
// is 5 + 1000 + 500 = 1505.
TEST_P(RegistrationCountTest, ExchangeRecordsOneSubscriptionPerWatchedKind) {
    const int count = GetParam();
    json entries = json::array(
        {Ext("200", "Ren&#233;e"), Ext("250", "Not watched"), Ext("260", "Pickup group", 2)});
    for (int i = 0; i < count; ++i) {
        const std::string ext = std::to_string(3000 + i);
        // Every other watched extension is a queue: dialogs only, no presence.
        const int type = i % 2 == 0 ? 1 : 7;
        entries.push_back(Ext(ext, "Ext " + ext, type));
        Watch(ext, type);
    }
    const int since = exchange_.NextIndex();
    ConnectAndRegister(entries);
    const auto subs = Subscriptions(since);

    // Users sit at the even indices: (count + 1) / 2 gives 0 for 0, 1 for 1 and 500 for 1000.
    const size_t users = static_cast<size_t>((count + 1) / 2);
    EXPECT_EQ(subs.count("6"), 1u);
    EXPECT_EQ(subs.count("10 200"), 1u);
    EXPECT_EQ(subs.count("2"), 1u);
    EXPECT_EQ(subs.count("3 200"), 1u);
    EXPECT_EQ(subs.count("9 200"), 1u);
    // 250 is listed but not watched, and 260 is a pickup group, so neither adds a subscription.
    EXPECT_EQ(subs.size(), 5u + static_cast<size_t>(count) + users);
    for (int i = 0; i < count; ++i) {
        const std::string ext = std::to_string(3000 + i);
        ASSERT_EQ(subs.count("3 " + ext), 1u) << ext;
        ASSERT_EQ(subs.count("9 " + ext), i % 2 == 0 ? 1u : 0u) << ext;
        // The manager maps the id the exchange saw to the extension.
        ASSERT_EQ(manager_.DialogSubscriptions().at(std::stoull(Id(subs, "3 " + ext))), ext);
    }
    EXPECT_EQ(subs.count("3 250"), 0u);
    // The maps hold the own extension as well, hence the + 1.
    EXPECT_EQ(manager_.DialogSubscriptions().size(), static_cast<size_t>(count) + 1);
    EXPECT_EQ(manager_.PresenceSubscriptions().size(), users + 1);
    // A single incoming-message-handling request for the own extension is expected per
    // registration.
    auto im = exchange_.Documents({{"method", "incomingimhandling"}}, since);
    ASSERT_EQ(im.size(), 1u);
    EXPECT_EQ(im[0].params, Json(R"(["200", true])"));

    // The own phone and one card per watched extension; the own extension joins the list.
    const HudConfig& hud = config_.GetHudConfig();
    // The own extension's fields come from its entry in the list; the full name keeps the quoted
    // name undecoded, followed by the extension.
    EXPECT_EQ(hud.queueSipPhone, "200");
    EXPECT_EQ(hud.queueSipUser, "200");
    // The name as received; the card shows it with its character entities decoded.
    EXPECT_EQ(hud.ownFullName, "\"Ren&#233;e\" 200");
    ASSERT_NE(GetOwnPhone(), nullptr);
    EXPECT_EQ(GetOwnPhone()->displayName, "Ren\u00e9e");
    // Cards and the watch list both grow by the own extension. The type-2 entry does not reach the
    // exchange-extension list.
    EXPECT_EQ(shell_.cardView.Count(), static_cast<size_t>(count) + 1);
    EXPECT_EQ(hud.watchExtensions.size(), static_cast<size_t>(count) + 1);
    EXPECT_EQ(hud.FindHudExtension("260"), nullptr);
    // Exactly one balloon, so registering in slices must not report the connection more than once.
    ASSERT_EQ(shell_.balloons.size(), 1u);
    EXPECT_EQ(shell_.balloons[0].text, "Connected");

    // Every answer confirms its subscription; unregistering cancels each confirmed one.
    ASSERT_TRUE(Pump([&] { return AllAnswered(); }));
    // Every subscription from the registration was answered with success, so all of them are
    // expected back as cancels.
    std::vector<std::string> expected;
    for (const auto& [key, id] : subs) {
        expected.push_back(id);
    }
    std::sort(expected.begin(), expected.end());
    const int before = exchange_.NextIndex();
    // Returns 1 when there was a registration to end and 0 on a repeat, which sends nothing and
    // leaves no cards.
    EXPECT_EQ(manager_.Unregister(), 1);
    EXPECT_EQ(Unsubscribed(before), expected);
    EXPECT_EQ(manager_.Unregister(), 0);
    EXPECT_EQ(shell_.cardView.Count(), 0u);
}

// The 1000 case pushes a large list through the timer-driven registration.
INSTANTIATE_TEST_SUITE_P(WatchedExtensions, RegistrationCountTest, ::testing::Values(0, 1, 1000));

// The times counts are consumed in subscribe order. The first four succeed. Own presence is
// refused with 403, 301's dialogs with 404, and 301's presence is never answered. 302's two
// subscriptions succeed.
TEST_F(WatchListLinkTest, RefusedAndUnansweredSubscriptionsAreNotCancelled) {
    // In order: extension list, mail, call records, the own dialogs and presence, then 301's
    // and 302's dialogs and presence.
    ASSERT_TRUE(exchange_.Configure(Json(R"({"rules": [
        {"method": "subscribe", "action": "answer", "values": [true, 0], "times": 4},
        {"method": "subscribe", "action": "answer", "values": [false, 403], "times": 1},
        {"method": "subscribe", "action": "answer", "values": [false, 404], "times": 1},
        {"method": "subscribe", "action": "silent", "times": 1},
        {"method": "subscribe", "action": "answer", "values": [true, 0]}]})")));
    Watch("301");
    Watch("302");
    ConnectAndRegister(json::array({Ext("200", "Op"), Ext("301", "Ann"), Ext("302", "Bob")}));
    const auto subs = Subscriptions(0);
    WatchedPhone* own = GetOwnPhone();
    // 301's presence is left out because it never gets an answer.
    ASSERT_TRUE(Pump([&] {
        return own->presenceAnswered && Phone("301")->dialogAnswered &&
               Phone("302")->dialogSubscribed && Phone("302")->presenceSubscribed;
    }));
    // A refused own presence shows the own phone offline and tells the dialer.
    EXPECT_EQ(own->status, "offline");
    // Status 8 is the status bit of the presence mask, and the dialer is told it right after the
    // own card is rendered.
    EXPECT_EQ(own->statusKnown, 1);
    EXPECT_EQ(own->presenceSubscribed, 0);
    EXPECT_EQ(own->dialogSubscribed, 1);
    const Lines log = TakeLog();
    const auto render = std::find(log.begin(), log.end(), "render 200");
    ASSERT_NE(render, log.end());
    ASSERT_NE(render + 1, log.end());
    EXPECT_EQ(*(render + 1), "dialer line 8 own");
    // A refused subscription's id is not kept in the manager's maps.
    EXPECT_EQ(manager_.PresenceSubscriptions().count(std::stoull(Id(subs, "9 200"))), 0u);
    // A refused dialog subscription: answered, not subscribed; an unanswered one: waiting.
    EXPECT_EQ(Phone("301")->dialogSubscribed, 0);
    EXPECT_EQ(manager_.DialogSubscriptions().count(std::stoull(Id(subs, "3 301"))), 0u);
    EXPECT_EQ(Phone("301")->presenceAnswered, 0);

    const int before = exchange_.NextIndex();
    manager_.Unregister();
    std::vector<std::string> expected;
    // Only subscriptions answered with success are cancelled. The refused own presence and 301
    // dialogs, and the unanswered 301 presence, are not.
    for (const char* key : {"6", "10 200", "2", "3 200", "3 302", "9 302"}) {
        expected.push_back(Id(subs, key));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Unsubscribed(before), expected);
}

// ---- later lists ----

TEST_F(WatchListLinkTest, LaterListsAddRenameRetypeAndDropExtensions) {
    Watch("301");
    Watch("302");
    Watch("303");
    const int since = exchange_.NextIndex();
    ConnectAndRegister(
        json::array({Ext("200", "Op"), Ext("301", "Ann"), Ext("302", "Bob"), Ext("303", "Cy")}));
    // Taken before the later list, so the ids of 302 are known when checking its cancels.
    const auto subs = Subscriptions(since);
    ASSERT_TRUE(Pump([&] { return AllAnswered(); }));
    TakeLog();

    // 301 renamed, 302 dropped, 303 became a queue, 304 is new, the operator renamed too.
    SendExtList(json::array({Ext("200", "Operator"), Ext("301", "Ann &lt;desk&gt;"),
                             Ext("303", "Cy", 7), Ext("304", "Dee")}));
    // The list handling is done once Sync returns, so the profile and cards can be read without
    // pumping.
    Sync();
    const HudConfig& hud = config_.GetHudConfig();
    EXPECT_EQ(hud.ownDisplayName, "Operator");
    EXPECT_EQ(hud.ownFullName, "\"Operator\" 200");
    // 304 is listed but not watched: it joins the exchange-extension list only. The dropped 302
    // leaves both lists.
    ASSERT_NE(hud.FindHudExtension("304"), nullptr);
    EXPECT_EQ(hud.FindHudExtension("302"), nullptr);
    EXPECT_EQ(hud.FindWatchExtension("302"), nullptr);
    EXPECT_EQ(hud.FindWatchExtension("304"), nullptr);
    ASSERT_NE(hud.FindWatchExtension("301"), nullptr);
    // The watch entry and the card both get the name with its character entities decoded.
    EXPECT_EQ(hud.FindWatchExtension("301")->name, "Ann <desk>");
    EXPECT_EQ(hud.FindWatchExtension("303")->type, 7);
    EXPECT_EQ(Phone("301")->displayName, "Ann <desk>");
    EXPECT_EQ(Phone("303")->type, 7);
    EXPECT_EQ(hud.watchListChanged, 1);
    // The manager's own copy follows the profile.
    EXPECT_EQ(manager_.ConfigCopy()->GetHudConfig().FindWatchExtension("302"), nullptr);
    EXPECT_EQ(GetOwnPhone()->displayName, "Operator");
    // The order is part of the check: the own card first, then the changed watched cards, then the
    // removal.
    EXPECT_EQ(TakeLog(), (Lines{"modify 200", "modify 301", "modify 303", "remove 302"}));

    // 302's phone and subscriptions stay until the manager unregisters; no new subscription.
    ASSERT_NE(Phone("302"), nullptr);
    // 303 turning into a queue and 304 appearing subscribe to nothing new.
    const int before = exchange_.NextIndex();
    EXPECT_TRUE(Subscriptions(before).empty());
    manager_.Unregister();
    const auto cancelled = Unsubscribed(before);
    // Counting 1 rather than at least 1 shows the dropped extension's subscriptions are cancelled
    // once at unregister.
    EXPECT_EQ(std::count(cancelled.begin(), cancelled.end(), Id(subs, "3 302")), 1);
    EXPECT_EQ(std::count(cancelled.begin(), cancelled.end(), Id(subs, "9 302")), 1);
}

TEST_F(WatchListLinkTest, UserNameSurvivesARenameByTheExchangeUntilRestored) {
    Watch("301");
    ConnectAndRegister(json::array({Ext("200", "Op"), Ext("301", "Ann")}));
    ASSERT_TRUE(Pump([&] { return AllAnswered(); }));
    TakeLog();
    // The false form sets a name chosen by the user and marks the entry, so later lists from the
    // exchange do not overwrite it.
    manager_.RenameCard(*Phone("301"), "Boss", false);
    EXPECT_EQ(Phone("301")->displayName, "Boss");
    EXPECT_EQ(config_.GetHudConfig().FindWatchExtension("301")->userNameSet, 1);
    EXPECT_EQ(manager_.ConfigCopy()->GetHudConfig().FindWatchExtension("301")->GetDisplayName(),
              "Boss");

    // The exchange renames 301; the card keeps the user's name while the flag is set.
    SendExtList(json::array({Ext("200", "Op"), Ext("301", "Ann Smith")}));
    Sync();
    EXPECT_EQ(Phone("301")->displayName, "Boss");

    // The restore form with an empty name clears the flag and shows the latest name the exchange
    // sent, not the one from registration.
    manager_.RenameCard(*Phone("301"), "", true);
    EXPECT_EQ(Phone("301")->displayName, "Ann Smith");
    EXPECT_EQ(config_.GetHudConfig().FindWatchExtension("301")->userNameSet, 0);
    // One update per rename that reached a card; the list in between asked the card nothing.
    EXPECT_EQ(TakeLog(), (Lines{"update 301", "update 301"}));

    // A phone the watch list does not hold keeps its name; restoring an extension the
    // exchange does not list changes nothing.
    WatchedPhone stranger;
    // Not on the watch list, so neither a rename nor a restore touches it or the cards.
    stranger.number = "999";
    stranger.displayName = "Kept";
    manager_.RenameCard(stranger, "New", false);
    manager_.RenameCard(stranger, "", true);
    EXPECT_EQ(stranger.displayName, "Kept");
    EXPECT_TRUE(TakeLog().empty());
}

// ---- settings changes, removing cards ----

TEST_F(WatchListLinkTest, SynchronisationFollowsEverySettingsChange) {
    Watch("301");
    Watch("302", 7);
    ConnectAndRegister(json::array(
        {Ext("200", "Op"), Ext("301", "Ann"), Ext("302", "Queue", 7), Ext("305", "Eve")}));
    ASSERT_TRUE(Pump([&] { return AllAnswered(); }));
    TakeLog();
    HudConfig& hud = config_.GetHudConfig();
    // Keeps the own entry and rebuilds the others with the name and type the exchange listed.
    // Clearing watchListEdited makes OnConfigChanged compare the lists rather than rebinding the
    // cards.
    const auto setWatchList = [&](const std::vector<std::string>& extensions) {
        std::vector<WatchExtension> list;
        for (const WatchExtension& entry : hud.watchExtensions) {
            if (entry.ownExtension != 0) {
                list.push_back(entry);
            }
        }
        for (const std::string& ext : extensions) {
            WatchExtension entry;
            entry.extension = ext;
            if (const HUDExtension* known = hud.FindHudExtension(ext)) {
                entry.name = known->name;
                entry.type = known->type;
            }
            list.push_back(entry);
        }
        hud.watchExtensions = list;
        hud.watchListEdited = 0;
    };

    struct Step {
        std::vector<std::string> watched;
        Lines subscribed;    // "type extension" of the new subscriptions
        Lines cancelledFor;  // "type extension" of the cancelled ones
        Lines cards;         // what the cards were asked, subscription answers included
    };
    // Each answered subscription adds one "modify" line: two for a user and one for the queue 302,
    // which has no presence subscription. Removals come before additions in each step's log.
    const Step steps[] = {
        // 305 added, 301 dropped.
        {{"302", "305"},
         {"3 305", "9 305"},
         {"3 301", "9 301"},
         {"remove 301", "add 305", "modify 305", "modify 305"}},
        // 305 dropped again: the previous change is the base of this comparison.
        {{"302"}, {}, {"3 305", "9 305"}, {"remove 305"}},
        // The last card goes, then comes back.
        {{}, {}, {"3 302"}, {"remove 302"}},
        {{"302", "301"},
         {"3 302", "3 301", "9 301"},
         {},
         {"add 302", "add 301", "modify 302", "modify 301", "modify 301"}},
    };
    // The subscriptions held so far, keyed by "type extension". Each step removes what it cancels
    // and adds what it creates, so the next step expects the current ids; 305's ids from step 0,
    // for example, are the ones cancelled in step 1.
    std::multimap<std::string, std::string> live = Subscriptions(0);
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const Step& step = steps[i];
        setWatchList(step.watched);
        const int since = exchange_.NextIndex();
        // Compares the edited settings with the last applied ones, so only the difference is
        // subscribed or cancelled.
        manager_.OnConfigChanged();
        const auto added = Subscriptions(since);
        const auto cancelled = Unsubscribed(since);
        Lines addedKeys;
        for (const auto& [key, id] : added) {
            addedKeys.push_back(key);
        }
        Lines expectedAdded = step.subscribed;
        std::sort(expectedAdded.begin(), expectedAdded.end());
        EXPECT_EQ(addedKeys, expectedAdded);
        std::vector<std::string> expectedCancelled;
        for (const std::string& key : step.cancelledFor) {
            auto found = live.find(key);
            ASSERT_NE(found, live.end()) << key;
            expectedCancelled.push_back(found->second);
            live.erase(found);
        }
        std::sort(expectedCancelled.begin(), expectedCancelled.end());
        EXPECT_EQ(cancelled, expectedCancelled);
        live.insert(added.begin(), added.end());
        // Answers arrive after the request, and they add modify lines, so the log is read only
        // once all are in.
        ASSERT_TRUE(Pump([&] { return AllAnswered(); }));
        EXPECT_EQ(TakeLog(), step.cards);
        for (const std::string& ext : step.watched) {
            ASSERT_NE(Phone(ext), nullptr) << ext;
            EXPECT_EQ(Phone(ext)->dialogSubscribed, 1) << ext;
        }
    }
    // A reordered list rebinds the cards.
    hud.watchListEdited = 1;
    // With watchListEdited set, the cards are only rebound: one sync and no add, remove or modify.
    manager_.OnConfigChanged();
    EXPECT_EQ(TakeLog(), Lines{"sync"});
}

TEST_F(WatchListLinkTest, RemovingACardCancelsItsSubscriptionsAndItsEntry) {
    Watch("301");
    Watch("302");
    ConnectAndRegister(json::array({Ext("200", "Op"), Ext("301", "Ann"), Ext("302", "Bob")}));
    const auto subs = Subscriptions(0);
    ASSERT_TRUE(Pump([&] { return AllAnswered(); }));
    TakeLog();
    const int since = exchange_.NextIndex();
    // Cancels both of 301's subscriptions, removes its card and watch entry, and marks the watch
    // list changed in the profile and in the manager's copy.
    manager_.RemovePhone(*Phone("301"));
    EXPECT_EQ(Unsubscribed(since),
              (std::vector<std::string>{std::min(Id(subs, "3 301"), Id(subs, "9 301")),
                                        std::max(Id(subs, "3 301"), Id(subs, "9 301"))}));
    EXPECT_EQ(Phone("301"), nullptr);
    EXPECT_EQ(TakeLog(), Lines{"remove 301"});
    const HudConfig& hud = config_.GetHudConfig();
    EXPECT_EQ(hud.FindWatchExtension("301"), nullptr);
    EXPECT_EQ(hud.watchListChanged, 1);
    EXPECT_EQ(manager_.ConfigCopy()->GetHudConfig().FindWatchExtension("301"), nullptr);
    // The dialog id is forgotten too, which is what makes the late event below fall through.
    EXPECT_EQ(manager_.DialogSubscriptions().count(std::stoull(Id(subs, "3 301"))), 0u);

    // Events still on their way for the removed phone are dropped.
    ASSERT_TRUE(exchange_.Notify(
        "Services.CallProcessingService.dlgarrived",
        json::array(
            {Id(subs, "3 301"), Json(R"([{"CallID": "5", "CallType": 0, "DlgState": 1}])")})));
    // Without a held subscription, the dialog event reaches no card and no phone, so the log stays
    // empty.
    Sync();
    EXPECT_TRUE(TakeLog().empty());

    // Unregistering later cancels only what is left.
    const int before = exchange_.NextIndex();
    manager_.Unregister();
    const auto cancelled = Unsubscribed(before);
    // The removal's cancels are not sent again at unregister.
    EXPECT_EQ(std::count(cancelled.begin(), cancelled.end(), Id(subs, "3 301")), 0);
    EXPECT_EQ(std::count(cancelled.begin(), cancelled.end(), Id(subs, "3 302")), 1);
}

// ---- with a loaded profile ----

// The same manager on a signed-in profile: the exchange-extension contacts and table watchcfg.
class ProfileWatchListTest : public WatchListLinkTest {
protected:
    // The file downloads of the sign-in take further links; notifications go to the first.
    ProfileWatchListTest() { notify_.link = 1; }
    // The base SetUp calls this, so the manager runs on the signed-in profile's settings, table
    // and contacts.
    WinConfig& Settings() override { return *profile_->GetConfig(); }

    // Rows in insertion order, each as "extension 'name'", so tests see both the order and the
    // stored names.
    Lines Rows() {
        SQLiteStatement query(*profile_->GetConfigDb());
        query.Sql("SELECT extension, name FROM watchcfg ORDER BY rowid;");
        Lines rows;
        while (query.FetchRow()) {
            rows.push_back(query.GetColumnString("extension") + " '" +
                           query.GetColumnString("name") + "'");
        }
        return rows;
    }

    // Loaded by the fixture; the test checks it loaded before using it.
    LoadedProfile profile_;
};

TEST_F(ProfileWatchListTest, RegistrationFillsContactsAndCardChangesReachTheTable) {
    ASSERT_TRUE(profile_.loaded);
    Watch("301");
    Watch("302");
    // Marking the list changed makes the save write 301 and 302 to the table before registering.
    Settings().GetHudConfig().watchListChanged = 1;
    Settings().SaveWatchExtensionSettings();
    ConnectAndRegister(json::array({Ext("200", "Op"), Ext("301", "Ann"), Ext("302", "Bob")}));
    ASSERT_TRUE(Pump([&] { return AllAnswered(); }));

    // One contact per watched extension other than the own.
    const CContactStore& contacts = *profile_->GetContactStore();
    // Only the two watched extensions become contacts; the own extension is left out.
    EXPECT_EQ(contacts.GetSource(CContactStore::kExtensionSource).size(), 2u);
    const CHalyxContact* ann = contacts.FindContactByNumber("301");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->displayName, "Ann");
    EXPECT_EQ(contacts.FindContactByNumber("200"), nullptr);

    manager_.RenameCard(*Phone("302"), "Boss", false);
    // A name set by the user is stored with the suffix "[SetByUser]", while a name taken from the
    // exchange is stored empty.
    EXPECT_EQ(Rows(), (Lines{"301 ''", "302 'Boss[SetByUser]'"}));
    manager_.RemovePhone(*Phone("301"));
    // Removing 301 rewrites the table: 302 remains first and the own extension, added at
    // registration, follows.
    EXPECT_EQ(Rows(), (Lines{"302 'Boss[SetByUser]'", "200 ''"}));
    manager_.RenameCard(*Phone("302"), "", true);
    // Restoring the exchange's name stores the empty name again.
    EXPECT_EQ(Rows(), (Lines{"302 ''", "200 ''"}));
}

// ---- events ----

enum class Kind { Dialog, Presence, Custom };

struct WatchEventRow {
    const char* name;
    const char* ext;  // whose subscription (or, for a custom status, whose extension)
    Kind kind;
    const char* payload;   // dialog array, presence struct, or [status, note]
    const char* calls;     // the phone's calls afterwards
    const char* presence;  // the phone's presence afterwards
    // Exact lines, in order; an empty list means the event must ask nothing of the cards or the
    // dialer.
    Lines views;           // what the cards and the dialer were asked
};

// "?" until the exchange has reported the setting, so unknown and off stay distinct.
std::string Switch(int32_t known, int32_t value) {
    return known == 0 ? "?" : value != 0 ? "on" : "off";
}

std::string CallsOf(const WatchedPhone& phone) {
    std::string text =
        std::to_string(phone.calls.size()) + " " + GetPhoneStateName(phone.lineState);
    for (const WatchCallInfo& call : phone.calls) {
        text += " [" + std::to_string(call.callId) + " " + GetPhoneStateName(call.state);
        if (call.active != 0) {
            text += " active";
        }
        if (call.talkStart != 0) {
            // Seconds since the talk started, relative to the fixed now, so Dur 30 prints talk-30.
            text += " talk-" + std::to_string(kNow - call.talkStart);
        }
        text += " " + call.remoteParty + " '" + call.displayName + "']";
    }
    return text;
}

// Ends with the last presence change mask (1 do-not-disturb, 2 forwarding, 4 call waiting, 8
// status). For example 9 is a do-not-disturb and status change together, and 10 is forwarding plus
// a status.
std::string PresenceOf(const WatchedPhone& phone) {
    return "dnd " + Switch(phone.dndKnown, phone.dnd) + " fwd " +
           Switch(phone.forwardingKnown, phone.forwarding) + " cw " +
           Switch(phone.callWaitingKnown, phone.callWaiting) + " " +
           (phone.statusKnown != 0 ? phone.status : "?") + " '" + phone.customNote + "' " +
           std::to_string(phone.presenceChanges);
}

// One user (301), one attendant (302) and the own phone, each event followed by a Sync so every
// row sees the state after the one before.
TEST_F(WatchListLinkTest, DialogPresenceAndStatusSequences) {
    Watch("301");
    Watch("302", 0);
    ConnectAndRegister(
        json::array({Ext("200", "Op"), Ext("301", "Ann"), Ext("302", "Front desk", 0)}));
    const auto subs = Subscriptions(0);
    ASSERT_TRUE(Pump([&] { return AllAnswered(); }));
    // Type 0 gets dialog subscriptions only.
    EXPECT_EQ(subs.count("9 302"), 0u);  // an attendant has no presence subscription

    // What the rows expect beyond WatchEventsTest: a party without a name shows N/A, and a
    // repeated record in one notification is applied once. A presence report that changes nothing
    // asks the cards nothing. A note is matched to the status ignoring case. A forwarding report
    // without a status shows Offline. Own-phone events also reach the dialer, right after the
    // card.
    const WatchEventRow rows[] = {
        // A watched user: the first call's state is the card's.
        {"trying",
         "301",
         Kind::Dialog,
         R"([{"CallID": "11", "CallType": 0, "DlgState": 0, "CallState": 1,
              "Remote": "\"Ann &amp; Bob\" <sip:201@10.0.0.5:5060>"}])",
         "1 Busy [11 Busy active 201@10.0.0.5:5060 'Ann & Bob']",
         "dnd ? fwd ? cw ? ? '' 0",
         {"update 301"}},
        {"early",
         "301",
         Kind::Dialog,
         R"([{"CallID": "11", "CallType": 0, "DlgState": 2, "CallState": 1,
              "Remote": "\"Ann &amp; Bob\" <sip:201@10.0.0.5:5060>"}])",
         "1 Ring [11 Ring active 201@10.0.0.5:5060 'Ann & Bob']",
         "dnd ? fwd ? cw ? ? '' 0",
         {"update 301"}},
        {"confirmed 30 seconds ago",
         "301",
         Kind::Dialog,
         R"([{"CallID": "11", "CallType": 0, "DlgState": 4, "CallState": 1, "Dur": 30,
              "Remote": "\"Ann &amp; Bob\" <sip:201@10.0.0.5:5060>"}])",
         "1 OffHook [11 OffHook active talk-30 201@10.0.0.5:5060 'Ann & Bob']",
         "dnd ? fwd ? cw ? ? '' 0",
         {"update 301"}},
        {"confirmed again keeps the talk start",
         "301",
         Kind::Dialog,
         R"([{"CallID": "11", "CallType": 0, "DlgState": 4, "CallState": 1, "Dur": 5,
              "Remote": "\"Ann &amp; Bob\" <sip:201@10.0.0.5:5060>"}])",
         "1 OffHook [11 OffHook active talk-30 201@10.0.0.5:5060 'Ann & Bob']",
         "dnd ? fwd ? cw ? ? '' 0",
         {"update 301"}},
        {"second call, anonymous, not active; two records in one notification, shown once",
         "301",
         Kind::Dialog,
         R"([{"CallID": "12", "CallType": 0, "DlgState": 1, "Remote": "<sip:anonymous@pbx>"},
             {"CallID": "12", "CallType": 0, "DlgState": 1, "Remote": "<sip:anonymous@pbx>"}])",
         "2 OffHook [11 OffHook active talk-30 201@10.0.0.5:5060 'Ann & Bob'] "
         "[12 Ring N/A@pbx '']",
         "dnd ? fwd ? cw ? ? '' 0",
         {"update 301"}},
        {"the first call ends while another is left",
         "301",
         Kind::Dialog,
         R"([{"CallID": "11", "CallType": 0, "DlgState": 3}])",
         "1 OffHook [12 Ring N/A@pbx '']",
         "dnd ? fwd ? cw ? ? '' 0",
         {"update 301"}},
        {"the last call ends busy: a user with a line stays busy",
         "301",
         Kind::Dialog,
         R"([{"CallID": "12", "CallType": 0, "DlgState": 3, "Event": 4}])",
         "0 Busy",
         "dnd ? fwd ? cw ? ? '' 0",
         {"update 301"}},
        {"terminated without a call id",
         "301",
         Kind::Dialog,
         R"([{"CallType": 0, "DlgState": 3}])",
         "0 Idle",
         "dnd ? fwd ? cw ? ? '' 0",
         {"update 301"}},
        {"an unknown dialog state only refreshes the call",
         "301",
         Kind::Dialog,
         R"([{"CallID": "13", "CallType": 0, "DlgState": 7}])",
         "1 Idle [13 Idle N/A '']",
         "dnd ? fwd ? cw ? ? '' 0",
         {"update 301"}},
        {"terminated for a call never seen",
         "301",
         Kind::Dialog,
         R"([{"CallID": "14", "CallType": 0, "DlgState": 3}])",
         "1 Idle [13 Idle N/A '']",
         "dnd ? fwd ? cw ? ? '' 0",
         {"update 301"}},
        {"do not disturb and a status",
         "301",
         Kind::Presence,
         R"({"DND": 1, "Status": "Away"})",
         "1 Idle [13 Idle N/A '']",
         "dnd on fwd ? cw ? Away '' 9",
         {"presence 301"}},
        {"the same again changes nothing",
         "301",
         Kind::Presence,
         R"({"DND": 1, "Status": "Away"})",
         "1 Idle [13 Idle N/A '']",
         "dnd on fwd ? cw ? Away '' 9",
         {}},
        {"call waiting off counts every time",
         "301",
         Kind::Presence,
         R"({"CW": 0, "Status": "Away"})",
         "1 Idle [13 Idle N/A '']",
         "dnd on fwd ? cw ? Away '' 4",
         {"presence 301"}},
        {"call waiting off again",
         "301",
         Kind::Presence,
         R"({"CW": 0, "Status": "Away"})",
         "1 Idle [13 Idle N/A '']",
         "dnd on fwd ? cw ? Away '' 4",
         {"presence 301"}},
        {"a status differing in case only",
         "301",
         Kind::Presence,
         R"({"Status": "away"})",
         "1 Idle [13 Idle N/A '']",
         "dnd on fwd ? cw ? away '' 8",
         {"presence 301"}},
        {"a note for the current status in other letters",
         "301",
         Kind::Custom,
         R"(["AWAY", "at lunch"])",
         "1 Idle [13 Idle N/A '']",
         "dnd on fwd ? cw ? away 'at lunch' 8",
         {"refresh 301"}},
        {"the same note again",
         "301",
         Kind::Custom,
         R"(["away", "at lunch"])",
         "1 Idle [13 Idle N/A '']",
         "dnd on fwd ? cw ? away 'at lunch' 8",
         {}},
        {"a note for another status is dropped",
         "301",
         Kind::Custom,
         R"(["Busy", "meeting"])",
         "1 Idle [13 Idle N/A '']",
         "dnd on fwd ? cw ? away 'at lunch' 8",
         {}},
        // An attendant: every call is active; a busy end goes idle.
        {"attendant confirmed, call state 0",
         "302",
         Kind::Dialog,
         R"([{"CallID": "21", "CallType": 0, "DlgState": 4, "CallState": 0}])",
         "1 OffHook [21 OffHook active talk-0 N/A '']",
         "dnd ? fwd ? cw ? ? '' 0",
         {"update 302"}},
        {"attendant busy end",
         "302",
         Kind::Dialog,
         R"([{"CallID": "21", "CallType": 0, "DlgState": 3, "Event": 4}])",
         "0 Idle",
         "dnd ? fwd ? cw ? ? '' 0",
         {"update 302"}},
        // The own phone: the dialer hears of every dialog and presence change.
        {"own phone ringing",
         "200",
         Kind::Dialog,
         R"([{"CallID": "31", "CallType": 0, "DlgState": 1, "CallState": 1}])",
         "1 Ring [31 Ring active N/A '']",
         "dnd ? fwd ? cw ? ? '' 0",
         {"update 200", "dialer dlg 31"}},
        {"own phone busy end",
         "200",
         Kind::Dialog,
         R"([{"CallID": "31", "CallType": 0, "DlgState": 3, "Event": 4}])",
         "0 Busy",
         "dnd ? fwd ? cw ? ? '' 0",
         {"update 200", "dialer dlg 31"}},
        {"own forwarding without a status",
         "200",
         Kind::Presence,
         R"({"FWD": 1})",
         "0 Busy",
         "dnd ? fwd on cw ? Offline '' 10",
         {"presence 200", "dialer line 10 own"}},
        {"own call waiting on",
         "200",
         Kind::Presence,
         R"({"CW": 1, "Status": "Offline"})",
         "0 Busy",
         "dnd ? fwd on cw on Offline '' 4",
         {"presence 200", "dialer line 4 own"}},
        {"own note",
         "200",
         Kind::Custom,
         R"(["offline", "back soon"])",
         "0 Busy",
         "dnd ? fwd on cw on Offline 'back soon' 4",
         {"refresh 200"}},
    };
    // Drops what registration and its answers logged, so the first row sees only its own event.
    TakeLog();
    for (const WatchEventRow& row : rows) {
        SCOPED_TRACE(row.name);
        const json payload = json::parse(row.payload);
        // Each notification lays out its parameters differently: the dialog id then the records,
        // the presence struct then the id, and for a note an id, the extension, the status and the
        // note.
        switch (row.kind) {
            case Kind::Dialog:
                ASSERT_TRUE(exchange_.Notify(
                    "Services.CallProcessingService.dlgarrived",
                    json::array({Id(subs, std::string("3 ") + row.ext), payload})));
                break;
            case Kind::Presence:
                ASSERT_TRUE(exchange_.Notify(
                    "Services.CallProcessingService.prslistarrived",
                    json::array({payload, Id(subs, std::string("9 ") + row.ext)})));
                break;
            case Kind::Custom:
                ASSERT_TRUE(
                    exchange_.Notify("Services.SystemService.updatecustomps",
                                     json::array({"77", row.ext, payload.at(0), payload.at(1)})));
                break;
        }
        // The rows' checks need the event handled; Sync makes sure of that without a fixed wait.
        Sync();
        WatchedPhone* phone = Phone(row.ext);
        ASSERT_NE(phone, nullptr);
        EXPECT_EQ(CallsOf(*phone), row.calls);
        EXPECT_EQ(PresenceOf(*phone), row.presence);
        EXPECT_EQ(TakeLog(), row.views);
    }

    // Events of subscriptions the manager does not hold change nothing.
    ASSERT_TRUE(exchange_.Notify(
        "Services.CallProcessingService.dlgarrived",
        json::array({"424242", Json(R"([{"CallID": "99", "CallType": 0, "DlgState": 1}])")})));
    ASSERT_TRUE(exchange_.Notify("Services.CallProcessingService.prslistarrived",
                                 json::array({Json(R"({"DND": 0})"), "424242"})));
    Sync();
    // Neither the unknown dialog id nor the unknown presence id reached a card.
    EXPECT_TRUE(TakeLog().empty());
    // 301 keeps the one call it had after the last row.
    EXPECT_EQ(Phone("301")->calls.size(), 1u);
}

TEST_F(WatchListLinkTest, MessageWaitingReachesEveryListenerInOrder) {
    ConnectAndRegister(json::array({Ext("200", "Op")}));
    const auto subs = Subscriptions(0);
    ASSERT_TRUE(exchange_.Notify("Services.CallProcessingService.mwilistarrived",
                                 json::array({Id(subs, "10 200"), Json(R"([
        {"Type": 1, "NewMsg": 3, "OldMsg": 7, "NewUrgentMsg": 1, "OldUrgentMsg": 0},
        {"Type": 2, "OldMsg": 2}])")})));
    // first_ is added before second_, so once second_ has the list, first_ must already hold it.
    ASSERT_TRUE(Pump([&] { return second_.lists.size() == 1; }));
    ASSERT_EQ(first_.lists.size(), 1u);
    // The second record carries only Type and OldMsg, yet is expected with the first record's
    // other counts.
    EXPECT_EQ(first_.lists[0], (MwiInfoList{MwiInfo{1, 3, 7, 1, 0}, MwiInfo{2, 3, 2, 1, 0}}));
    EXPECT_EQ(second_.lists[0], first_.lists[0]);
    // Both listeners hear the list once each, in the order they were added.
    EXPECT_EQ(listenerOrder_, (Lines{"first", "second"}));
}

TEST_F(WatchListLinkTest, OwnPresenceAndNoteGoToTheExchange) {
    ConnectAndRegister(json::array({Ext("200", "Op")}));
    WatchedPhone* own = GetOwnPhone();
    ASSERT_NE(own, nullptr);
    // Set locally, so the note request below carries "Away" as the status it belongs to.
    own->status = "Away";
    const int since = exchange_.NextIndex();
    manager_.UpdateOnlineStatus("200", "DND");
    manager_.UpdateCustomOnlineStatus(*own, "in a meeting");
    auto status = exchange_.WaitDocument({{"method", "onlinestatusupdate"}}, since);
    auto note = exchange_.WaitDocument({{"method", "updatecustomps"}}, since);
    ASSERT_TRUE(status.has_value() && note.has_value()) << exchange_.LastError();
    // The status request carries the new status as its last parameter.
    EXPECT_EQ(status->params.back(), "DND");
    // The note request carries its own id first, then the extension, the phone's current status
    // and the note.
    EXPECT_EQ(note->params, json::array({note->id, "200", "Away", "in a meeting"}));
    // The phone's note changes only when the exchange echoes it.
    EXPECT_EQ(own->customNote, "");
}

}  // namespace
