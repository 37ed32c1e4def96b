// A signed-in link against the test exchange: framing, answering the exchange's calls, matching
// answers, time-outs, the end of a link and its causes, and the bounds on what a peer can make
// the client hold.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "CallsTestSupport.h"
#include "platform/ManualClock.h"
#include "protocol/MethodTable.h"
#include "support/TestExchange.h"

namespace link_test {

using namespace calls_test;

namespace {

std::string CloseCallDocument(const std::string& id) {
    return "<?xml version=\"1.0\"?>\r\n<methodCall>\r\n<methodName>" + kCallService +
           "closecall</methodName>\r\n<params>\r\n<param>\r\n<value><string>" + id +
           "</string></value>\r\n</param>\r\n</params>\r\n</methodCall>\r\n\r\n";
}

// What the network thread traces as it begins to end a link.
constexpr char kEnding[] = "OnDisconnected: State";
// What it traces as it asks a quiet exchange whether it is there.
constexpr char kAsking[] = "asking whether it is there";

// How many lines that contain part were traced.
size_t Traced(const TraceRecorder& trace, const char* part) {
    size_t found = 0;
    for (const std::string& line : trace.Lines()) {
        found += line.find(part) != std::string::npos ? 1 : 0;
    }
    return found;
}

// The clock a client under test runs on, which shows when a thread goes to sleep on it: the
// network thread asks WakeAt once a pass, as it goes back to poll, and a caller as it begins a
// timed wait. Between two sleeps of the network thread lies one whole pass, so a test can wait
// for a pass that began after the clock moved, and only then look that nothing came of it,
// however slowly a loaded machine runs the thread.
class SleepWatchingClock final : public Clock {
public:
    explicit SleepWatchingClock(Clock& inner) : inner_(inner) {}

    TimePoint Now() const override { return inner_.Now(); }
    int64_t WallSeconds() const override { return inner_.WallSeconds(); }
    TimePoint WakeAt(TimePoint deadline) const override {
        {
            std::lock_guard lock(mutex_);
            ++sleeps_[std::this_thread::get_id()];
            changed_.notify_all();
        }
        return inner_.WakeAt(deadline);
    }
    Watch OnJump(std::function<void()> listener) override {
        return inner_.OnJump(std::move(listener));
    }

    // Returns once the network thread has made a whole pass that began after this call (false
    // only on a hang, or when the thread went to sleep with no deadline: the link ended). The
    // clock is nudged (moved by nothing, which wakes its sleepers) once for a first sleep after
    // this moment, and once more for the pass that follows it. The calling thread's own waits
    // are not the network thread's.
    bool Settle(ManualClock& clock) {
        const uint64_t base = SleepsOfOthers();
        for (uint64_t n = 1; n <= 2; ++n) {
            clock.Advance(Duration::zero());
            std::unique_lock lock(mutex_);
            if (!changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                   [&] { return SleepsOfOthersLocked() >= base + n; })) {
                return false;
            }
        }
        return true;
    }
    // Whether the given thread has gone to sleep on this clock.
    bool HasSlept(std::thread::id thread) const {
        std::lock_guard lock(mutex_);
        return sleeps_.count(thread) != 0;
    }

private:
    uint64_t SleepsOfOthers() const {
        std::lock_guard lock(mutex_);
        return SleepsOfOthersLocked();
    }
    uint64_t SleepsOfOthersLocked() const {
        uint64_t count = 0;
        for (const auto& [thread, sleeps] : sleeps_) {
            count += thread != std::this_thread::get_id() ? sleeps : 0;
        }
        return count;
    }

    Clock& inner_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::map<std::thread::id, uint64_t> sleeps_;
};

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestExchangeOptions options;
        options.scenario = Json(R"({"users": {"200": "secret"}})");
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
    }

    // A signed-in client on the given clock.
    std::unique_ptr<ExtCCManager> SignedIn(Clock& clock = Clock::Steady()) {
        auto client = std::make_unique<ExtCCManager>(&owner_, clock);
        EXPECT_TRUE(Connect(*client, exchange_.Port()));
        EXPECT_TRUE(exchange_.WaitLink("signed_in").has_value());
        return client;
    }

    // Waits for the exchange to record the answers with these ids, in any order.
    void ExpectAnswered(const std::vector<std::string>& ids, int since) {
        for (const std::string& id : ids) {
            SCOPED_TRACE("answer " + id);
            auto answer = exchange_.WaitDocument({{"kind", "response"}, {"id", id}}, since);
            EXPECT_TRUE(answer.has_value());
        }
    }

    // Waits for the answer to the last call, then expects the answers to all of them, in the
    // order of the calls.
    void ExpectAnsweredInOrder(const std::vector<std::string>& ids, int since) {
        ASSERT_TRUE(exchange_.WaitDocument({{"kind", "response"}, {"id", ids.back()}}, since));
        std::vector<std::string> answered;
        for (const RecordedDocument& answer : exchange_.Documents({{"kind", "response"}}, since)) {
            answered.push_back(answer.id);
        }
        EXPECT_EQ(answered, ids);
    }

    TestExchange exchange_;
    RecordingOwner owner_;
};

TEST_F(LinkTest, DocumentsAreCutAtTheEmptyLineHoweverTheyArrive) {
    auto client = SignedIn();
    struct Row {
        const char* name;
        std::string bytes;
        int chunk;
        std::vector<std::string> ids;
    };
    std::string many;
    std::vector<std::string> manyIds;
    for (int i = 100; i < 140; ++i) {
        many += CloseCallDocument(std::to_string(i));
        manyIds.push_back(std::to_string(i));
    }
    // More than the thread reads in one pass while every read fills its area.
    std::string flood;
    std::vector<std::string> floodIds;
    while (flood.size() < (ExtCCManager::kFullReadsPerPass + 2) * ExtCCManager::kReadSize) {
        const std::string id = std::to_string(1000 + floodIds.size());
        flood += CloseCallDocument(id);
        floodIds.push_back(id);
    }
    const Row rows[] = {
        {"one byte at a time", CloseCallDocument("7"), 1, {"7"}},
        {"split inside the document end", CloseCallDocument("8"), 0, {"80", "8"}},
        {"many documents in one write", many, 0, manyIds},
        {"an empty document does not hold back the one behind it",
         "\r\n\r\n" + CloseCallDocument("9"),
         0,
         {"9"}},
        {"more documents in one write than one pass reads", flood, 0, floodIds},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int since = exchange_.NextIndex();
        SendOptions options;
        options.chunk = row.chunk;
        if (std::string(row.name) == "split inside the document end") {
            // The first write ends between the two line ends of the document end. A whole
            // document leads it: once that one is answered the client has read the write (one
            // small write reaches the reader whole on loopback), so the rest comes in a read of
            // its own.
            const std::string& doc = row.bytes;
            ASSERT_TRUE(exchange_.SendRaw(CloseCallDocument("80") + doc.substr(0, doc.size() - 2)));
            ExpectAnswered({"80"}, since);
            EXPECT_TRUE(exchange_.Documents({{"kind", "response"}, {"id", "8"}}, since).empty());
            ASSERT_TRUE(exchange_.SendRaw(doc.substr(doc.size() - 2)));
        } else {
            ASSERT_TRUE(exchange_.SendRaw(row.bytes, options));
        }
        ExpectAnsweredInOrder(row.ids, since);
    }
}

TEST_F(LinkTest, CallsItCannotReadAreAnsweredWithFaultOne) {
    auto client = SignedIn();
    struct Row {
        const char* name;
        const char* method;
        const char* params;
    };
    const Row rows[] = {
        {"name in no row", "Services.CallProcessingService.nosuchverb", R"(["5"])"},
        {"parameters that do not read", "Services.CallProcessingService.closecall", R"([5])"},
        {"name of another service", "Services.SystemService.closecall", R"(["5"])"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int since = exchange_.NextIndex();
        ASSERT_TRUE(exchange_.Notify(row.method, Json(row.params)));
        auto fault = exchange_.WaitDocument({{"kind", "fault"}}, since);
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->record["fault_code"], 1);
        EXPECT_EQ(fault->record["fault_string"], "Unknown XML RPC method");
    }
    // A document that is no XML at all is dropped and the link goes on.
    const int since = exchange_.NextIndex();
    ASSERT_TRUE(exchange_.SendRaw("this is not a document\r\n\r\n" + CloseCallDocument("11")));
    ExpectAnswered({"11"}, since);
    EXPECT_TRUE(owner_.Events("disconnected").empty());
}

TEST_F(LinkTest, AnswersAreMatchedToTheirRequestsById) {
    ASSERT_TRUE(
        exchange_.Configure(Json(R"({"rules": [{"method": "closecall", "action": "silent"}]})")));
    auto client = SignedIn();
    auto first = RequestWaiter::Create(client->GetClock());
    auto second = RequestWaiter::Create(client->GetClock());
    auto third = RequestWaiter::Create(client->GetClock());
    const int since = exchange_.NextIndex();
    client->Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 1), first));
    client->Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 2), second));
    client->Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 3), third));
    for (const char* id : {"1", "2", "3"}) {
        ASSERT_TRUE(exchange_.WaitDocument({{"method", "closecall"}, {"id", id}}, since));
    }
    // Out of order, with one answer that belongs to nobody.
    ASSERT_TRUE(exchange_.Send(Json(R"([{"response": ["2"]}, {"response": ["999"]},
                                        {"response": ["1"]}])")));
    EXPECT_TRUE(first->Wait(kWaitMs));
    EXPECT_TRUE(second->Wait(kWaitMs));
    EXPECT_TRUE(first->Results().answered);
    EXPECT_TRUE(second->Results().answered);
    EXPECT_FALSE(third->IsReleased());
    EXPECT_TRUE(owner_.Events("failed").empty());
}

TEST_F(LinkTest, AWaitingCallerFindsWhatTheAnswerCarried) {
    struct Row {
        int index;
        const char* values;  // what the exchange answers after the id
        const char* first;
    };
    const Row rows[] = {
        {MethodIndex::GetFiles, R"([["a.wav", 5, "b.wav"]])", "a.wav:b.wav"},
        {MethodIndex::GetFiles, R"([[]])", ""},
        {MethodIndex::FileTransfer, "[true]", "OK"},
        {MethodIndex::FileTransfer, "[false]", "FAILED"},
        {MethodIndex::TransferVoiceMail, "[true]", "OK"},
        {MethodIndex::TransferGlobalSpeedDial, "[false]", "FAILED"},
        {MethodIndex::TransferPrsList, "[true]", "OK"},
        {MethodIndex::GetVoiceMailSize, "[20480]", "20480"},
        {MethodIndex::GetGlobalSpeedDialInfo, "[0]", "0"},
        {MethodIndex::GetPrsListInfo, "[517]", "517"},
        {MethodIndex::GetCallGUID, R"(["6f1c-22ab"])", "6f1c-22ab"},
    };
    auto client = SignedIn();
    uint64_t id = 300;
    for (const Row& row : rows) {
        const std::string verb = GetMethodName(row.index);
        SCOPED_TRACE(verb + " " + row.values);
        nlohmann::json rule;
        rule["method"] = verb;
        rule["action"] = "answer";
        rule["values"] = Json(row.values);
        nlohmann::json scenario;
        scenario["rules"] = nlohmann::json::array({rule});
        ASSERT_TRUE(exchange_.Configure(scenario));
        auto request = MakeRequest(row.index, ++id);
        request->TypedAnswers();
        auto waiter = RequestWaiter::Create(client->GetClock());
        client->Enqueue(QueueEntry(std::move(request), waiter));
        ASSERT_TRUE(waiter->Wait(kWaitMs));
        EXPECT_TRUE(waiter->Results().answered);
        EXPECT_EQ(waiter->Results().first, row.first);
    }
    // A fault stores nothing, and the caller learns at once that it was no answer, whether or
    // not its request had an id: the wait is half the request time-out, so no time-out does it.
    ASSERT_TRUE(exchange_.Configure(Json(R"({"rules": [
        {"method": "incomingimhandling", "action": "fault", "code": 2},
        {"method": "getcallguid", "action": "fault", "code": 2}]})")));
    for (const auto& [index, faultedId] :
         {std::pair{MethodIndex::IncomingIMHandling, 0}, std::pair{MethodIndex::GetCallGUID, 77}}) {
        SCOPED_TRACE(faultedId);
        auto request = MakeRequest(index, faultedId);
        request->TypedAnswers();
        auto waiter = RequestWaiter::Create(client->GetClock());
        client->Enqueue(QueueEntry(std::move(request), waiter));
        ASSERT_TRUE(waiter->Wait(kWaitMs));
        EXPECT_FALSE(waiter->Results().answered);
    }
    EXPECT_TRUE(owner_.Events("failed").empty()) << "a waited request's fault is the caller's";
}

TEST_F(LinkTest, NotificationsAreAnsweredAndReachTheOwner) {
    auto client = SignedIn();
    int since = exchange_.NextIndex();
    ASSERT_TRUE(exchange_.Notify(
        kCallService + "mailarrived",
        Json(R"(["77", {"From": "pbx:201", "Time": {"$dateTime": "20231114T22:13:20"},
                        "Duration": 42, "MailID": 3}])")));
    ASSERT_TRUE(owner_.WaitFor("mail"));
    EXPECT_EQ(owner_.Events("mail")[0].id, 77u);
    EXPECT_EQ(owner_.Events("mail")[0].code, 3);
    ExpectAnswered({"77"}, since);

    // An offered call is handed on but left for the console to answer.
    since = exchange_.NextIndex();
    ASSERT_TRUE(exchange_.Notify(
        kCallService + "process",
        Json(R"([{"Ext": "200", "From": "sip:201@pbx.example.com", "To": "sip:200@pbx.example.com",
                  "Contact": "sip:201@pbx.example.com", "CallGUID": "g-1"}, "88"])")));
    ASSERT_TRUE(owner_.WaitFor("offer"));
    EXPECT_EQ(owner_.Events("offer")[0].id, 88u);
    EXPECT_EQ(owner_.Events("offer")[0].text, "g-1");
    ASSERT_TRUE(exchange_.SendRaw(CloseCallDocument("89")));
    ExpectAnswered({"89"}, since);
    EXPECT_TRUE(exchange_.Documents({{"kind", "response"}, {"id", "88"}}, since).empty());
}

TEST_F(LinkTest, AFaultAnswerReachesTheOwnerAsAFailedRequest) {
    ASSERT_TRUE(exchange_.Configure(Json(R"({"rules": [
        {"method": "incomingimhandling", "action": "fault", "code": 3, "text": "not now"},
        {"method": "closecall", "action": "fault", "code": 4, "text": "no such call"}]})")));
    auto client = SignedIn();
    struct Row {
        const char* name;
        int index;
        uint64_t id;
        int code;
        const char* text;
    };
    // The fault carries no id; the request it answers gives the failure its id.
    const Row rows[] = {
        {"request without an id", MethodIndex::IncomingIMHandling, 0, 3, "not now"},
        {"request with an id", MethodIndex::CloseCall, 42, 4, "no such call"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        client->Enqueue(QueueEntry(MakeRequest(row.index, row.id)));
        ASSERT_TRUE(owner_.WaitFor("failed", i + 1));
        const OwnerEvent failed = owner_.Events("failed")[i];
        EXPECT_EQ(failed.id, row.id);
        EXPECT_EQ(failed.code, row.code);
        EXPECT_EQ(failed.text, row.text);
    }
}

TEST_F(LinkTest, AnUnansweredRequestFailsAfterTheRequestTimeout) {
    ASSERT_TRUE(
        exchange_.Configure(Json(R"({"rules": [{"method": "closecall", "action": "silent"}]})")));
    ManualClock clock;
    SleepWatchingClock watched(clock);
    auto client = SignedIn(watched);
    auto waiter = RequestWaiter::Create(clock);
    const int since = exchange_.NextIndex();
    client->Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 42), waiter));
    ASSERT_TRUE(exchange_.WaitDocument({{"method", "closecall"}, {"id", "42"}}, since));

    clock.Advance(std::chrono::seconds(19));
    ASSERT_TRUE(watched.Settle(clock));
    EXPECT_TRUE(owner_.Events("failed").empty()) << "failed before its time";
    clock.Advance(std::chrono::seconds(1));
    ASSERT_TRUE(owner_.WaitFor("failed"));
    const OwnerEvent failed = owner_.Events("failed")[0];
    EXPECT_EQ(failed.id, 42u);
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.text, "Request timeout");
    EXPECT_TRUE(WaitReleased(*waiter));
    EXPECT_FALSE(waiter->Results().answered);

    // A late answer finds nothing to match and changes nothing.
    ASSERT_TRUE(exchange_.Send(Json(R"([{"response": ["42"]}])")));
    const int after = exchange_.NextIndex();
    ASSERT_TRUE(exchange_.SendRaw(CloseCallDocument("43")));
    ExpectAnswered({"43"}, after);
    EXPECT_EQ(owner_.Events("failed").size(), 1u);
    EXPECT_EQ(client->GetLinkState(), LinkState::Ready);
}

TEST_F(LinkTest, TheEndOfALinkReportsItsCause) {
    struct Row {
        const char* name;
        bool reset;
    };
    const Row rows[] = {{"closed", false}, {"reset", true}};
    int link = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ++link;
        RecordingOwner owner;
        ASSERT_TRUE(exchange_.Configure(
            Json(R"({"rules": [{"method": "closecall", "action": "silent"}]})")));
        ExtCCManager client(&owner);
        ASSERT_TRUE(Connect(client, exchange_.Port()));
        const int since = exchange_.NextIndex();
        client.Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 77)));
        ASSERT_TRUE(exchange_.WaitDocument({{"method", "closecall"}, {"id", "77"}}, since));
        ASSERT_TRUE(exchange_.CloseLink(link, row.reset));
        ASSERT_TRUE(owner.WaitFor("disconnected"));
        EXPECT_EQ(owner.Events("disconnected")[0].code, 3);
        ASSERT_EQ(owner.Events("failed").size(), 1u) << "pending requests fail when the link ends";
        EXPECT_EQ(owner.Events("failed")[0].id, 77u);
        EXPECT_EQ(owner.Events("failed")[0].code, 3);
        EXPECT_EQ(owner.Events("failed")[0].text, "Connection closed remotely");
        EXPECT_TRUE(WaitUntil([&] { return client.GetLinkState() == LinkState::Idle; }));
    }
}

// The largest document a real exchange sends is its extension list; 20,000 extensions come to
// about 8.8 MB.
TEST_F(LinkTest, ALargeExtensionListIsReadWhole) {
    auto client = SignedIn();
    nlohmann::json entries = nlohmann::json::array();
    for (int i = 0; i < 20000; ++i) {
        const std::string ext = std::to_string(10000 + i);
        entries.push_back({{"Ext", ext},
                           {"Display", "Extension " + ext + " Lastname-Firstname"},
                           {"SipAddress", ext + "@pbx.example.com"},
                           {"Type", 1},
                           {"Line", 0}});
    }
    ASSERT_TRUE(
        exchange_.Notify(kCallService + "extlistarrived", nlohmann::json::array({"77", entries})));
    ASSERT_TRUE(owner_.WaitFor("extlist", 1, 30000));
    const OwnerEvent list = owner_.Events("extlist")[0];
    EXPECT_EQ(list.id, 77u);
    EXPECT_EQ(list.code, 20000);
    EXPECT_EQ(list.text, "29999");
    EXPECT_TRUE(owner_.Events("disconnected").empty());
    EXPECT_EQ(client->GetLinkState(), LinkState::Ready);
}

// A document over the bound, with or without its end yet, is dropped as it comes, and the
// documents behind it are read as usual on the same link.
TEST_F(LinkTest, ADocumentOverTheBoundIsSkippedAndTheLinkGoesOn) {
    constexpr size_t kBound = ExtCCManager::kMaxDocumentSize;
    auto client = std::make_unique<ExtCCManager>(&owner_);
    ASSERT_TRUE(Connect(*client, exchange_.Port()));
    struct Row {
        const char* name;
        size_t size;
        int chunk;  // the exchange's writes
    };
    const Row rows[] = {
        {"a megabyte over the bound in one write", kBound + (1u << 20), 0},
        {"just over the bound, in pieces", kBound + 1, 256 * 1024},
    };
    uint64_t id = 900;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        nlohmann::json filler;
        filler["filler"] = row.size;
        filler["byte"] = "A";
        const std::string notification =
            "<?xml version=\"1.0\"?>\r\n<methodCall>\r\n<methodName>" + kCallService +
            "callstatechanged</methodName>\r\n<params>\r\n<param><value><string>" +
            std::to_string(++id) +
            "</string></value></param>\r\n<param><value><int>1</int></value></param>\r\n"
            "<param><value><int>0</int></value></param>\r\n</params>\r\n</methodCall>\r\n\r\n";
        SendOptions options;
        options.chunk = row.chunk;
        ASSERT_TRUE(exchange_.Send(
            nlohmann::json::array({filler, {{"raw", "\r\n\r\n" + notification}}}), options));
        ASSERT_TRUE(WaitUntil([&] {
            for (const OwnerEvent& event : owner_.Events("state")) {
                if (event.id == id) {
                    return true;
                }
            }
            return false;
        }));
    }
    EXPECT_TRUE(owner_.Events("disconnected").empty());
    EXPECT_EQ(client->GetLinkState(), LinkState::Ready);
}

TEST_F(LinkTest, ADocumentTheSocketCannotTakeAtOnceIsWrittenWhole) {
    auto client = SignedIn();
    ASSERT_TRUE(exchange_.Stall(1));
    // Far more than the socket buffers hold while the exchange does not read.
    const std::string big(3 * 1024 * 1024, 'x');
    auto request = MakeRequest(MethodIndex::CloseCall, 5);
    request->Add(big);
    const int since = exchange_.NextIndex();
    client->Enqueue(QueueEntry(std::move(request)));
    client->Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 6)));
    // The client's writes pile up at the stalled exchange before it reads again.
    ASSERT_TRUE(exchange_.WaitUnread(1, 1));
    ASSERT_TRUE(exchange_.Resume(1));
    auto first = exchange_.WaitDocument({{"method", "closecall"}, {"id", "5"}}, since);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->params[1], big);
    EXPECT_TRUE(exchange_.WaitDocument({{"method", "closecall"}, {"id", "6"}}, since));
    EXPECT_TRUE(owner_.Events("disconnected").empty());
}

TEST_F(LinkTest, AMessageThatCannotBeWrittenIsDropped) {
    // On a clock that never moves only the client can release the caller.
    ManualClock clock;
    auto client = SignedIn(clock);
    const int since = exchange_.NextIndex();
    auto broken = MakeRequest(MethodIndex::CloseCall, 1);
    broken->Unwritable();
    auto waiter = RequestWaiter::Create(clock);
    client->Enqueue(QueueEntry(std::move(broken), waiter));
    client->Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 2)));
    ASSERT_TRUE(exchange_.WaitDocument({{"method", "closecall"}, {"id", "2"}}, since));
    EXPECT_TRUE(exchange_.Documents({{"method", "closecall"}, {"id", "1"}}, since).empty());
    EXPECT_TRUE(WaitReleased(*waiter)) << "the caller of a dropped message still waits";
    EXPECT_FALSE(waiter->Results().answered);
}

TEST_F(LinkTest, OnlyASignedInLinkForwardsEvents) {
    struct Row {
        const char* name;
        std::function<void(ExtCCManager&)> deliver;
        const char* what;
        bool beforeSignIn;
    };
    const PartyInfo party;
    const Row rows[] = {
        {"call state", [](ExtCCManager& c) { c.OnCallStateChanged(5, 2, 0); }, "state", false},
        {"message played", [](ExtCCManager& c) { c.OnMessagePlayed(5); }, "played", false},
        {"im response", [](ExtCCManager& c) { c.OnResponseIM(5, 1, 5); }, "responseim", false},
        {"fault", [](ExtCCManager& c) { c.OnFault(5, 2, "no"); }, "failed", false},
        {"parked", [](ExtCCManager& c) { c.OnCallParked(5, "701", true); }, "parked", true},
        {"split", [&](ExtCCManager& c) { c.OnCallIsSplit(5, 8, party, 9, party); }, "split", false},
    };
    auto ready = SignedIn();
    ExtCCManager idle(&owner_);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t before = owner_.Events(row.what).size();
        row.deliver(idle);
        EXPECT_EQ(owner_.Events(row.what).size(), before + (row.beforeSignIn ? 1 : 0));
        row.deliver(*ready);
        EXPECT_EQ(owner_.Events(row.what).size(), before + (row.beforeSignIn ? 2 : 1));
    }
    // A split with a missing or repeated leg hands over no legs.
    const PartyInfo p;
    ready->OnCallIsSplit(6, 0, p, 9, p);
    ready->OnCallIsSplit(7, 9, p, 9, p);
    const auto splits = owner_.Events("split");
    ASSERT_GE(splits.size(), 3u);
    EXPECT_EQ(splits[splits.size() - 3].text, "8/9");
    EXPECT_EQ(splits[splits.size() - 2].text, "0/0");
    EXPECT_EQ(splits[splits.size() - 1].text, "0/0");
}

// Callers that ask together for the end of one link are all released once it has ended: on a
// clock that never moves, none of them may be left to wait out the disconnect wait.
TEST_F(LinkTest, EveryCallerWaitingForTheEndOfALinkIsReleasedWhenItEnds) {
    ManualClock clock;
    RecordingOwner owner;
    ExtCCManager client(&owner, clock);
    ASSERT_TRUE(Connect(client, exchange_.Port()));
    TraceRecorder trace;
    trace.HoldAt(kEnding);
    auto first = std::async(std::launch::async, [&] { return client.Disconnect(); });
    auto second = std::async(std::launch::async, [&] { return client.Disconnect(); });
    // Both wait before the network thread has ended the link.
    ASSERT_TRUE(trace.WaitFor("Disconnect: waiting", 2));
    trace.Release();
    const auto bound = std::chrono::milliseconds(kWaitMs);
    const bool firstBack = first.wait_for(bound) == std::future_status::ready;
    const bool secondBack = second.wait_for(bound) == std::future_status::ready;
    EXPECT_TRUE(firstBack && secondBack) << "a caller still waits for a link that has ended";
    // Whoever still waits is let go, so that the test can end.
    clock.Advance(std::chrono::milliseconds(ExtCCManager::kDisconnectWaitMs));
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    EXPECT_EQ(owner.Events("disconnected").size(), 1u);
}

// Whoever learns of the end of a link may connect again at once, as an operator's click on the
// connection button does: the link is Idle by then, and the next sign-in goes through, whether
// the exchange or the console ended the last link.
TEST_F(LinkTest, TheOwnerLearnsOfTheEndOnceTheNextLinkCanBeMade) {
    class StateAtTheEnd : public RecordingOwner {
    public:
        void OnDisconnected(int32_t cause) override {
            stateWhenTold = client->GetLinkState();
            RecordingOwner::OnDisconnected(cause);
        }
        ExtCCManager* client = nullptr;
        std::atomic<LinkState> stateWhenTold{LinkState::Ready};
    };
    struct Row {
        const char* name;
        bool byTheExchange;
    };
    const Row rows[] = {{"the exchange closes the link", true}, {"the console signs out", false}};
    int links = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StateAtTheEnd owner;
        ExtCCManager client(&owner);
        owner.client = &client;
        ASSERT_TRUE(Connect(client, exchange_.Port()));
        ASSERT_TRUE(exchange_.WaitLink("signed_in", ++links).has_value());
        if (row.byTheExchange) {
            ASSERT_TRUE(exchange_.CloseLink(links));
        } else {
            ASSERT_TRUE(client.Disconnect());
        }
        ASSERT_TRUE(owner.WaitFor("disconnected"));
        EXPECT_EQ(owner.stateWhenTold.load(), LinkState::Idle)
            << "the owner was told of the end while the link was still ending";
        // Connecting again the moment the end is known signs in.
        EXPECT_TRUE(Connect(client, exchange_.Port()));
        ASSERT_TRUE(exchange_.WaitLink("signed_in", ++links).has_value());
        EXPECT_TRUE(client.Disconnect());
    }
}

// A caller of Disconnect may let go of the client and its owner as soon as it returns (a
// sign-in's worker holds the last share of its call control): it returns only once the owner
// has been told of the end.
TEST_F(LinkTest, DisconnectReturnsOnlyOnceTheOwnerKnowsOfTheEnd) {
    class HeldWhenTold : public RecordingOwner {
    public:
        void OnDisconnected(int32_t cause) override {
            {
                std::unique_lock lock(mutex_);
                held_ = true;
                changed_.notify_all();
                changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [this] { return go_; });
            }
            RecordingOwner::OnDisconnected(cause);
        }
        bool WaitHeld() {
            std::unique_lock lock(mutex_);
            return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                     [this] { return held_; });
        }
        void Release() {
            std::lock_guard lock(mutex_);
            go_ = true;
            changed_.notify_all();
        }

    private:
        std::mutex mutex_;
        std::condition_variable changed_;
        bool held_ = false;
        bool go_ = false;
    };
    HeldWhenTold owner;
    SleepWatchingClock watched(Clock::Steady());
    ExtCCManager client(&owner, watched);
    ASSERT_TRUE(Connect(client, exchange_.Port()));
    std::promise<std::thread::id> caller;
    std::future<std::thread::id> callerId = caller.get_future();
    auto disconnect = std::async(std::launch::async, [&] {
        caller.set_value(std::this_thread::get_id());
        return client.Disconnect();
    });
    ASSERT_TRUE(owner.WaitHeld());
    const std::thread::id disconnecting = callerId.get();
    // Whatever returns while the owner is still being told returns too early. Disconnect has
    // begun to wait for the end once it sleeps on the clock; one that does not wait returns
    // meanwhile. A correct one is still there a quarter of a second later.
    ASSERT_TRUE(WaitUntil([&] {
        return watched.HasSlept(disconnecting) ||
               disconnect.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    EXPECT_EQ(disconnect.wait_for(std::chrono::milliseconds(250)), std::future_status::timeout)
        << "Disconnect returned before the owner was told of the end";
    owner.Release();
    EXPECT_TRUE(disconnect.get());
    EXPECT_EQ(owner.Events("disconnected").size(), 1u);
}

// A caller may queue its request just as the link ends (the link was up when it looked) or
// after; the waiter is released either way, on a clock that never moves, and nothing of it
// reaches the next link.
TEST_F(LinkTest, ARequestQueuedAsTheLinkEndsOrAfterIsReleased) {
    struct Row {
        const char* name;
        bool whileEnding;
    };
    const Row rows[] = {{"while the link is ending", true}, {"once the link has ended", false}};
    // The exchange numbers its links from 1 in the order they come.
    int links = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ManualClock clock;
        RecordingOwner owner;
        ExtCCManager client(&owner, clock);
        ASSERT_TRUE(Connect(client, exchange_.Port()));
        ASSERT_TRUE(exchange_.WaitLink("signed_in", ++links).has_value());
        TraceRecorder trace;
        trace.HoldAt(kEnding);
        ASSERT_TRUE(exchange_.CloseLink(links));
        // The network thread has failed what was pending and is ending the link.
        ASSERT_TRUE(trace.WaitHeld());
        auto waiter = RequestWaiter::Create(clock);
        if (row.whileEnding) {
            client.Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 70), waiter));
            trace.Release();
        } else {
            trace.Release();
            ASSERT_TRUE(WaitUntil([&] { return client.GetLinkState() == LinkState::Idle; }));
            client.Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 70), waiter));
        }
        EXPECT_TRUE(WaitReleased(*waiter)) << "a caller waits for ever on a link that has ended";
        EXPECT_FALSE(waiter->Results().answered);
        const int since = exchange_.NextIndex();
        ASSERT_TRUE(Connect(client, exchange_.Port()));
        ASSERT_TRUE(exchange_.WaitLink("signed_in", ++links).has_value());
        EXPECT_TRUE(exchange_.Documents({{"method", "closecall"}}, since).empty());
        EXPECT_TRUE(client.Disconnect());
    }
}

// An exchange that stops answering: the first unanswered request fails after the request
// time-out, the client then asks the exchange whether it is still there ("getsysteminfo"), and
// when nothing at all has come by the end of a second request time-out the link is ended as lost
// (cause 3, what follows a sign-in) and every request still pending fails. An exchange that says
// anything meanwhile keeps its link.
TEST_F(LinkTest, AnExchangeThatFallsSilentIsLostWithinTwoRequestTimeouts) {
    constexpr int kTimeout = 20;
    enum class Silence { AnswersNothing, ReadsNothing, AnswersTheQuestion, SpeaksMeanwhile };
    struct Row {
        const char* name;
        Silence silence;
        bool lost;
    };
    const Row rows[] = {
        {"answers nothing after the sign-in", Silence::AnswersNothing, true},
        {"reads nothing after the sign-in", Silence::ReadsNothing, true},
        {"answers only the question whether it is there", Silence::AnswersTheQuestion, false},
        {"sends a call of its own within the time-out", Silence::SpeaksMeanwhile, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ManualClock clock;
        SleepWatchingClock watched(clock);
        RecordingOwner owner;
        ExtCCManager client(&owner, watched);
        const int signedIn = exchange_.NextIndex();
        ASSERT_TRUE(Connect(client, exchange_.Port(), kTimeout));
        const auto signIn = exchange_.WaitDocument({{"method", "sauthenticate"}}, signedIn);
        ASSERT_TRUE(signIn.has_value());
        const int link = signIn->link;
        nlohmann::json silent = {{"action", "silent"}, {"link", link}};
        if (row.silence == Silence::AnswersTheQuestion) {
            silent["method"] = "closecall";
        }
        if (row.silence == Silence::ReadsNothing) {
            ASSERT_TRUE(exchange_.Stall(link));
        } else {
            ASSERT_TRUE(exchange_.Configure({{"rules", nlohmann::json::array({silent})}}));
        }
        const int since = exchange_.NextIndex();
        client.Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 42)));
        // Written before the clock moves, so that its time runs from 0.
        if (row.silence == Silence::ReadsNothing) {
            ASSERT_TRUE(exchange_.WaitUnread(1, link));
        } else {
            ASSERT_TRUE(exchange_.WaitDocument({{"method", "closecall"}, {"id", "42"}}, since));
        }
        if (row.silence == Silence::SpeaksMeanwhile) {
            clock.Advance(std::chrono::seconds(kTimeout / 2));
            const int before = exchange_.NextIndex();
            SendOptions onLink;
            onLink.link = link;
            ASSERT_TRUE(exchange_.SendRaw(CloseCallDocument("77"), onLink));
            ExpectAnswered({"77"}, before);
            clock.Advance(std::chrono::seconds(kTimeout - kTimeout / 2));
        } else {
            clock.Advance(std::chrono::seconds(kTimeout));
        }
        ASSERT_TRUE(owner.WaitFor("failed"));
        EXPECT_EQ(owner.Events("failed")[0].id, 42u);
        EXPECT_EQ(owner.Events("failed")[0].text, "Request timeout");
        if (row.silence == Silence::AnswersNothing || row.silence == Silence::AnswersTheQuestion) {
            const auto asked = exchange_.WaitDocument({{"method", "getsysteminfo"}}, since);
            ASSERT_TRUE(asked.has_value())
                << "the client never asked whether the exchange is there";
            EXPECT_EQ(asked->link, link);
        }
        if (row.silence == Silence::AnswersTheQuestion) {
            // The answer has been read once a call sent behind it is answered.
            const int before = exchange_.NextIndex();
            SendOptions onLink;
            onLink.link = link;
            ASSERT_TRUE(exchange_.SendRaw(CloseCallDocument("78"), onLink));
            ExpectAnswered({"78"}, before);
        }
        clock.Advance(std::chrono::seconds(kTimeout - 1));
        ASSERT_TRUE(watched.Settle(clock));
        EXPECT_TRUE(owner.Events("disconnected").empty()) << "ended before its time";
        clock.Advance(std::chrono::seconds(1));
        if (row.lost) {
            ASSERT_TRUE(owner.WaitFor("disconnected"));
            EXPECT_EQ(owner.Events("disconnected")[0].code, 3);
            EXPECT_TRUE(WaitUntil([&] { return client.GetLinkState() == LinkState::Idle; }));
            EXPECT_TRUE(exchange_.WaitLink("closed", link).has_value());
            // Only the console's own request was told as failed; the question is the client's.
            EXPECT_EQ(owner.Events("failed").size(), 1u);
        } else {
            // Still signed in: a request written now goes out.
            const int before = exchange_.NextIndex();
            client.Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 43)));
            ASSERT_TRUE(exchange_.WaitDocument({{"method", "closecall"}, {"id", "43"}}, before));
            ASSERT_TRUE(watched.Settle(clock));
            EXPECT_TRUE(owner.Events("disconnected").empty());
            EXPECT_EQ(client.GetLinkState(), LinkState::Ready);
        }
        ASSERT_TRUE(exchange_.Configure({{"rules", nlohmann::json::array()}}));
    }
}

// A signed-in link on which the operator does nothing and the exchange says nothing: after a
// minute of quiet the client asks whether the exchange is there, once. An exchange that answers
// keeps its link, and is asked again only after another minute of quiet; one that answers
// nothing, or reads nothing (its packets dropped), is lost when the question's time is up: the
// request time-out, at most 40 s, so a silence is told within two minutes whatever the time-out.
TEST_F(LinkTest, AQuietLinkIsAskedWhetherTheExchangeIsThere) {
    enum class Exchange { Answers, AnswersNothing, ReadsNothing };
    struct Row {
        const char* name;
        Exchange exchange;
        int requestTimeout;
        int answerWithin;
    };
    const Row rows[] = {
        {"answers", Exchange::Answers, 20, 20},
        {"answers nothing", Exchange::AnswersNothing, 20, 20},
        {"reads nothing", Exchange::ReadsNothing, 20, 20},
        {"answers nothing, long request time-out", Exchange::AnswersNothing, 300, 40},
    };
    constexpr int kQuiet = ExtCCManager::kQuietQuestionSeconds;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ManualClock clock;
        SleepWatchingClock watched(clock);
        RecordingOwner owner;
        ExtCCManager client(&owner, watched);
        const int signedIn = exchange_.NextIndex();
        ASSERT_TRUE(Connect(client, exchange_.Port(), row.requestTimeout));
        const auto signIn = exchange_.WaitDocument({{"method", "sauthenticate"}}, signedIn);
        ASSERT_TRUE(signIn.has_value());
        const int link = signIn->link;
        if (row.exchange == Exchange::ReadsNothing) {
            ASSERT_TRUE(exchange_.Stall(link));
        } else if (row.exchange == Exchange::AnswersNothing) {
            ASSERT_TRUE(exchange_.Configure(
                {{"rules", nlohmann::json::array({{{"action", "silent"}, {"link", link}}})}}));
        }
        const int since = exchange_.NextIndex();
        TraceRecorder trace;
        clock.Advance(std::chrono::seconds(kQuiet - 1));
        ASSERT_TRUE(watched.Settle(clock));
        EXPECT_EQ(Traced(trace, kAsking), 0u) << "asked before the link was quiet for a minute";
        clock.Advance(std::chrono::seconds(1));
        if (row.exchange == Exchange::ReadsNothing) {
            ASSERT_TRUE(exchange_.WaitUnread(1, link)) << "the client never asked";
        } else {
            const auto asked = exchange_.WaitDocument({{"method", "getsysteminfo"}}, since);
            ASSERT_TRUE(asked.has_value()) << "the client never asked";
            EXPECT_EQ(asked->link, link);
        }
        if (row.exchange == Exchange::Answers) {
            // The answer has been read once a call sent behind it is answered.
            const int before = exchange_.NextIndex();
            SendOptions onLink;
            onLink.link = link;
            ASSERT_TRUE(exchange_.SendRaw(CloseCallDocument("79"), onLink));
            ExpectAnswered({"79"}, before);
            const int asked = exchange_.NextIndex();
            clock.Advance(std::chrono::seconds(kQuiet - 1));
            ASSERT_TRUE(watched.Settle(clock));
            EXPECT_TRUE(owner.Events("disconnected").empty()) << "an answered link was lost";
            EXPECT_EQ(Traced(trace, kAsking), 1u) << "asked again before another minute of quiet";
            EXPECT_TRUE(exchange_.Documents({{"method", "getsysteminfo"}}, asked).empty());
            clock.Advance(std::chrono::seconds(1));
            EXPECT_TRUE(exchange_.WaitDocument({{"method", "getsysteminfo"}}, asked).has_value());
            EXPECT_EQ(client.GetLinkState(), LinkState::Ready);
            EXPECT_TRUE(owner.Events("failed").empty());
        } else {
            clock.Advance(std::chrono::seconds(row.answerWithin - 1));
            ASSERT_TRUE(watched.Settle(clock));
            EXPECT_TRUE(owner.Events("disconnected").empty()) << "ended before its time";
            clock.Advance(std::chrono::seconds(1));
            ASSERT_TRUE(owner.WaitFor("disconnected")) << "a silent exchange kept its link";
            EXPECT_EQ(owner.Events("disconnected")[0].code, 3);
            EXPECT_TRUE(exchange_.WaitLink("closed", link).has_value());
            // The question is the client's own: nobody is told it failed.
            EXPECT_TRUE(owner.Events("failed").empty());
        }
        client.Disconnect();
        ASSERT_TRUE(exchange_.Configure({{"rules", nlohmann::json::array()}}));
    }
}

}  // namespace

}  // namespace link_test
