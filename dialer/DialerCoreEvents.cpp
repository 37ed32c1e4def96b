// What the call manager reports: leg states, dialogs of the own phone, presence, voice mail and
// the end of the link.
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>
#include "calls/CallStatusText.h"

#include "base/StringUtils.h"
#include "base/WriteLog.h"
#include "callcontrol/DecodeHtmlEntities.h"
#include "calls/CCallManager.h"
#include "calls/CallRecord.h"
#include "calls/CallTable.h"
#include "dialer/DialerCore.h"
#include "link/DisconnectCause.h"
#include "link/TlsRefusal.h"
#include "messages/subscription/DialogInfo.h"
#include "messages/subscription/MwiInfo.h"
#include "platform/StringTable.h"
#include "profile/WinConfig.h"
#include "watch/DialogProgress.h"
#include "watch/HUDExtension.h"
#include "watch/HudLine.h"
#include "watch/WatchDirectory.h"
#include "watch/WatchExtension.h"
#include "watch/WatchedPhone.h"

namespace {

// Short local names for the DialogProgress states that the dialog handlers below compare and
// switch on.
constexpr int32_t kTrying = DialogProgress::kTrying;
constexpr int32_t kProceeding = DialogProgress::kProceeding;
constexpr int32_t kEarly = DialogProgress::kEarly;
constexpr int32_t kTerminated = DialogProgress::kTerminated;
constexpr int32_t kConfirmed = DialogProgress::kConfirmed;
constexpr int32_t kNone = DialogProgress::kNone;

const char* DialogEventName(int32_t event) {
    static const char* const kNames[] = {"Cancelled",  "Rejected", "Replaced", "Local_bye",
                                         "Remote_bye", "Error",    "Timeout",  "None"};
    // Event values 0 to 7 index the name table; any other value logs as "Unknown".
    return event >= 0 && event <= 7 ? kNames[event] : "Unknown";
}

// The target class of a party of the own phone's dialog, from the exchange's extension type.
int32_t TargetClassOfType(int type) {
    // Types map as follows: 0 to 0, 1 to 2, 3 to 4, 4 to 1 and 7 to 3. Any type above 9 maps to 2
    // (for example 12 gives 2). Types 2, 5, 6, 8, 9 and negative ones map to 6.
    switch (type) {
        case 0:
            return 0;
        case 1:
            return 2;
        case 3:
            return 4;
        case 4:
            return 1;
        case 7:
            return 3;
        default:
            return type > 9 ? 2 : 6;
    }
}

}  // namespace

// ---- listener slots ----

void DialerCore::OnCallTrying(CallRecord& record) {
    // A party held aside is taken back before the slot is looked up, so the slot the event
    // resolves to already reflects it.
    TakeBackHeldAside(record);
    const int32_t guiId = SlotOfEvent(record);
    if (guiId == -1) {
        return;
    }
    GuiCall& slot = SlotAt(guiId);
    slot.statusText = record.statusText;
    slot.number = record.target;
    slot.displayName = record.displayName;
    slot.numberFlag = 1;
    slot.nameFlag = 1;
    slot.editing = 0;
    UpdateGuiCall(record.guiId, record.target, record.displayName);
    DrawGuiCall(guiId);
}

void DialerCore::OnCallRinging(CallRecord& record) {
    const int32_t guiId = SlotOfEvent(record);
    if (guiId == -1) {
        return;
    }
    GuiCall& slot = SlotAt(guiId);
    // Only the local leg blinks while ringing; its clock is hidden until the call is joined or
    // confirmed.
    if (record.kind == LegKind::Local) {
        StartBlinking(guiId);
        slot.clockFlag = 0;
    }
    slot.statusText = record.statusText;
    DrawGuiCall(guiId);
}

void DialerCore::OnCallConfirmed(CallRecord& record) {
    const int32_t guiId = SlotOfEvent(record);
    if (guiId == -1) {
        return;
    }
    GuiCall& slot = SlotAt(guiId);
    if (record.kind == LegKind::Local) {
        slot.blinking = 0;
    }
    slot.statusText = record.statusText;
    // Target class 2 keeps its transfer, park and voice-mail transfer states. Every other class
    // clears all three.
    if (record.targetClass != 2) {
        slot.transferState = 0;
        slot.parkState = 0;
        slot.voiceMailTransferState = 0;
    }
    DrawGuiCall(guiId);
}

void DialerCore::OnCallJoined(CallRecord& record) {
    if (!ValidSlot(record.guiId)) {
        return;
    }
    GuiCall& slot = SlotAt(record.guiId);
    // For a remote leg the slot changes only while its peer still exists and its transfer is
    // InProgress; the slot then shows transfer state 3. The peer's lock is released before the
    // slot is touched.
    if (record.kind == LegKind::Remote) {
        bool peerExists = false;
        {
            CallLock peer(manager_.FindCallRecord(record.peerId));
            peerExists = static_cast<bool>(peer);
        }
        if (peerExists && record.trState == TrState::InProgress) {
            slot.statusText = record.statusText;
            slot.transferState = 3;
            RefreshActiveCallInfo();
            DrawGuiCall(record.guiId);
        }
        return;
    }
    TakeBackHeldAside(record);
    // Only the manager's active call updates the slot; other joined local legs leave it unchanged.
    if (manager_.ActiveCall() != record.callId) {
        return;
    }
    slot.statusText = record.statusText;
    if (record.targetClass == 2) {
        // For target class 2, the transfer and voice-mail transfer states become 3 while a
        // transfer is under way and 1 otherwise, and parking is allowed.
        const int32_t state = record.trState != 0 ? 3 : 1;
        slot.transferState = state;
        slot.voiceMailTransferState = state;
        slot.parkState = 1;
    } else {
        slot.transferState = 0;
        slot.voiceMailTransferState = 0;
        slot.parkState = 0;
    }
    RefreshActiveCallInfo();
    DrawGuiCall(record.guiId);
}

void DialerCore::TakeBackHeldAside(CallRecord& local) {
    // Only a local leg with a valid slot can take back a held party.
    if (local.kind != LegKind::Local || !ValidSlot(local.guiId)) {
        return;
    }
    GuiCall& slot = SlotAt(local.guiId);
    if (slot.heldAside != 0) {
        // The console calls the operator's telephone back to the party held in this slot (the
        // consultation ended): an ordinary call again. The consultation's slot, left without a
        // call, is free.
        slot.heldAside = 0;
        FreeSlotsWithoutCalls();
        return;
    }
    // If this leg's own slot holds nobody aside, its peer may be held in another slot, and
    // ReturnHeldAside moves it back.
    ReturnHeldAside(local, local.peerId);
}

void DialerCore::ReturnHeldAside(CallRecord& local, uint64_t heldId) {
    CallLock held(manager_.FindCallRecord(heldId));
    // Nothing moves unless the held record exists, sits in another valid slot, and that slot is
    // marked as holding a party aside.
    if (!held || held->guiId == local.guiId || !ValidSlot(held->guiId) ||
        Slot(held->guiId).heldAside == 0) {
        return;
    }
    // The party held aside is the operator's again (the consultation was cancelled): it goes
    // back to the slot of his call, and its own slot is free.
    const int32_t heldSlot = held->guiId;
    // The display entry is removed while the record still names its old slot; only then is the
    // record pointed at the operator's slot.
    RemoveGuiCall(*held);
    ResetSlotToFree(SlotAt(heldSlot));
    held->guiId = local.guiId;
    DrawGuiCall(heldSlot);
}

void DialerCore::FreeSlotsWithoutCalls() {
    for (int32_t i = 0; i < kVoiceMailSlot; ++i) {
        GuiCall& slot = SlotAt(i);
        // A slot is freed only when it is in use, holds nobody aside, is not being edited and has
        // no call. Tooltips are keyed by slot number plus one, so slot i's tip is erased with key
        // i + 1.
        if (slot.free == 0 && slot.heldAside == 0 && slot.editing == 0 &&
            manager_.Calls().CountCallsOnGuiId(i) == 0) {
            controls_.tools.erase(i + 1);
            ResetSlotToFree(slot);
            host_.RepaintSlot(i);
        }
    }
    host_.ControlsChanged();
}

void DialerCore::OnMwiListArrived(const MwiInfoList& list) {
    const int count = WaitingMessages(list, MwiCounts::New);
    // News for the desktop only when more wait than it was last told of: a new link reports the
    // same messages again.
    const bool more = count > toldVoiceMail_;
    toldVoiceMail_ = count;
    newVoiceMail_ = count;
    GuiCall& envelope = SlotAt(kVoiceMailSlot);
    if (count > 0) {
        // The tip in the operator's language, its blank taking the count, one message said
        // apart from many.
        const std::string tip = strings::Load(
            count == 1 ? StringId::kNewMessage : StringId::kNewMessages, {std::to_string(count)});
        envelope.tipText = tip;
        envelope.shown = 1;
        controls_.tools[kVoiceMailSlot + 1] = tip;
        if (more) {
            host_.OnNewVoiceMail(tip);
        }
    } else {
        controls_.tools.erase(kVoiceMailSlot + 1);
        envelope.shown = 0;
    }
    host_.RepaintSlot(kVoiceMailSlot);
    host_.ControlsChanged();
}

void DialerCore::OnDisconnected(int32_t cause) {
    // Dialog progress kept for calls under way is dropped, so dialogs after a new link are not
    // judged stale against the old ones.
    dialogs_.ForgetUnderWay();
    // A call still being placed when the link ends never went through: the operator is told so,
    // not only that the link went.
    std::string notPlaced;
    // The party is read before ResetCallSlots clears the slots. Only the first in-use slot still
    // "Calling" counts, and number plus name are trimmed: number "201" with no name gives "201".
    for (int32_t i = 0; i < kVoiceMailSlot && notPlaced.empty(); ++i) {
        const GuiCall& slot = SlotAt(i);
        if (slot.inUse != 0 && slot.statusText == CallStatusText(CallStatus::Calling)) {
            const std::string party = slot.number + " " + slot.displayName;
            notPlaced = std::string(StringUtils::Trimmed(std::string_view(party)));
        }
    }
    lineState_ = kLineNone;
    dndState_ = kDndUnknown;
    UpdateConnectionState(manager_.Connection().State());
    for (int id : {DialerId::kCall, DialerId::kDnd, DialerId::kDialPad}) {
        controls_.At(id).disabled = true;
    }
    newVoiceMail_ = 0;  // a new link reports the waiting messages again
    SlotAt(kVoiceMailSlot).shown = 0;
    controls_.tools.erase(kVoiceMailSlot + 1);
    ResetCallSlots();
    SetActiveGuiID(0);
    if (!notPlaced.empty()) {
        WriteLog("[DIALER] The call to %s did not go through: the link ended (cause %d)",
                 notPlaced.c_str(), static_cast<int>(cause));
        SlotAt(activeSlot_).statusText = strings::Load(StringId::kCallNotPlaced, {notPlaced});
    } else {
        // A secure-connection failure is described from the connection's TLS refusal; any other
        // cause uses its own text.
        SlotAt(activeSlot_).statusText =
            cause == static_cast<int32_t>(DisconnectCause::SecureConnectionError)
                ? SecureConnectionErrorText(
                      static_cast<TlsRefusal>(manager_.Connection().SecureRefusal()))
                : DisconnectCauseText(cause);
    }
    // The line shows what fits of it; its tip shows it whole.
    GuiCall& shown = SlotAt(activeSlot_);
    shown.tipText = shown.statusText;
    controls_.tools[activeSlot_ + 1] = shown.statusText;
    // endTipSlot_ remembers which slot carries the long end-of-link tip.
    endTipSlot_ = activeSlot_;
    DrawGuiCall(activeSlot_);
    host_.RepaintSlot(kVoiceMailSlot);
    host_.ControlsChanged();
}

void DialerCore::OnRegistered() {
    UpdateConnectionState(manager_.Connection().State());
}

// ---- presence of the own phone ----

void DialerCore::UpdateLineStatus(int changeMask, bool ownPhone) {
    HudLine* line = manager_.FindLine(0);
    if (!ownPhone || line == nullptr || !line->ownPhone) {
        return;
    }
    UpdateLineStatus(changeMask, *line->ownPhone);
}

void DialerCore::UpdateLineStatus(int changeMask, const WatchedPhone& phone) {
    // Bit 1 of the mask carries DND and bit 8 carries presence; a mask without bit 8 stops after
    // the DND update.
    if ((changeMask & 1) != 0) {
        dndState_ = phone.dnd != 0 ? kDndOn : kDndOff;
        controls_.At(DialerId::kDnd).toggled = dndState_ == kDndOn;
        host_.ControlsChanged();
    }
    if ((changeMask & 8) == 0) {
        return;
    }
    presence_ = phone.GetStatus();
    // Only a presence equal to "offline", in any case, makes the line offline; every other
    // presence counts as online.
    lineState_ = StringUtils::EqualsIgnoringCase(presence_, "offline") ? kLineOffline : kLineOnline;
    // While online with calls in progress, the slots and buttons are left as they are, so a
    // presence change cannot wipe live calls.
    if (lineState_ == kLineOnline && manager_.Calls().CountCallRecords() > 0) {
        return;
    }
    const bool online = lineState_ == kLineOnline;
    for (int id : {DialerId::kDnd, DialerId::kCall, DialerId::kDialPad}) {
        controls_.At(id).disabled = !online;
    }
    // The envelope stays while the exchange still reports waiting messages: the own presence
    // often arrives after the waiting count at sign-in, and would hide it until the next count.
    SlotAt(kVoiceMailSlot).shown = newVoiceMail_ > 0 ? 1 : 0;
    ResetCallSlots();
    activeSlot_ = 0;
    // While the own presence is not watched the line cannot be used: "Disabled".
    SlotAt(0).statusText = phone.presenceSubscribed != 0 ? PresenceStatusText()
                                                         : strings::Load(StringId::kLineDisabled);
    if (!online) {
        controls_.At(DialerId::kCall).disabled = true;
    }
    host_.RepaintSlot(kVoiceMailSlot);
    DrawGuiCall(0);
}

// ---- dialogs of the own phone that the console did not place ----

void DialerCore::OnDlgEvent(const DialogInfo& dialog) {
    WriteLog("[DIALER] DLG. %llu. GUID: %s. %s. Ev:%s. L:[%s] R:[%s]", LogId(dialog.callId),
             dialog.callGuid.c_str(), DialogProgress::StateName(dialog.dlgState),
             DialogEventName(dialog.event), dialog.local.user.c_str(), dialog.remote.user.c_str());
    // Dialogs without a state or call id, with a non-zero call state, or arriving before a profile
    // exists, are ignored.
    if (dialog.dlgState == kNone || dialog.callGuid.empty() || dialog.callState != 0 ||
        config_ == nullptr) {
        return;
    }
    const HudConfig& hud = config_->GetHudConfig();
    auto isQueue = [&hud](const std::string& user) {
        return user == hud.queueSipPhone || user == hud.queueSipUser;
    };
    // A dialog between the two queue identities is ignored. Otherwise the party shown is whichever
    // side is not the queue.
    if (isQueue(dialog.local.user) && isQueue(dialog.remote.user)) {
        return;
    }
    const std::string& otherParty =
        isQueue(dialog.local.user) ? dialog.remote.user : dialog.local.user;
    CallLock record(manager_.FindCallByGUID(dialog.callGuid));
    // A call's state never goes back: what comes late or out of order is logged, not shown.
    const DialogProgress::Step step =
        dialogs_.Take(dialog.callId, dialog.callGuid, dialog.dlgState, static_cast<bool>(record));
    if (DialogProgress::IsStale(step)) {
        WriteLog("[DIALER] DLG. %llu. %s ignored: the call %s", LogId(dialog.callId),
                 DialogProgress::StateName(dialog.dlgState), DialogProgress::StaleReason(step));
        return;
    }
    // An unknown call is followed only when FollowNewDialog can create it. A call placed through
    // the exchange is handled by OnOwnedCallDialog and never reaches the slot code below.
    if (!record) {
        record = FollowNewDialog(dialog, hud, otherParty);
        if (!record) {
            return;
        }
    } else if (record->viaExchange != 0) {
        OnOwnedCallDialog(dialog, record, hud, otherParty);
        return;
    }

    // The slot id is saved now because a terminated dialog destroys the record before the final
    // redraw.
    const int32_t guiId = record->guiId;
    if (!ValidSlot(guiId)) {
        return;
    }
    GuiCall& slot = SlotAt(guiId);
    ShowDialogParty(dialog, *record, slot, hud);
    if (step == DialogProgress::Step::Same) {
        // Only the party may be news: the state, its time and its clock stay as they are.
        WriteLog("[DIALER] DLG. %llu. %s again: the call stays as it is", LogId(dialog.callId),
                 DialogProgress::StateName(dialog.dlgState));
        UpdateGuiCall(guiId, slot.number, slot.displayName);
        record.Reset();
        DrawGuiCall(guiId);
        return;
    }
    switch (dialog.dlgState) {
        case kTrying:
        case kProceeding:
            slot.statusText = CallStatusText(CallStatus::Calling);
            record->statusText = CallStatusText(CallStatus::Calling);
            // Proceeding puts the leg in Ringing, and Trying leaves it in Trying. Both restart the
            // call's start time and hide the clock.
            record->state = dialog.dlgState == kProceeding ? LegState::Ringing : LegState::Trying;
            record->startTime = Now();
            slot.clockFlag = 0;
            StartBlinking(guiId);
            UpdateGuiCall(guiId, slot.number, slot.displayName);
            break;
        case kEarly:
            slot.statusText = CallStatusText(CallStatus::Ringing);
            record->statusText = CallStatusText(CallStatus::Ringing);
            record->state = LegState::Ringing;
            slot.clockFlag = 0;
            StartBlinking(guiId);
            UpdateGuiCall(guiId, slot.number, slot.displayName);
            break;
        case kConfirmed:
            record->state = LegState::Confirmed;
            record->joinTime = Now();
            slot.statusText = CallStatusText(CallStatus::Established);
            record->statusText = CallStatusText(CallStatus::Established);
            slot.clockFlag = 1;
            slot.blinking = 0;
            controls_.duration.text = FormatClock(0);
            StartDurationTimer();
            // A confirmed call of target class 2 makes the manager fetch the active calls again.
            if (record->targetClass == 2) {
                manager_.GetActiveCalls();
            }
            break;
        case kTerminated:
            OnFollowedCallTerminated(record, slot);
            break;
        default:
            break;
    }
    record.Reset();
    DrawGuiCall(guiId);
}

CallLock DialerCore::FollowNewDialog(const DialogInfo& dialog, const HudConfig& hud,
                                     const std::string& otherParty) {
    // Only a live dialog state (trying, proceeding, early or confirmed) creates a record; a
    // terminated or unknown state never does.
    if (dialog.dlgState != kTrying && dialog.dlgState != kProceeding && dialog.dlgState != kEarly &&
        dialog.dlgState != kConfirmed) {
        return {};
    }
    // An early dialog with dir 1 whose remote party is the queue phone is not followed.
    if (dialog.dlgState == kEarly && dialog.dir == 1 && dialog.remote.user == hud.queueSipPhone) {
        return {};
    }
    const int32_t guiId = GetNextFreeGuiID();
    if (guiId == -1) {
        return {};
    }
    CallLock record(manager_.CreateCallRecord(dialog.callId));
    if (!record) {
        WriteLog("[DIALER] Can't allocate memory for new call");
        return {};
    }
    record->callGuid = dialog.callGuid;
    record->guiId = guiId;
    // The record is marked as not placed through the exchange, which is what later sends its
    // dialogs down the followed-call path in OnDlgEvent.
    record->viaExchange = 0;
    record->kind = LegKind::Local;
    record->originator = dialog.dir == 1 ? 1 : 0;
    record->targetClass = TargetClassOfType(hud.GetExtensionType(otherParty));
    manager_.AddActiveCall(record->callId);
    // The new call becomes the manager's active call only when no call is active yet.
    if (manager_.ActiveCall() == 0) {
        manager_.SetActiveCall(record->callId);
    }
    SlotAt(guiId).MarkInUse();
    SlotAt(guiId).incoming = record->originator == 0 ? 1 : 0;
    SetButton(DialerId::kDnd, false, false);
    host_.ControlsChanged();
    WriteLog("[DIALER] Adding new call from Dialog. %llu", LogId(record->callId));
    return record;
}

void DialerCore::OnOwnedCallDialog(const DialogInfo& dialog, CallLock& record, const HudConfig& hud,
                                   const std::string& otherParty) {
    // Only a termination with no transfer, hold, park or playback under way ends an owned call
    // here; any other dialog for it is only logged.
    const bool plainEnd = dialog.dlgState == kTerminated && record->trState == 0 &&
                          record->holdState == 0 && record->parkState == 0 && record->playing == 0;
    if (!plainEnd) {
        WriteLog("[DIALER] This is OWNED call, skip");
        // A confirmed dialog may reclassify the call from the other party's extension type. The
        // call controls are updated only when the new class is not 2.
        if (dialog.dlgState == kConfirmed && record->targetClass != 2) {
            record->targetClass = TargetClassOfType(hud.GetExtensionType(otherParty));
            if (record->targetClass != 2) {
                SetCallControlsState(*record, 1);
                DrawGuiCall(record->guiId);
            }
        }
        return;
    }
    WriteLog("[DIALER] Terminated %llu. State: %d", LogId(record->callId),
             static_cast<int>(record->state));
    record->statusText = CallStatusText(CallStatus::Ended);
    if (ValidSlot(record->guiId)) {
        SlotAt(record->guiId).blinking = 0;
    }
    FinalizeCall(*record);
    record->state = LegState::Closed;
    // Both ids are copied before the records are destroyed. The peer is destroyed in its own
    // scope, with its lock, before the call itself.
    const uint64_t callId = record->callId;
    const uint64_t peerId = record->peerId;
    ForgetActiveCall({callId, peerId});
    {
        CallLock peer(manager_.FindCallRecord(peerId));
        peer.Destroy();
    }
    record.Destroy();
}

void DialerCore::ShowDialogParty(const DialogInfo& dialog, CallRecord& record, GuiCall& slot,
                                 const HudConfig& hud) {
    record.target = dialog.remote.user;
    slot.number = dialog.remote.user;
    slot.numberFlag = 1;
    std::string name;
    // The display name has its HTML entities decoded; if decoding fails, the raw name is used.
    if (!DecodeHtmlEntities(dialog.remote.displayName, name)) {
        name = dialog.remote.displayName;
    }
    // Only a party with neither a host nor a name is named from the exchange's extension list.
    if (dialog.remote.host.empty() && name.empty()) {
        name = ExtensionName(hud, dialog.remote.user);
    }
    record.displayName = name;
    slot.displayName = name;
    slot.nameFlag = 1;
}

void DialerCore::OnFollowedCallTerminated(CallLock& record, GuiCall& slot) {
    WriteLog("[DIALER] Terminated %llu", LogId(record->callId));
    const LegState previous = record->state;
    // Only a call that was ringing or confirmed shows "Ended"; a call ending earlier keeps its
    // last text.
    if (previous == LegState::Ringing || previous == LegState::Confirmed) {
        record->statusText = CallStatusText(CallStatus::Ended);
    }
    const uint64_t callId = record->callId;
    slot.blinking = 0;
    record->state = LegState::Closed;
    FinalizeCall(*record);
    // The clock stops only for a confirmed call in the active slot while it runs, and only if no
    // other connected call remains.
    if (previous == LegState::Confirmed && slot.id == activeSlot_ && durationRunning_) {
        int connected = 0;
        manager_.Calls().CountConnectedCalls(connected);
        if (connected == 0) {
            StopDurationTimer();
        }
    }
    ForgetActiveCall({callId});
    record.Destroy();
    // The DND button is set again only once no call record is left.
    if (manager_.Calls().CountCallRecords() == 0) {
        ApplyDndButton();
    }
}

void DialerCore::ForgetActiveCall(std::initializer_list<uint64_t> legs) {
    // Whether the active call is among the legs is checked before any leg is removed. For example,
    // legs {5, 6} with 6 active and {9, 12} remaining make 9 active; with none remaining, the
    // active call becomes 0.
    bool wasActive = false;
    for (uint64_t leg : legs) {
        wasActive = wasActive || manager_.ActiveCall() == leg;
    }
    for (uint64_t leg : legs) {
        manager_.RemoveActiveCall(leg);
    }
    if (wasActive) {
        const auto& remaining = manager_.ActiveCalls();
        manager_.SetActiveCall(remaining.empty() ? 0 : remaining.front());
    }
}
