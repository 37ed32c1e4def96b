#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "calls/DialerServices.h"
#include "dialer/DialerControls.h"
#include "dialer/DialerHost.h"
#include "dialer/DialerOutcome.h"
#include "dialer/GuiCall.h"
#include "platform/StringId.h"
#include "protocol/IRpcCallback.h"
#include "router/NumberMode.h"
#include "watch/DialogProgress.h"

class CallLock;
class CCallManager;
class CContactStore;
class DialRules;
class HudConfig;
class WinConfig;
struct CallRecord;
struct DialogInfo;
struct WatchedPhone;

// The phone-control pane without its window: the seven slots and their state machine, the texts
// of the shared controls, the pane's timers and every operation through which the call manager,
// the main frame and the operator change them. The pane draws what this holds and forwards its
// input here; the call manager reaches it as its dialer services. GUI thread; every call-table
// record is used under its CallLock and released on every path. An action decides under the
// lock and returns what the operator must see or the main frame must do (DialerOutcome); the
// pane shows it after the action has returned, so no lock is held while a window waits.
class DialerCore : public DialerServices {
public:
    static constexpr int kSlotCount = 7;
    static constexpr int32_t kVoiceMailSlot = 6;
    // The pane's timers.
    enum Timer : uint32_t {
        kTimerDuration = 100,  // 1,000 ms: the active call's clock
        kTimerTransfer = 102,  // 10 ms once: carries out a prepared transfer
        kTimerBlink = 103,     // 600 ms: ringing slots blink
    };
    // Line state: 0 none (not registered), 1 online, 2 offline.
    enum LineState : int32_t { kLineNone = 0, kLineOnline = 1, kLineOffline = 2 };
    // Do-not-disturb state: 0 unknown, 3 on, 4 off.
    enum DndState : int32_t { kDndUnknown = 0, kDndOn = 3, kDndOff = 4 };

    // config: the profile's live settings; rules and contacts may be absent (no profile). The
    // time comes from the call manager's clock.
    DialerCore(CCallManager& manager, WinConfig* config, const DialRules* rules,
               CContactStore* contacts, DialerHost& host);
    ~DialerCore() override;
    DialerCore(const DialerCore&) = delete;
    DialerCore& operator=(const DialerCore&) = delete;

    // ---- state the pane draws and the main frame reads ----
    const std::vector<GuiCall>& Slots() const { return slots_; }
    // Tests arrange slots directly; the pane only places them (SetSlotRect).
    std::vector<GuiCall>& MutableSlots() { return slots_; }
    // Where the pane draws the slot (and hit-tests clicks on it).
    void SetSlotRect(int32_t id, const Rect& rect);
    const GuiCall& Slot(int32_t id) const { return slots_.at(static_cast<size_t>(id)); }
    DialerControls& Controls() { return controls_; }
    const DialerControls& Controls() const { return controls_; }
    int32_t LineStatus() const { return lineState_; }
    int32_t DndStatus() const { return dndState_; }
    const std::string& PresenceText() const { return presence_; }
    int NewVoiceMailCount() const { return newVoiceMail_; }
    bool DurationRunning() const { return durationRunning_; }

    // ---- DialerServices: what the call manager calls ----
    const std::string& GetStatusText() const override { return controls_.status.text; }
    void SetStatusText(const std::string& text) override;
    void SetStatusTextColor(uint32_t red, uint32_t green, uint32_t blue) override;
    int32_t GetActiveGuiID() const override { return activeSlot_; }
    void SetActiveGuiID(int32_t guiId) override;
    void UpdateConnectionState(int32_t connectionState) override;
    void FinalizeCall(CallRecord& record) override;
    // The three call-action buttons back to their inactive state; a call that remains on the
    // pane gets its own back and is the call manager's active call.
    void EnableCallControls() override;
    void SetCallControlsState(CallRecord& record, int disable) override;
    void DrawGuiCall(int32_t guiId) override;
    void UpdateGuiCall(int32_t guiId, const std::string& number,
                       const std::string& displayName) override;
    void SetBargeinCall(int32_t guiId) override;
    void RebindGuiCall(CallRecord& record) override;
    void SetGuiCallStatus(int32_t guiId, const std::string& text) override;
    void OnCallHoldResult(CallRecord& record, int success) override;
    // ownPhone: the call manager's own phone (line 0) is the one to read.
    void UpdateLineStatus(int changeMask, bool ownPhone) override;
    void OnDlgEvent(const DialogInfo& dialog) override;
    // With no call left, do-not-disturb can be changed again while the line is online.
    void OnCallTableEmptied() override;
    // The exchange refused a request about the call: a refused park says why, and parks nothing.
    void OnRequestFailed(const CallRecord& record, const std::string& cause);

    void DisableCallControls();
    void RemoveGuiCall(const CallRecord& record);
    // The first free call slot, -1 when none; the first call slot in use, -1 when none.
    int32_t GetNextFreeGuiID() const;
    int32_t GetLastActiveGuiID() const;
    void RefreshActiveCallInfo();
    // The first slot in use other than except; -1 when none.
    int32_t NextSlotInUse(int32_t except) const;
    // The slot's call is the call manager's active call, and the pane shows it.
    void ShowSlotCall(int32_t guiId);
    void UpdateLineStatus(int changeMask, const WatchedPhone& ownPhone);

    // ---- the listener slots ----
    void OnCallTrying(CallRecord& record);
    void OnCallRinging(CallRecord& record);
    void OnCallConfirmed(CallRecord& record);
    void OnCallJoined(CallRecord& record);
    void OnMwiListArrived(const MwiInfoList& list);
    void OnDisconnected(int32_t cause);
    void OnRegistered();

    // ---- timers and input ----
    // The transfer timer carries out the prepared transfer, whose refusal the pane shows.
    DialerOutcome OnTimer(uint32_t id);
    void StartBlinking(int32_t slot);
    // A click on a slot (already hit-tested by the pane; -1: none).
    DialerOutcome OnSlotClick(int32_t slot);
    // The words of a line (call slot) as a slot key tells them: "Line 2" before its call, or that
    // it is free.
    std::string LineText(int32_t guiId) const;
    // "Line 2", whatever the line holds.
    static std::string LineName(int32_t guiId);
    // What a line without a call shows: the own presence ("Status: Online").
    std::string PresenceStatusText() const;
    // The other lines whose calls are connected, the party of each, in the operator's words:
    // both parties may hear her; a call she holds is named as held. Parties held aside for a
    // transfer are left out.
    std::vector<std::string> OtherConnectedLines(int32_t except);
    // Why the control (a transfer or park button) cannot act on the line shown: its call is on
    // the operator's hold. Empty when the control is enabled or the line holds no such call.
    std::string WhyHeldLineCannotAct(int control);
    // Whether the pointer over the slot shows the hand.
    bool WantsHandCursor(int32_t slot) const;

    // ---- the operator's actions ----
    // Enter in the pane.
    DialerOutcome OnEnterKey();
    // A key typed while the address box is hidden: digits, letters, "*" and "#" open input on a
    // slot. True when the box is now shown for the key to reach it.
    bool OnInputKey(char key);
    DialerOutcome MakeCallClick();
    void ProcessCallCancel();
    // The hang-up key: why it ends nothing on a line without a call, empty when it acted or had
    // nothing to say (greyed while a call cannot be ended).
    std::string OnHangUpClick();
    DialerOutcome OnVoiceMailClick();
    DialerOutcome OnParkClick();
    // The hold key: the active slot's call is put on hold, or taken back when the operator holds
    // it; the slot shows the exchange's answer. Why nothing was done, empty when it acted.
    std::string OnHoldKey();
    void OnCallTransferClicked();
    void OnVoiceMailTransferClicked();
    DialerOutcome TransferCall();
    // After the operator has read a refusal of the transfer target: the target is selected for
    // correction when the call still waits for it on the active slot.
    void OfferRefusedTargetAgain(uint64_t callId);
    // Shows what an action left once it has returned and released every call lock: the main
    // frame's request (with its warning when refused), then the message, after which a refused
    // transfer target is offered again for correction.
    void ShowOutcome(const DialerOutcome& outcome, DialerOutcomeDisplay& display);
    void OnDndClick();
    void OnConnectClick();
    // A key of the dial pad; 1 when ignored.
    int OnDialPadKey(char key);
    bool PrepareSlotForInput();

    // ---- what the main frame calls ----
    bool SetPhoneNumber(const std::string& number, const std::string& name, NumberMode mode);
    // The operator's service that the pane would run for the number handed in that mode (as it
    // stands, and as the dial rules make it where they apply): the service's name, empty for a
    // service code of no key of hers. Nothing when the number is dialled as a number.
    std::optional<std::string> ServiceOf(const std::string& number, NumberMode mode) const;
    // A watched park orbit, paging, conference or queue extension goes to the main frame instead
    // of being dialled (the outcome's request).
    DialerOutcome MakeCall(int fromUser);
    void CallEnteredNumber();
    void MakeBargeinCall(const std::string& extension, int kind);

    static std::string FormatClock(int64_t seconds);
    // A call's tip: its party's name with the number in brackets, or the number alone.
    static std::string PartyTip(const std::string& displayName, const std::string& number);

private:
    // Whether the operator's own hold holds the call of record (on either leg).
    bool HeldByOperator(const CallRecord& record);
    bool ValidSlot(int32_t id) const { return id >= 0 && id < kSlotCount; }
    GuiCall& SlotAt(int32_t id) { return slots_[static_cast<size_t>(id)]; }
    // The slot an event's record stands for: its own, else its peer's; -1 when neither has one.
    int32_t SlotOfEvent(const CallRecord& record);
    void ResetCallSlots();
    void ResetSlotToFree(GuiCall& slot);
    // The address box's text without blanks at either end.
    std::string AddressText() const;
    void StartDurationTimer();
    void StopDurationTimer();
    void ShowElapsed(const CallRecord& record);
    void SetButton(int id, bool enabled, bool toggled);
    void ApplyDndButton();
    // The display name for a number being dialled: the slot's, else the watched extension's,
    // else the first directory contact's.
    std::string DisplayNameFor(const std::string& number, GuiCall& slot);
    WatchedPhone* FindWatchedPhone(const std::string& number);
    void DialNumber(bool serviceCall, const std::string& number, const std::string& shown,
                    const std::string& name, const std::string& okStatus);
    // The main frame's request for a watched extension the number names, when it is one that is
    // not dialled; empty otherwise.
    DialerOutcome FrameRequestFor(const std::string& number);
    void SelectAddress();
    // Replaces a remote leg by its local leg (its peer), which takes over the slot and, when the
    // remote leg was the active call, its place in the active-call list. False without a peer.
    bool UseLocalLeg(CallLock& record);
    void ScheduleTransfer();
    void BeginTransferInput(CallRecord& record, CallRecord* peer, int32_t slot, StringId prompt);
    void CancelEmptyTransfer(CallRecord& record, GuiCall& slot);

    // ---- the steps of a transfer (TransferCall) ----
    // The target typed for the transfer: true with target and name, false when the transfer
    // ends here (an empty box cancels it; a refused target fills the outcome).
    bool ReadTransferTarget(CallLock& record, std::string& target, std::string& name,
                            DialerOutcome& outcome);
    void StartBlindTransfer(CallRecord& record, CallRecord* peer, const std::string& target,
                            const std::string& name);
    // The consultation call takes the active slot; returns the slot of the party put on hold
    // (one of its own while a slot is free, shown with its number and name, else the active one).
    int32_t StartConsultation(CallRecord& record, CallRecord* peer, const std::string& target,
                              const std::string& name);
    // The slot shows the party held aside during a consultation.
    void ShowHeldAside(int32_t guiId, const std::string& number, const std::string& name);
    // A local leg calls or joined: a party held aside in a slot of its own is the operator's
    // again and comes back to the leg's slot, or the leg took the party's slot (the slot of the
    // consultation that ended is then freed).
    void TakeBackHeldAside(CallRecord& local);
    // The held call, when it waits in a slot of its own, comes back to the local leg's slot.
    void ReturnHeldAside(CallRecord& local, uint64_t heldId);
    // Every slot in use that no call names any more is free again.
    void FreeSlotsWithoutCalls();
    // The consulted party answered and the operator completes: both slots are freed and the
    // call manager joins the parties.
    void CompleteConsultation(CallLock& record);

    // ---- the steps of hanging up (ProcessCallCancel) ----
    // Hangs up the slot's call; true when the call manager closed it.
    bool HangUpCall(CallLock& record);
    // The active slot after a hang-up: the next call's details, or the presence text.
    void ShowActiveSlotAfterHangUp(bool closed);

    // ---- the steps of a dialog of the own phone (OnDlgEvent) ----
    // A call of the own phone that the console did not place gets a record and a free slot;
    // empty when the dialog is not one to follow.
    CallLock FollowNewDialog(const DialogInfo& dialog, const HudConfig& hud,
                             const std::string& otherParty);
    // A dialog of a call the console placed: a plain end finishes it; otherwise only the target
    // class may change.
    void OnOwnedCallDialog(const DialogInfo& dialog, CallLock& record, const HudConfig& hud,
                           const std::string& otherParty);
    // The remote party of the dialog, on the record and its slot.
    void ShowDialogParty(const DialogInfo& dialog, CallRecord& record, GuiCall& slot,
                         const HudConfig& hud);
    void OnFollowedCallTerminated(CallLock& record, GuiCall& slot);
    // Forgets the ended legs as the active call; the next one is the oldest left.
    void ForgetActiveCall(std::initializer_list<uint64_t> legs);

    // Whether a park orbit's card follows its calls: it tells a call parked there, with the orbit.
    bool WatchesParkOrbit();
    // Whatever a park asked for did, it is over: no call's end is taken as parked.
    void ForgetPark();
    // A park the exchange refused or failed: its cause, in the operator's words.
    void TellParkFailed(const std::string& cause);
    bool IsWatchedParkOrbit(const std::string& number);

    WinConfig* Config() const { return config_; }
    int64_t Now() const;

    CCallManager& manager_;
    WinConfig* config_;
    const DialRules* rules_;
    CContactStore* contacts_;
    DialerHost& host_;

    std::vector<GuiCall> slots_;
    DialerControls controls_;
    int32_t activeSlot_ = 0;
    // The slot whose tip holds why the link ended (its line may be too short for the reason);
    // -1 while none does. The tip goes once the console connects again.
    int32_t endTipSlot_ = -1;
    int32_t lineState_ = kLineNone;
    int32_t dndState_ = kDndUnknown;
    std::string presence_ = "Offline";
    int newVoiceMail_ = 0;
    int toldVoiceMail_ = 0;  // the count the desktop last heard of; outlives the link
    bool durationRunning_ = false;
    // The slot of the park key's service call while it runs, -1 while none does, and the slot of
    // the call the key parks: the call shown when the key was pressed. Only that call's end is
    // its park, and only while the exchange has neither refused nor failed the service; once the
    // service has ended well (parkServed_), that call's end is still its park.
    int32_t parkSlot_ = -1;
    int32_t parkedSlot_ = -1;
    bool parkServed_ = false;
    // How far each dialog of the own telephone has come: none steps back on the pane.
    DialogProgress dialogs_;
};
