#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calls/ActiveCallList.h"
#include "calls/CallTable.h"
#include "calls/ConnectionStatus.h"
#include "protocol/IRpcCallback.h"

class CallManagerListener;
class CallRequests;
class CardViewServices;
class Clock;
class DialerServices;
class EventRequests;
class ShellServices;
class WinConfig;

// What the parts of the call manager share: the call table, the active calls, the link's status,
// the listeners, where the requests go, the panes and the settings, the clock, and the leg
// operations every part uses (closing, joining, reconnecting the operator, placing a leg). The
// manager owns one and hands it to each of its parts (events, leg states, registration), which
// reach one another only through it; a test hands a part one with doubles in it. Only the few
// things the manager itself must do (its workers, its window's timers, ending the link) go back
// to it, through Owner.
//
// Threads: the GUI thread, except the call table, which guards itself, and the ring-back flag,
// which the file workers set.
class CallManagerState {
public:
    // What only the manager does for its parts.
    class Owner {
    public:
        virtual ~Owner() = default;
        // Asks the exchange for the call's GUID on a worker thread; the record gets it later.
        virtual void StartGuidWorker(uint64_t callId) = 0;
        // The manager's window timers (Timer), each acting once.
        virtual void SetTimer(uint32_t id, uint32_t ms) = 0;
        virtual void KillTimer(uint32_t id) = 0;
        virtual void Disconnect(bool user, bool shuttingDown) = 0;
        // QueueSipPhone as the file workers read it.
        virtual void SetWorkerExtension(const std::string& extension) = 0;
    };

    // The timers of the manager's window.
    enum Timer : uint32_t {
        kTimerExtList = 1,
        kTimerSignOut = 2,
        kTimerSignOutShutdown = 3,
        kTimerReconnect = 4,
        kTimerTransferDone = 6,
        kTimerServiceCall = 7,
        // What an extension list leaves behind is freed in a turn of its own.
        kTimerReleaseExtList = 8,
        // The watched extensions of a registration are made a slice a turn.
        kTimerRegisterWatch = 9,
    };
    static constexpr int kErrorTextCount = 6;

    // Loads the error texts in the user-interface language. clock and owner outlive the state.
    CallManagerState(Clock& clock, Owner& owner);
    ~CallManagerState();
    CallManagerState(const CallManagerState&) = delete;
    CallManagerState& operator=(const CallManagerState&) = delete;

    // The shell and the profile's live settings (both outlive the state); makes the copy of the
    // settings the manager works from.
    void Wire(ShellServices& shell, WinConfig& profileConfig);
    // Where the requests go; the manager puts its own senders here, a test its recorders.
    void SetRequests(CallRequests& requests) { requests_ = &requests; }
    void SetEventRequests(EventRequests& requests) { eventRequests_ = &requests; }

    Owner& Manager() const { return owner_; }
    Clock& GetClock() const { return clock_; }
    // Seconds since 1970, from the clock.
    int64_t Now() const;
    // The error text of a CallRecord::errorCode; any other code gives the last (generic) one.
    const std::string& ErrorText(int32_t code) const;

    CallTable& Calls() { return calls_; }
    const CallTable& Calls() const { return calls_; }
    ConnectionStatus& Connection() { return connection_; }
    const ConnectionStatus& Connection() const { return connection_; }
    ActiveCallList& ActiveCalls() { return activeCalls_; }
    const ActiveCallList& ActiveCalls() const { return activeCalls_; }

    void AddListener(CallManagerListener& listener) { listeners_.push_back(&listener); }
    const std::vector<CallManagerListener*>& Listeners() const { return listeners_; }

    CallRequests& Requests() const { return *requests_; }
    EventRequests& EventRequestsSender() const { return *eventRequests_; }

    // The shell, its dialer and its watch view; none before Wire.
    bool HasShell() const { return shell_ != nullptr; }
    ShellServices& Shell() const { return *shell_; }
    DialerServices& Dialer() const;
    CardViewServices& CardView() const;

    // The profile's live settings (none before Wire) and the manager's copy of them, which tells
    // what the last change was made against.
    WinConfig* ProfileConfig() const { return profileConfig_; }
    WinConfig* ConfigCopy() const { return config_.get(); }
    // The copy takes the profile's settings as they are now.
    void RefreshConfigCopy();

    bool RingBackOnExchange() const { return ringBackOnExchange_.load(); }
    void SetRingBackOnExchange(bool stored) { ringBackOnExchange_ = stored; }
    // The local leg whose service code waits until the operator's other calls are held; 0 none.
    uint64_t PendingServiceCall() const { return pendingServiceCall_; }
    void ForgetPendingServiceCall() { pendingServiceCall_ = 0; }

    // ---- the active-call list, logged ----
    void AddActiveCall(uint64_t callId);
    void SetActiveCall(uint64_t callId);
    void RemoveActiveCall(uint64_t callId);
    // The call leaves the list; when it was the active one, the newest left becomes active.
    void DropActiveCall(uint64_t callId);
    // The newest call that can become active becomes it (0 when there is none).
    void PickNextActiveCall();
    // The call table became empty: forget the active calls and make row 0 active.
    void OnCallTableEmptied();

    // ---- leg operations ----
    // The leg is marked closed and the exchange asked to close it.
    void CloseLeg(CallRecord& record);
    void StopSound(CallRecord& record);
    // The dialer's row of the record shows the end of its call.
    void Finalize(CallRecord& record);
    // A held leg that is not (or cannot be) taken back: its sound stops, its leg closes, and its
    // record goes.
    void EndHeldLeg(CallLock& held);
    // Joins or unjoins the pair, the originator named first.
    bool Join(CallRecord& a, CallRecord& b);
    bool Unjoin(CallRecord& a, CallRecord& b);
    // The party the operator held of their own accord is the operator's again: the hold marks
    // go from both legs and the legs are joined once more. False when the local leg is gone.
    bool EndOwnHold(CallRecord& remote);
    // "pbx:" and the operator's own telephone.
    std::string OwnPhoneDestination() const;
    // Shows the text in the dialer's status line in the colour of the connection texts.
    void ShowConnectionStatus(const std::string& text);
    // Asks the exchange for a leg to the operator's own telephone, the console's name as its
    // caller; false when it could not be asked.
    bool RequestOwnPhoneLeg(uint64_t& callId);
    // Reconnects the operator to a held party with a new local leg; the new leg's id, 0 when the
    // leg could not be requested.
    uint64_t ReconnectToHeld(CallRecord& held, bool originator, int32_t targetClass);
    // After a failed hold or park: a new local leg to the held party, or, when even that cannot
    // be requested, the end of the call (the record is destroyed through its guard).
    void ReconnectOperator(CallLock& record, bool logStop);
    // Places the remote leg of the local leg; true when it was requested.
    bool CallRemoteParty(CallRecord& local);
    // Dials the service code of a local leg that answered.
    void MakeIndirectCall(CallRecord& service);
    // The calls-list check of a pending service call; true when it ran (a call was pending).
    bool CheckPendingServiceCall(const ActiveCallInfoList& calls);

private:
    Clock& clock_;
    Owner& owner_;
    std::array<std::string, kErrorTextCount> errorTexts_;
    CallTable calls_;
    ConnectionStatus connection_;
    ActiveCallList activeCalls_;
    std::vector<CallManagerListener*> listeners_;
    CallRequests* requests_ = nullptr;
    EventRequests* eventRequests_ = nullptr;
    ShellServices* shell_ = nullptr;
    WinConfig* profileConfig_ = nullptr;
    std::unique_ptr<WinConfig> config_;
    std::atomic<bool> ringBackOnExchange_{false};
    uint64_t pendingServiceCall_ = 0;
};
