// The transfers from the pane: the target asked for and read, a blind transfer handed to the
// exchange, a consultation with the party held aside and its completion, and the voice-mail
// transfer.
#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "calls/CallRecord.h"
#include "calls/CallStatusText.h"
#include "calls/CallTable.h"
#include "contacts/CContactStore.h"
#include "contacts/CHalyxContact.h"
#include "dialer/DialerCore.h"
#include "platform/StringTable.h"
#include "profile/DialRules.h"
#include "profile/WinConfig.h"
#include "watch/ExtensionType.h"
#include "watch/WatchExtension.h"
#include "watch/WatchedPhone.h"

namespace {

// The transfer timer's one tick: the prepared transfer is carried out once the event that
// prepared it is done.
constexpr int kTransferDelayMs = 10;

}  // namespace

void DialerCore::ScheduleTransfer() {
    host_.SetTimer(kTimerTransfer, kTransferDelayMs);
}

// Opens the address box for a transfer target. The call waits for the target, and its peer, if
// any, is marked to go on hold. The slot's party lines are hidden. With editing set, DrawGuiCall
// shows the box. Clearing inputText keeps DrawGuiCall from putting an earlier entry back into it.
void DialerCore::BeginTransferInput(CallRecord& record, CallRecord* peer, int32_t guiId,
                                    StringId prompt) {
    record.trState = TrState::Waiting;
    if (peer != nullptr) {
        // Any transfer mark on the peer is cleared, so only the leg on this slot carries the
        // transfer.
        peer->trState = 0;
        peer->holdPhase = 1;
        peer->holdState = HoldState::AcceptOn;
    }
    GuiCall& slot = SlotAt(guiId);
    slot.statusText = strings::Load(prompt);
    slot.number.clear();
    slot.displayName.clear();
    slot.inputText.clear();
    slot.numberFlag = 0;
    slot.editing = 1;
    slot.nameFlag = 0;
    // The box is emptied before it is drawn, because DrawGuiCall only writes into it when
    // inputText is non-empty.
    host_.SetAddressText("");
    DrawGuiCall(guiId);
    // Selection comes after the draw, which is what makes the box visible.
    SelectAddress();
}

// The Transfer key works on the leg that is the manager's active call. A first press chooses a
// blind transfer and opens the box for a target. A press while a target is asked for or being sent
// hands over to the transfer timer instead of opening the box again.
void DialerCore::OnCallTransferClicked() {
    if (controls_.At(DialerId::kTransfer).disabled) {
        return;
    }
    WriteLog("[DIALER] OnCallTransferClicked. GUIndex: %d", activeSlot_);
    CallLock record(manager_.FindCallByGuiId(activeSlot_));
    if (!record) {
        WriteLog("[DIALER] Active call is null. guid=%d", activeSlot_);
        return;
    }
    GuiCall& slot = SlotAt(activeSlot_);
    // The slot may hold the leg that is not the active call. Its peer is taken instead, but only
    // when the peer is the active one.
    if (record->callId != manager_.ActiveCall()) {
        WriteLog("[DIALER] Call is not active, set active call. Cur: %llu, Active: %llu",
                 LogId(record->callId), LogId(manager_.ActiveCall()));
        CallLock peer(manager_.FindCallRecord(record->peerId));
        if (!peer) {
            WriteLog("[DIALER] WARNING: Joined call is NULL. Joined callID: %llu, LocalCall: %llu",
                     LogId(record->peerId), LogId(record->callId));
            slot.parkState = 0;
            ScheduleTransfer();
            return;
        }
        if (peer->callId != manager_.ActiveCall()) {
            WriteLog("[DIALER] WARNING: No active call in GUIndex %d", activeSlot_);
            slot.parkState = 0;
            ScheduleTransfer();
            return;
        }
        peer->guiId = activeSlot_;
        // From here on, the peer leg stands for the slot's call, and it now carries this slot's
        // id.
        record = std::move(peer);
    }
    slot.voiceMailTransferState = 0;
    // A transferType of 0 means no transfer has been chosen yet. State 3 draws the key as enabled
    // and chosen (3&1 is 1, and 3==3). State 0 disables the key, as done here for park.
    if (record->transferType == 0) {
        record->transferType = TransferType::Blind;
        slot.transferState = 3;
        slot.parkState = 0;
    }
    // Park is switched off on this path too, so it cannot be pressed while the transfer is
    // pending.
    if (record->trState == TrState::Waiting || record->trState == TrState::InProgress) {
        slot.parkState = 0;
        ScheduleTransfer();
        return;
    }
    CallLock peer(manager_.FindCallRecord(record->peerId));
    BeginTransferInput(*record, peer.get(), activeSlot_, StringId::kTransferPrompt);
}

// The voice-mail key follows the Transfer key, with two differences. It clears the Transfer key's
// state, and only a waiting transfer is handed to the timer. A transfer already in progress opens
// the box anew.
void DialerCore::OnVoiceMailTransferClicked() {
    if (controls_.At(DialerId::kVoiceMailTransfer).disabled) {
        return;
    }
    CallLock record(manager_.FindCallByGuiId(activeSlot_));
    if (!record) {
        return;
    }
    GuiCall& slot = SlotAt(activeSlot_);
    // With transferState at 0, StartBlindTransfer builds an "ar:" address. EndText and
    // OnRequestFailed read that address as a transfer to voice mail.
    slot.transferState = 0;
    if (record->transferType == 0) {
        record->transferType = TransferType::Blind;
        slot.voiceMailTransferState = 3;
        slot.parkState = 0;
    }
    if (record->trState == TrState::Waiting) {
        slot.parkState = 0;
        ScheduleTransfer();
        return;
    }
    CallLock peer(manager_.FindCallRecord(record->peerId));
    BeginTransferInput(*record, peer.get(), activeSlot_, StringId::kVoiceMailTransferPrompt);
}

// An empty target abandons the transfer. Both legs lose their transfer and hold marks. The box
// closes, and the slot shows the call's own party and status again.
void DialerCore::CancelEmptyTransfer(CallRecord& record, GuiCall& slot) {
    WriteLog("[DIALER] Empty target. Cancel transfer");
    slot.nameFlag = 1;
    slot.numberFlag = 1;
    slot.editing = 0;
    auto clear = [](CallRecord& leg) {
        leg.transferType = 0;
        leg.trState = 0;
        leg.holdPhase = 0;
        leg.holdState = 0;
    };
    clear(record);
    {
        CallLock peer(manager_.FindCallRecord(record.peerId));
        if (peer) {
            clear(*peer);
        }
    }
    // State 1 makes all three keys enabled but not chosen (1&1 is 1, but 1 is not 3).
    slot.transferState = 1;
    slot.voiceMailTransferState = 1;
    slot.parkState = 1;
    slot.statusText = record.statusText;
    slot.number = record.target;
    slot.displayName = record.displayName;
    DrawGuiCall(slot.id);
}

void DialerCore::OfferRefusedTargetAgain(uint64_t callId) {
    // The call may have ended while the box was open: only a slot still waiting for the target
    // gets the text back for correction.
    {
        CallLock again(manager_.FindCallRecord(callId));
        if (!again || again->guiId != activeSlot_ || !ValidSlot(activeSlot_) ||
            Slot(activeSlot_).editing == 0) {
            return;
        }
    }
    // The text is selected so the operator can correct it or type over it.
    SelectAddress();
}

// Swaps a remote leg for its peer, which is the local leg, and moves the slot id to it. The
// manager's active-call mark moves too, but only if the remote leg held it. Returns false, leaving
// the record untouched, when there is no peer. Any leg that is not remote is kept as it is.
bool DialerCore::UseLocalLeg(CallLock& record) {
    if (record->kind != LegKind::Remote) {
        return true;
    }
    CallLock local(manager_.FindCallRecord(record->peerId));
    if (!local) {
        return false;
    }
    local->guiId = record->guiId;
    if (manager_.ActiveCall() == record->callId) {
        manager_.RemoveActiveCall(record->callId);
        manager_.AddActiveCall(local->callId);
        manager_.SetActiveCall(local->callId);
    }
    record = std::move(local);
    return true;
}

DialerOutcome DialerCore::TransferCall() {
    WriteLog("[DIALER] TransferCall.");
    CallLock record(manager_.FindCallByGuiId(activeSlot_));
    if (!record) {
        return {};
    }
    // The click handlers may have marked the remote leg. Its transfer type and phase are copied
    // onto the local leg that goes on.
    if (record->kind == LegKind::Remote) {
        const int32_t type = record->transferType;
        const int32_t phase = record->trState;
        if (!UseLocalLeg(record)) {
            return {};
        }
        record->transferType = type;
        record->trState = phase;
    }
    // The call must be joined and in a transfer or hold phase. Otherwise nothing happens and the
    // outcome stays empty.
    if ((record->trState == 0 && record->holdPhase == 0) || record->state != LegState::Joined) {
        WriteLog("[DIALER] TransferCall. Neither transfer nor joined");
        return {};
    }
    WriteLog("[DIALER] TransferCall. Type: %d", record->transferType);
    DialerOutcome outcome;
    std::string target;
    std::string name;
    // A nonzero relatedId means the consultation call already exists, so no target is read. A
    // failed read returns the outcome, which is empty for a cancelled transfer and carries the
    // message for a refused one.
    if (record->relatedId == 0 && !ReadTransferTarget(record, target, name, outcome)) {
        return outcome;
    }
    const int32_t guiId = activeSlot_;
    if (record->transferType == TransferType::Attended && record->relatedId != 0) {
        WriteLog("[DIALER] \n******** Consultative transfer ***********");
        CompleteConsultation(record);
        return {};
    }
    // The slot of the party that waits while the operator consults the target.
    int32_t heldSlot = guiId;
    {
        CallLock peer(manager_.FindCallRecord(record->peerId));
        if (record->transferType == TransferType::Blind) {
            StartBlindTransfer(*record, peer.get(), target, name);
        } else if (record->transferType == TransferType::Attended) {
            WriteLog("[DIALER] \n******** Consultative transfer ***********");
            heldSlot = StartConsultation(*record, peer.get(), target, name);
        }
    }
    DrawGuiCall(guiId);
    // For a blind transfer, or when no free slot was found, heldSlot is still the active slot.
    manager_.TransferCall(*record, target, heldSlot);
    return {};
}

// Turns the box's text into a target and a display name. Feature codes are refused. The dial rules
// are applied, or the text is used as typed when there are none. An extension that is not watched
// takes its name from the contacts. A watched one takes the name from its watch entry, after the
// type checks.
bool DialerCore::ReadTransferTarget(CallLock& record, std::string& target, std::string& name,
                                    DialerOutcome& outcome) {
    GuiCall& slot = SlotAt(activeSlot_);
    const std::string text = AddressText();
    if (text.empty()) {
        CancelEmptyTransfer(*record, slot);
        return false;
    }
    // A refusal is shown once the transfer has returned; the call waits for another target.
    auto refuse = [&outcome, &record](const std::string& why, DialerOutcome::MessageIcon icon) {
        outcome.message = why;
        outcome.icon = icon;
        outcome.refusedTransferCall = record->callId;
        return false;
    };
    if (config_ != nullptr && config_->GetProgKeyList().IsFeatureCode(text) != 0) {
        return refuse(strings::Load(StringId::kServiceCodeTransfer), DialerOutcome::kIconError);
    }
    target = rules_ != nullptr ? rules_->Apply(text) : text;
    const WatchExtension* watched =
        config_ != nullptr ? config_->GetHudConfig().FindWatchExtension(target) : nullptr;
    if (watched == nullptr) {
        if (contacts_ != nullptr) {
            slot.nameFlag = 0;
            if (const CHalyxContact* contact = contacts_->FindContactByNumber(target)) {
                name = contact->displayName;
            }
        }
        return true;
    }
    WatchedPhone* phone = FindWatchedPhone(target);
    // Only a watched phone that is found and is not the operator's own is checked. For example, a
    // voice-mail transfer to a park orbit is refused because that is not a user extension.
    if (phone != nullptr && phone->ownPhone == 0) {
        std::string failure;
        if (slot.voiceMailTransferState != 0 && phone->type != kExtUser) {
            failure = strings::Load(StringId::kVoiceMailTransfer);
        } else if (record->transferType == TransferType::Attended &&
                   (phone->type == kExtCallPark || phone->type == kExtPaging ||
                    phone->type == kExtConference || phone->type == kExtAcdGroup)) {
            failure = strings::Load(StringId::kTransferRefused, {target});
        }
        if (!failure.empty()) {
            WriteLog("[DIALER] Error TransferCall. %s", failure.c_str());
            return refuse(failure, DialerOutcome::kIconWarning);
        }
    }
    name = watched->GetDisplayName();
    return true;
}

// Sends the blind transfer's address to both legs. A Transfer-key press (state 3) gives "tel:"
// plus the target, and a voice-mail press (state 0) gives "ar:" plus the target. The peer is
// released from hold and takes part in the transfer.
void DialerCore::StartBlindTransfer(CallRecord& record, CallRecord* peer, const std::string& target,
                                    const std::string& name) {
    GuiCall& slot = SlotAt(activeSlot_);
    const std::string address = (slot.transferState != 0 ? "tel:" : "ar:") + target;
    record.dialledNumber = target;
    record.transferTargetName = name;
    record.transferTarget = address;
    if (peer != nullptr) {
        peer->transferTarget = address;
        peer->dialledNumber = target;
        peer->transferTargetName = name;
        peer->trState = TrState::InProgress;
        peer->displayName = name;
        // The peer takes the record's old target here, before the record's target is overwritten
        // below.
        peer->target = record.target;
        peer->holdPhase = 0;
        peer->holdState = 0;
    }
    record.target = target;
    record.trState = TrState::InProgress;
    host_.SetAddressText("");
    // The request for the target is over: the slot says what is happening to whom.
    slot.statusText = strings::Load(StringId::kTransferring);
    slot.editing = 0;
    slot.numberFlag = 1;
    slot.number = target;
    slot.nameFlag = 1;
    slot.displayName = name;
}

// Starts an attended transfer. The peer goes on hold, in a free slot of its own when one is left.
// The record becomes the call to the target, and the active slot shows it as Calling. Returns the
// slot the waiting party is in, which is then passed to the manager.
int32_t DialerCore::StartConsultation(CallRecord& record, CallRecord* peer,
                                      const std::string& target, const std::string& name) {
    GuiCall& slot = SlotAt(activeSlot_);
    int32_t heldSlot = activeSlot_;
    if (peer != nullptr) {
        // The party put on hold keeps a slot of its own while a free one is left: the operator
        // sees who waits, and the consultation has the active slot.
        const int32_t free = GetNextFreeGuiID();
        if (free != -1) {
            heldSlot = free;
            ShowHeldAside(free, record.target, record.displayName);
        }
        // The peer takes over the record's old number, target and name before those are
        // overwritten for the new call.
        peer->trState = 0;
        peer->holdPhase = 1;
        peer->holdState = HoldState::AcceptOn;
        peer->guiId = heldSlot;
        peer->dialledNumber = record.dialledNumber;
        peer->target = record.target;
        peer->displayName = record.displayName;
        peer->notify = 0;
    }
    record.holdPhase = 0;
    record.holdState = 0;
    record.trState = TrState::InProgress;
    record.target = target;
    record.displayName = name;
    // Without a config, ownParty is empty.
    record.ownParty = config_ != nullptr ? config_->GetHudConfig().username : "";
    host_.SetAddressText("");
    slot.MarkInUse();
    slot.statusText = CallStatusText(CallStatus::Calling);
    // Whom the operator calls shows with the first step, so that it is heard in one notice with
    // the party put on hold.
    slot.editing = 0;
    slot.number = target;
    slot.numberFlag = 1;
    slot.displayName = name;
    slot.nameFlag = name.empty() ? 0 : 1;
    slot.clockFlag = 0;
    return heldSlot;
}

// Marks a slot as the party waiting aside. DrawGuiCall reads heldAside to disable hang-up, and
// OnHoldKey reads it to refuse hold. For a slot that is not active, DrawGuiCall only repaints it
// while calls exist, so the pane's lines keep showing the consultation.
void DialerCore::ShowHeldAside(int32_t guiId, const std::string& number, const std::string& name) {
    GuiCall& held = SlotAt(guiId);
    held.MarkInUse();
    held.heldAside = 1;
    held.blinking = 0;
    held.editing = 0;
    held.clockFlag = 0;
    held.statusText = CallStatusText(CallStatus::Held);
    held.number = number;
    held.numberFlag = 1;
    held.displayName = name;
    held.nameFlag = name.empty() ? 0 : 1;
    // UpdateGuiCall does nothing when the number is empty, so such a slot gets no tooltip.
    UpdateGuiCall(guiId, number, name);
    DrawGuiCall(guiId);
    // The pane goes on to show the consultation: the party who waits is told aside.
    if (guiId != activeSlot_) {
        host_.TellCallAside(-1, held.statusText, name, number);
    }
}

// Second step of an attended transfer. Both slots are freed with the text TransferSucceeded, and
// only the active slot keeps its clock shown. Because the record is Finished and its slot showed
// TransferSucceeded, FinalizeCall tells nothing aside when these legs end.
void DialerCore::CompleteConsultation(CallLock& record) {
    WriteLog("[DIALER] Already transfered , %llu", LogId(record->relatedId));
    const int32_t guiId = activeSlot_;
    auto release = [](GuiCall& freed, int32_t clock) {
        freed.statusText = CallStatusText(CallStatus::TransferSucceeded);
        freed.MarkFree();
        freed.editing = 0;
        freed.numberFlag = 1;
        freed.nameFlag = 1;
        freed.clockFlag = clock;
    };
    release(SlotAt(guiId), 1);
    RemoveGuiCall(*record);
    DrawGuiCall(guiId);
    // Finished is the state that FinalizeCall's check for a transfer already told reads.
    record->trState = TrState::Finished;
    {
        CallLock consultation(manager_.FindCallRecord(record->relatedId));
        if (consultation) {
            consultation->statusText = CallStatusText(CallStatus::TransferSucceeded);
            consultation->target = record->target;
            consultation->displayName = record->displayName;
            // A consultation whose slot id is not valid gets only its record updated.
            if (ValidSlot(consultation->guiId)) {
                GuiCall& other = SlotAt(consultation->guiId);
                release(other, 0);
                other.inputText.clear();
                DrawGuiCall(consultation->guiId);
                RemoveGuiCall(*consultation);
            }
        }
    }
    // guiId is the active slot as it was on entry.
    manager_.TransferCall(*record, record->target, guiId);
}
