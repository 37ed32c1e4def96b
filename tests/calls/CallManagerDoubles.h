/*
 * Recording doubles for the call manager's tests. Each one implements a service interface of the
 * manager and, instead of acting, appends what it was asked to do to public fields that the tests
 * read directly. The shell owns the dialer and card-view doubles and hands them out by reference,
 * so tests read shell.dialer to see what the manager showed. The request double turns each call
 * request into one text line, hands out call ids and can fail chosen verbs, and the event-request
 * double does the same for subscriptions. EndCommands and the state-owner double cover the
 * manager's command threads and its shared state.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "calls/CCallManager.h"
#include "calls/CallManagerListener.h"
#include "calls/CallManagerState.h"
#include "calls/CallRecord.h"
#include "calls/CallRequests.h"
#include "calls/CardViewServices.h"
#include "calls/DialerServices.h"
#include "calls/EventRequests.h"
#include "calls/ShellServices.h"
#include "platform/ManualClock.h"
#include "watch/WatchedPhone.h"

// Recording doubles of the panes and the shell for the call manager's tests.

// For a fixture's tear-down: the manager's destructor joins its command threads, and a command
// that waits on a manual clock nobody moves would hang it. Waits for the commands with a real
// bound only a fault reaches; then reports the fault and moves the clock on until they end.
inline void EndCommands(CCallManager& manager, ManualClock& clock) {
    constexpr uint32_t kCommandsEndMs = 30000;
    // The first wait is 30 s of real time.
    if (manager.WaitForCommands(kCommandsEndMs)) {
        return;
    }
    ADD_FAILURE() << "a command of the call manager still waits after " << kCommandsEndMs / 1000
                  << " s; moving the clock on to end it";
    // Each 10 ms wait that fails moves the manual clock on by one second; the loop keeps going
    // until the commands end, with no cap on the number of rounds.
    while (!manager.WaitForCommands(10)) {
        clock.Advance(std::chrono::seconds(1));
    }
}

class RecordingDialer : public DialerServices {
public:
    const std::string& GetStatusText() const override { return status; }
    // Only changes are recorded, so "Calling...", "Calling...", "Ringing..." leaves two entries in
    // statusTexts.
    void SetStatusText(const std::string& text) override {
        if (text != status) {
            status = text;
            statusTexts.push_back(text);
        }
    }
    void SetStatusTextColor(uint32_t, uint32_t, uint32_t) override {}
    int32_t GetActiveGuiID() const override { return activeGuiId; }
    void SetActiveGuiID(int32_t guiId) override { activeGuiId = guiId; }
    void UpdateConnectionState(int32_t state) override { connectionStates.push_back(state); }
    // Writes the record's final text into its row through Row, so a record whose guiId is out of
    // range lands in row 0.
    void FinalizeCall(CallRecord& record) override {
        finalized.push_back(record.statusText);
        rowStatus[Row(record.guiId)] = record.statusText;
    }
    // Counts the calls so a test can assert that the controls were enabled exactly once.
    void EnableCallControls() override { ++callControlsReset; }
    void SetCallControlsState(CallRecord&, int flag) override { controlStates.push_back(flag); }
    void DrawGuiCall(int32_t) override {}
    void UpdateGuiCall(int32_t, const std::string&, const std::string&) override {}
    void SetBargeinCall(int32_t) override {}
    void RebindGuiCall(CallRecord& record) override { rebound.push_back(record.callId); }
    // Unlike FinalizeCall, this drops out-of-range ids entirely; an accepted text also becomes the
    // dialer's status text.
    void SetGuiCallStatus(int32_t guiId, const std::string& text) override {
        if (guiId >= 0 && guiId < 7) {
            rowStatus[guiId] = text;
            SetStatusText(text);
        }
    }
    // Only the success flag is kept, in order of arrival.
    void OnCallHoldResult(CallRecord& record, int success) override {
        holdResults.push_back(success);
        (void)record;
    }
    void UpdateLineStatus(int, bool) override {}
    void OnDlgEvent(const DialogInfo&) override {}
    void OnCallTableEmptied() override {}

    // Maps ids outside 0 to 6 to row 0; for example, 9 and -1 both give row 0.
    static int Row(int32_t guiId) { return guiId >= 0 && guiId < 7 ? guiId : 0; }

    std::string status;
    std::vector<std::string> statusTexts;
    std::vector<std::string> finalized;
    std::string rowStatus[7];
    std::vector<int32_t> connectionStates;
    std::vector<int> controlStates;
    std::vector<int> holdResults;
    std::vector<uint64_t> rebound;
    int callControlsReset = 0;
    int32_t activeGuiId = 0;
};

class RecordingCardView : public CardViewServices {
public:
    // Every card gets id 1, whatever the phone.
    int AddCard(WatchedPhone&) override { return 1; }
    void RemoveCard(WatchedPhone&) override {}
    void RemoveAllCards() override {}
    bool HasCard(const WatchedPhone&) const override { return withCards; }
    void SyncCards() override {}
    void ModifyCard(WatchedPhone&) override {}
    void UpdateCallState(WatchedPhone& phone) override {
        // Stores the phone's call count at the moment of the update, not a reference to its calls.
        callStates.push_back({phone.number, phone.calls.size()});
    }
    void RenderCard(WatchedPhone& phone) override { rendered.push_back(phone.number); }
    void SetPresence(WatchedPhone&) override {}
    void RefreshCard(WatchedPhone&) override {}

    // Every phone has a card (else none has).
    bool withCards = false;
    // The phones whose cards were laid out anew, in order.
    std::vector<std::string> rendered;
    // Each call state a card was asked to show: the phone's number and its calls then.
    std::vector<std::pair<std::string, size_t>> callStates;
};

class RecordingShell : public ShellServices {
public:
    struct Balloon {
        std::string text;
        int icon;
    };

    // Returns the members by reference, so what the manager does through Dialer() shows in the
    // dialer field.
    DialerServices& Dialer() override { return dialer; }
    CardViewServices& CardView() override { return cards; }
    bool IsClosing() const override { return closing; }
    void StartReconnectTimer(uint32_t ms) override { reconnectTimers.push_back(ms); }
    // The balloon timer is never wanted, so StartBalloonTimer is expected to do nothing here.
    bool WantsBalloonTimer() const override { return false; }
    void StartBalloonTimer(uint32_t) override {}
    void UpdateThumbBar(bool connected) override { thumbBar.push_back(connected); }
    bool HasTaskbar() const override { return true; }
    bool IsDisconnectedOverlayShown() const override { return overlay; }
    void ShowDisconnectedOverlay(const std::string&) override { overlay = true; }
    void RemoveDisconnectedOverlay() override { overlay = false; }
    // Only balloons whose title equals that literal are recorded; all others are dropped.
    void ShowBalloonTip(const std::string& text, const std::string& title, int icon, int) override {
        if (title == "Halyx") {
            balloons.push_back({text, icon});
        }
    }
    void ClearHistory(int kind) override { historyCleared.push_back(kind); }
    void ReloadMessengerHistory() override { ++messengerReloads; }

    RecordingDialer dialer;
    RecordingCardView cards;
    bool closing = false;
    bool overlay = false;
    std::vector<uint32_t> reconnectTimers;
    std::vector<bool> thumbBar;
    std::vector<Balloon> balloons;
    std::vector<int> historyCleared;
    int messengerReloads = 0;
};

class RecordingListener : public CallManagerListener {
public:
    void OnCallTrying(CallRecord& r) override { Note("Trying", r); }
    void OnCallRinging(CallRecord& r) override { Note("Ringing", r); }
    void OnCallConfirmed(CallRecord& r) override { Note("Confirmed", r); }
    void OnCallClosed(CallRecord& r) override { Note("Closed", r); }
    void OnCallJoined(CallRecord& r) override { Note("Joined", r); }
    void OnCallUnjoined(CallRecord& r) override { Note("Unjoined", r); }
    void OnDisconnected(int32_t cause) override { causes.push_back(cause); }

    void Note(const char* what, CallRecord& r) {
        // Gives lines such as "Trying 1001", which the tests search for leg ids.
        events.push_back(std::string(what) + " " + std::to_string(r.callId));
    }

    std::vector<std::string> events;
    std::vector<int32_t> causes;
};

// Records every call request as a line of text, hands out call ids from 1001 up and fails the
// requests named in `refuse` (by verb).
class RecordingRequests : public CallRequests {
public:
    bool CreateCall(uint64_t& callId, const std::string& originator, const std::string& destination,
                    const std::string& display, const std::string& second,
                    int serviceType) override {
        // A refused createcall leaves callId at 0, logs nothing and uses up no id.
        if (Refused("createcall")) {
            callId = 0;
            return false;
        }
        callId = nextId++;
        // For example: "createcall 1002 system tel:300 Operator [201] 0".
        Log("createcall " + std::to_string(callId) + " " + originator + " " + destination + " " +
            display + " [" + second + "] " + std::to_string(serviceType));
        return true;
    }
    bool CloseCall(uint64_t id) override { return Note("closecall", id); }
    bool TransferCall(uint64_t id, const std::string& target, const std::string& text) override {
        // The text follows a single space, so a text that starts with a space gives two spaces.
        return Note("transfercall", id, target + " " + text);
    }
    bool JoinCalls(uint64_t a, uint64_t b) override {
        return Note("joincalls", a, std::to_string(b));
    }
    bool UnjoinCalls(uint64_t a, uint64_t b) override {
        return Note("unjoincalls", a, std::to_string(b));
    }
    bool PlayMessage(uint64_t id, const std::string& file, int16_t value) override {
        return Note("playmessage", id, "[" + file + "] " + std::to_string(value));
    }
    bool HoldCall(uint64_t id, bool hold) override {
        return Note("holdcall", id, hold ? "1" : "0");
    }
    bool RedirectCall(uint64_t id, const std::string& target, const std::string&,
                      const std::string&) override {
        // Only the target is logged; the last two arguments are ignored.
        return Note("redirectcall", id, target);
    }
    // Logged with id 0, since this request belongs to no call.
    bool GetActiveCalls(const std::string& ext) override { return Note("getcallslist", 0, ext); }
    bool GetCallGUID(uint64_t id, std::string& guid, bool& timedOut) override {
        // Always succeeds, is never logged and cannot be refused; the GUID is "guid-" plus the id.
        timedOut = false;
        guid = "guid-" + std::to_string(id);
        return true;
    }

    // The verb must match an entry exactly.
    bool Refused(const std::string& verb) const {
        for (const auto& r : refuse) {
            if (r == verb) {
                return true;
            }
        }
        return false;
    }
    // With an empty rest no trailing space is added, which gives lines such as "closecall 1002".
    bool Note(const std::string& verb, uint64_t id, const std::string& rest = {}) {
        if (Refused(verb)) {
            return false;
        }
        Log(verb + " " + std::to_string(id) + (rest.empty() ? "" : " " + rest));
        return true;
    }
    void Log(const std::string& line) {
        // The lock covers only the wire, so lines from the manager's threads and from the test are
        // appended one at a time.
        std::lock_guard<std::mutex> lock(mutex);
        wire.push_back(line);
    }
    std::vector<std::string> Wire() {
        std::lock_guard<std::mutex> lock(mutex);
        // Returns a copy taken under the lock, so a test can hold and inspect it while more lines
        // are logged.
        return wire;
    }

    std::mutex mutex;
    std::vector<std::string> wire;
    std::vector<std::string> refuse;
    // Tests reset this between calls so that the leg ids repeat.
    uint64_t nextId = 1001;
};

// Hands out subscription ids from 500 up and records each request as a line.
class RecordingEventRequests : public EventRequests {
public:
    uint64_t SubscribeExtList() override { return Sub("ext", ""); }
    uint64_t SubscribeMail(const std::string& e) override { return Sub("mail", e); }
    uint64_t SubscribeCDR() override { return Sub("cdr", ""); }
    uint64_t SubscribeDialog(const std::string& e) override { return Sub("dlg", e); }
    uint64_t SubscribePresence(const std::string& e) override { return Sub("prs", e); }
    bool Unsubscribe(uint64_t id) override {
        wire.push_back("unsub " + std::to_string(id));
        return true;
    }
    bool IncomingIMHandling(const std::string& e, bool on) override {
        wire.push_back("imhandling " + e + (on ? " on" : " off"));
        return true;
    }
    uint64_t SendIM(const std::string& from, const std::string& to, const std::string& dn,
                    const std::string&, const std::string& type, const std::string& subtype,
                    const std::string& body) override {
        wire.push_back("sendim " + from + " " + to + " " + dn + " " + type + "/" + subtype + " " +
                       body);
        // Every IM gets id 77, which does not come from next.
        return 77;
    }
    bool ResponseIM(uint64_t id, int flag) override {
        wire.push_back("responseim " + std::to_string(id) + " " + std::to_string(flag));
        return true;
    }
    // These requests fail and record nothing.
    bool SplitCall(uint64_t) override { return false; }
    bool ParkCall(uint64_t, const std::string&) override { return false; }
    bool UpdateOnlineStatus(const std::string&, const std::string&) override { return false; }
    bool UpdateCustomOnlineStatus(const std::string&, const std::string&,
                                  const std::string&) override {
        return false;
    }
    bool DeleteVoiceMail(const std::string&, const std::vector<int32_t>&) override { return false; }

    uint64_t Sub(const std::string& kind, const std::string& ext) {
        // Ids count from 500; for example, the first SubscribeExtList logs "ext  500", with two
        // spaces because the extension is empty.
        const uint64_t id = next++;
        wire.push_back(kind + " " + ext + " " + std::to_string(id));
        // When the same kind and extension are subscribed again, the map keeps the latest id.
        ids[kind + " " + ext] = id;
        return id;
    }
    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& line : wire) {
            // rfind from position 0 only matches at the start, so this counts the lines that begin
            // with the prefix.
            n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    }

    uint64_t next = 500;
    std::vector<std::string> wire;
    std::map<std::string, uint64_t> ids;
};

// Stands in for the call manager where a part runs on its own against the state the manager
// shares with it: records the GUID workers, the window's timers, the ends of the link and the
// workers' extension.
class RecordingStateOwner : public CallManagerState::Owner {
public:
    struct DisconnectRequest {
        bool user;
        bool shuttingDown;
        // The defaulted comparison lets tests compare whole vectors of requests in EXPECT_EQ.
        bool operator==(const DisconnectRequest&) const = default;
    };

    void StartGuidWorker(uint64_t callId) override { guidRequests.push_back(callId); }
    // Setting a running timer again replaces its period; KillTimer removes it, and Running reports
    // whether the id is still set.
    void SetTimer(uint32_t id, uint32_t ms) override { timers[id] = ms; }
    void KillTimer(uint32_t id) override { timers.erase(id); }
    void Disconnect(bool user, bool shuttingDown) override {
        disconnects.push_back({user, shuttingDown});
    }
    // Only the last extension given is kept.
    void SetWorkerExtension(const std::string& extension) override { workerExtension = extension; }
    bool Running(uint32_t id) const { return timers.count(id) != 0; }

    std::vector<uint64_t> guidRequests;
    std::map<uint32_t, uint32_t> timers;
    std::vector<DisconnectRequest> disconnects;
    std::string workerExtension;
};
