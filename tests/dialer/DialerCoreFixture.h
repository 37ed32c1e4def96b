#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "callcontrol/CallControlCodes.h"
#include "callcontrol/CallEventHeader.h"
#include "callcontrol/ExtListEvent.h"
#include "calls/CCallManager.h"
#include "calls/CallManagerDoubles.h"
#include "calls/CallManagerListener.h"
#include "calls/CallTable.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerCore.h"
#include "dialer/DialerHost.h"
#include "dialer/DialerOutcome.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "profile/DialRules.h"
#include "profile/RoutingConfig.h"
#include "profile/WinConfig.h"
#include "support/LinkSignals.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

// Whether a thread other than this one can take the call table now, as the exchange's call-id
// workers must while a box waits for the operator. Such a worker may hold the table for a moment
// of its own, so the other thread keeps trying; only a table held for the whole box, ten seconds
// on, counts as kept.
inline bool AnotherThreadTakesTheCallTable(const CallTable& calls) {
    return std::async(std::launch::async,
                      [&calls] {
                          ThreadMutex& mutex = calls.Mutex();
                          const auto until =
                              std::chrono::steady_clock::now() + std::chrono::seconds(10);
                          while (!mutex.TryLock()) {
                              if (std::chrono::steady_clock::now() >= until) {
                                  return false;
                              }
                              std::this_thread::yield();
                          }
                          mutex.Unlock();
                          return true;
                      })
        .get();
}

// Records what the dialer's logic asks of its window.
class RecordingDialerHost : public DialerHost, public DialerOutcomeDisplay {
public:
    void RepaintSlot(int32_t slot) override { repaints.push_back(slot); }
    void ControlsChanged() override {}
    void SetTimer(uint32_t id, int intervalMs) override { timers[id] = intervalMs; }
    void KillTimer(uint32_t id) override { timers.erase(id); }
    std::string AddressText() const override { return address; }
    void SetAddressText(const std::string& text) override { address = text; }
    void AppendAddressChar(char key) override { address.push_back(key); }
    bool AddressHasFocus() const override { return focused; }
    bool FocusElsewhere() const override { return focusElsewhere; }
    void FocusAddress() override { focused = true; }
    void SelectAllAddress() override { ++selections; }
    void KillReconnectTimer() override { ++reconnectKills; }
    void OnNewVoiceMail(const std::string& text) override { newVoiceMail.push_back(text); }
    void TellCallAside(int32_t /*line*/, const std::string& status, const std::string& name,
                       const std::string& number) override {
        ended.push_back(status + " " + name + " " + number);
    }
    bool Running(uint32_t id) const { return timers.count(id) != 0; }

    // The main frame's answer to a request, recorded.
    int64_t AskFrame(DialerOutcome::FrameRequest request, WatchedPhone& phone,
                     NumberMode mode) override {
        const bool park = request == DialerOutcome::FrameRequest::ParkOrPickup;
        frameRequests.push_back((park ? "park " : "call ") + phone.number + " " +
                                std::to_string(static_cast<int>(mode)));
        return frameAnswer;
    }
    void ShowMessage(const std::string& text, DialerOutcome::MessageIcon icon) override {
        messages.push_back(text);
        icons.push_back(icon);
        if (whileShown) {
            whileShown();
        }
    }

    std::vector<int32_t> repaints;
    std::string address;
    std::map<uint32_t, int> timers;
    bool focused = false;
    bool focusElsewhere = false;
    int selections = 0;
    int reconnectKills = 0;
    std::vector<std::string> newVoiceMail;
    std::vector<std::string> ended;
    std::vector<std::string> messages;
    std::vector<DialerOutcome::MessageIcon> icons;
    // What happens while a box waits for the operator.
    std::function<void()> whileShown;
    std::vector<std::string> frameRequests;
    int64_t frameAnswer = 0;
};

// The listener slots the pane forwards to its logic.
class DialerCoreListener : public CallManagerListener {
public:
    explicit DialerCoreListener(DialerCore& core) : core_(core) {}
    void OnCallTrying(CallRecord& r) override { core_.OnCallTrying(r); }
    void OnCallRinging(CallRecord& r) override { core_.OnCallRinging(r); }
    void OnCallConfirmed(CallRecord& r) override { core_.OnCallConfirmed(r); }
    void OnCallJoined(CallRecord& r) override { core_.OnCallJoined(r); }
    void OnMwiListArrived(const MwiInfoList& list) override { core_.OnMwiListArrived(list); }
    void OnRegistered() override { core_.OnRegistered(); }
    void OnDisconnected(int32_t cause) override { core_.OnDisconnected(cause); }

private:
    DialerCore& core_;
};

// The shell of the call manager with the dialer's logic as its dialer.
class DialerShell : public RecordingShell {
public:
    DialerServices& Dialer() override { return *core; }
    DialerServices* core = nullptr;
};

class StatusRecordingEvents : public RecordingEventRequests {
public:
    bool UpdateOnlineStatus(const std::string& extension, const std::string& status) override {
        wire.push_back("status " + extension + " " + status);
        return true;
    }
};

// The operator of the dialer's tests: extension 201, which is also the own phone's SIP user.
inline void SetOperator(HudConfig& hud) {
    hud.username = "201";
    hud.queueSipPhone = "201";
    hud.queueSipUser = "201";
    hud.ownDisplayName = "Operator";
}

// Creates and shows the pane at the size the tests lay out, with its own line online.
inline void ShowPaneOnline(CHalyxDialer& dialer, WatchedPhone& ownPhone) {
    ASSERT_TRUE(dialer.Create());
    dialer.resize(320, 260);
    dialer.show();
    ownPhone.presenceSubscribed = 1;
    ownPhone.status = "Online";
    dialer.Core().UpdateLineStatus(8, ownPhone);
}

// The dialer's logic over a real call manager whose requests are recorded (call ids from 1001),
// on a headless loop with a manual clock. The operator is extension 201.
class DialerCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetOperator(config.GetHudConfig());
        shell.core = &core;
        ASSERT_TRUE(manager.Create(loop, shell, config));
        manager.SetRequests(&requests);
        manager.SetEventRequests(&events);
        manager.AddListener(listener);
    }
    void TearDown() override {
        EndCommands(manager, clock);
        manager.DestroyAllCalls();
    }

    // Signs the own line in with its presence known, and the exchange's extension list.
    void GoOnline(std::vector<ExtListEntry> extensions = {},
                  const std::string& presence = "Online") {
        ASSERT_TRUE(test_support::PostSignedIn(manager));
        loop.RunUntilIdle();
        auto list = std::make_unique<ExtListEvent>();
        ExtListEntry own;
        own.ext = "201";
        own.display = "Operator";
        own.type = 1;
        list->entries.push_back(own);
        for (auto& entry : extensions) {
            list->entries.push_back(entry);
        }
        Post(WM_CC_EXT_LIST, manager.ExtListSubscription(), Payload(std::move(list)));
        WatchedPhone* phone = OwnPhone();
        ASSERT_NE(phone, nullptr);
        phone->presenceSubscribed = 1;
        phone->status = presence;
        core.UpdateLineStatus(8, *phone);
    }
    // Between the rows of a table: no calls, every slot free, slot 0 active.
    void ResetSlots() {
        manager.DestroyAllCalls();
        core.UpdateLineStatus(8, true);
        host.address.clear();
        host.timers.clear();
        requests.wire.clear();
    }
    // The calendar's time on the clock the manager and the pane share.
    void SetNow(int64_t seconds) { clock.SetWallSeconds(seconds); }
    int64_t Now() const { return clock.WallSeconds(); }
    // The moment the call's legs were joined, as the call manager recorded it.
    int64_t JoinTime(uint64_t callId) { return Number(callId, &CallRecord::joinTime); }
    WatchedPhone* OwnPhone() {
        HudLine* line = manager.FindLine(0);
        return line != nullptr ? line->ownPhone.get() : nullptr;
    }
    WatchedPhone* Phone(const std::string& number) {
        HudLine* line = manager.FindLine(0);
        return line != nullptr ? manager.FindLinePhone(*line, number) : nullptr;
    }
    static ExtListEntry Extension(const std::string& number, const std::string& name, int type) {
        ExtListEntry entry;
        entry.ext = number;
        entry.display = name;
        entry.sipAddress = number + "@pbx";
        entry.type = type;
        return entry;
    }
    void WatchExtension(const std::string& number) {
        ::WatchExtension entry;
        entry.extension = number;
        config.GetHudConfig().watchExtensions.push_back(entry);
    }

    void Post(MessageCode code, uint64_t id, Payload payload) {
        auto header = std::make_unique<CallEventHeader>();
        header->id = id;
        ASSERT_TRUE(manager.Handle().Post(code, Payload(std::move(header)), std::move(payload)));
        loop.RunUntilIdle();
    }
    void State(uint64_t callId, int32_t state) {
        auto header = std::make_unique<CallEventHeader>();
        header->id = callId;
        ASSERT_TRUE(manager.Handle().Post(
            Message(WM_CC_CALL_STATE_CHANGED, 0, state, Payload(std::move(header)), {})));
        loop.RunUntilIdle();
    }
    // Types the number into the box and presses Enter; the legs get ids from 1001 on.
    void Dial(const std::string& number) {
        host.address = number;
        Show(core.OnEnterKey());
    }
    // The pane's part once an action has returned.
    void Show(const DialerOutcome& outcome) { core.ShowOutcome(outcome, host); }
    // Brings the call just dialled (local leg L) to the join with its remote leg R.
    void Establish(uint64_t local, uint64_t remote) {
        for (int s : {0, 1, 2}) {
            State(local, s);
        }
        for (int s : {0, 1, 2}) {
            State(remote, s);
        }
        State(local, 4);
        State(remote, 4);
    }
    std::string Field(uint64_t callId, std::string CallRecord::*field) {
        CallLock record(manager.FindCallRecord(callId));
        return record ? (*record).*field : "<gone>";
    }
    template <class T>
    T Number(uint64_t callId, T CallRecord::*field) {
        CallLock record(manager.FindCallRecord(callId));
        return record ? (*record).*field : static_cast<T>(-99);
    }
    const GuiCall& Active() { return core.Slot(core.GetActiveGuiID()); }
    bool Enabled(int id) { return !core.Controls().At(id).disabled; }
    bool Toggled(int id) { return core.Controls().At(id).toggled; }

    ManualClock clock;
    HeadlessLoop loop{clock};
    WinConfig config{static_cast<WinProfile*>(nullptr)};
    RoutingConfig routing;
    DialRules rules{routing};
    RecordingRequests requests;
    StatusRecordingEvents events;
    DialerShell shell;
    RecordingDialerHost host;
    CCallManager manager{clock};
    DialerCore core{manager, &config, &rules, nullptr, host};
    DialerCoreListener listener{core};
};
