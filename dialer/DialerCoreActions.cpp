// What the operator does from the pane: typing, dialling, feature codes, transfers, hanging up,
// do-not-disturb, connecting.
#include <cctype>
#include <cstdio>
#include "calls/CallStatusText.h"

#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "calls/CallRecord.h"
#include "calls/CallTable.h"
#include "calls/FeatureKeyName.h"
#include "calls/ServiceCode.h"
#include "contacts/CContactStore.h"
#include "contacts/CHalyxContact.h"
#include "dialer/DialerCore.h"
#include "platform/StringTable.h"
#include "profile/DialRules.h"
#include "profile/WinConfig.h"
#include "watch/WatchExtension.h"
#include "watch/WatchedPhone.h"

namespace {

constexpr uint32_t kEnterNumberText = 358;
// The transfer key waits for the number of the party to transfer to.
constexpr uint32_t kTransferTargetText = 6310;
// The voice mail transfer key waits for the mailbox to transfer to.
constexpr uint32_t kVoiceMailTargetText = 6756;
// A blind transfer handed to the exchange, before it reports the outcome.
constexpr uint32_t kTransferringText = 6314;
constexpr uint32_t kConnectingText = 394;
constexpr uint32_t kDisconnectingText = 396;
constexpr uint32_t kServiceCodeTransferText = 4166;
constexpr uint32_t kVoiceMailTransferText = 4167;
constexpr uint32_t kTransferRefusedText = 4168;
constexpr uint32_t kPickupFailedText = 4169;
constexpr uint32_t kParkFailedText = 4170;
constexpr uint32_t kCallFailedText = 4400;
// What a slot says of the party held aside while the operator consults another (the call
// manager's word for the held leg).
constexpr int kTransferDelayMs = 10;
// The hang-up key on a line without a call: "No call on line %s to end".
constexpr uint32_t kNoCallToEndText = 6852;

// Extension types the pane hands to the main frame instead of dialling.
constexpr int kTypeUser = 1;
constexpr int kTypeCallPark = 3;
constexpr int kTypePaging = 4;
constexpr int kTypeConference = 6;
constexpr int kTypeAcdGroup = 7;

}  // namespace

// ---- keyboard and input ----

DialerOutcome DialerCore::OnEnterKey() {
    if (SetPhoneNumber(host_.AddressText(), "", NumberMode::kOperatorCall)) {
        return MakeCall(1);
    }
    return {};
}

bool DialerCore::OnInputKey(char key) {
    if (controls_.address.visible) {
        if (!host_.AddressHasFocus()) {
            host_.FocusAddress();
        }
        return true;
    }
    if (std::isalnum(static_cast<unsigned char>(key)) == 0 && key != '*' && key != '#') {
        return false;
    }
    if (!PrepareSlotForInput()) {
        return false;
    }
    DrawGuiCall(activeSlot_);
    return true;
}

bool DialerCore::PrepareSlotForInput() {
    if (Slot(activeSlot_).heldAside != 0) {
        return false;
    }
    bool keepClock = false;
    {
        CallLock record(manager_.FindCallByGuiId(activeSlot_));
        if (record) {
            if (record->trState == TrState::InProgress) {
                return false;
            }
            if (record->trState == TrState::Waiting || record->trState == TrState::Finished) {
                keepClock = true;
            } else {
                const int32_t free = GetNextFreeGuiID();
                if (free == -1) {
                    return false;
                }
                SetActiveGuiID(free);
                SlotAt(free).MarkInUse();
            }
        } else {
            SlotAt(activeSlot_).MarkInUse();
        }
    }
    GuiCall& slot = SlotAt(activeSlot_);
    slot.statusText = strings::Load(kEnterNumberText);
    slot.editing = 1;
    slot.numberFlag = 0;
    slot.nameFlag = 0;
    slot.inputText.clear();
    slot.clockFlag = keepClock ? 1 : 0;
    return true;
}

int DialerCore::OnDialPadKey(char key) {
    if (lineState_ != kLineOnline) {
        return 1;
    }
    if (PrepareSlotForInput()) {
        host_.AppendAddressChar(key);
        DrawGuiCall(activeSlot_);
    }
    return 0;
}

// ---- numbers put into the pane ----

bool DialerCore::SetPhoneNumber(const std::string& number, const std::string& name,
                                NumberMode mode) {
    WriteLog("[DIALER] SetPhoneNumber UN: %s. Param: %d. gui_id: %d.", number.c_str(),
             static_cast<int>(mode), activeSlot_);
    if (Slot(activeSlot_).heldAside != 0) {
        // The slot of a party held aside takes no number: the operator goes back to his call.
        return false;
    }
    CallLock record(manager_.FindCallByGuiId(activeSlot_));
    auto prepare = [this, &name](GuiCall& slot) {
        slot.statusText = strings::Load(kEnterNumberText);
        slot.numberFlag = 0;
        slot.nameFlag = 0;
        slot.clockFlag = 0;
        slot.editing = 1;
        slot.displayName = name;
    };
    if (mode == NumberMode::kShow) {
        if (record) {
            if (SlotAt(activeSlot_).editing != 0) {
                host_.SetAddressText(number);
            } else if (record->state == LegState::Joined) {
                const int32_t free = GetNextFreeGuiID();
                if (free != -1) {
                    SetActiveGuiID(free);
                    GuiCall& slot = SlotAt(free);
                    slot.MarkInUse();
                    prepare(slot);
                    slot.bargeinKind = kBargeinNone;
                    host_.SetAddressText(number);
                    DrawGuiCall(free);
                }
            }
            return false;
        }
        GuiCall& slot = SlotAt(activeSlot_);
        slot.MarkInUse();
        prepare(slot);
        slot.bargeinKind = kBargeinNone;
        host_.SetAddressText(number);
        DrawGuiCall(activeSlot_);
        return false;
    }

    bool accepted = true;
    std::string shown = number;
    if (record) {
        WriteLog("[DIALER] SetPhoneNumber: CID:%llu. [%s] GuIiID: %d", LogId(record->callId),
                 record->target.c_str(), activeSlot_);
        if (record->trState != 0) {
            if (mode != NumberMode::kDialAsIs) {
                host_.SetAddressText(number);
                if (SlotAt(activeSlot_).transferState == 0) {
                    record->transferType = TransferType::Blind;
                } else if (IsConsultative(mode)) {
                    record->transferType = TransferType::Attended;
                }
                ScheduleTransfer();
            }
            return false;
        }
        const int32_t free = GetNextFreeGuiID();
        if (free == -1) {
            return false;
        }
        WriteLog("[DIALER] SetPhoneNumber: Next free gui id = %d", free);
        const int32_t previous = activeSlot_;
        SetActiveGuiID(free);
        SlotAt(free).MarkInUse();
        SlotAt(free).bargeinKind = kBargeinNone;
        DrawGuiCall(previous);
        record.Reset();
    } else {
        WriteLog("[DIALER] SetPhoneNumber: New Call");
        GuiCall& slot = SlotAt(activeSlot_);
        slot.MarkInUse();
        if (number.empty()) {
            // Nothing typed: the box offers the last number again.
            shown = slot.number;
            accepted = false;
        }
        slot.number.clear();
        slot.displayName.clear();
        slot.bargeinKind = kBargeinNone;
    }
    GuiCall& slot = SlotAt(activeSlot_);
    prepare(slot);
    host_.SetAddressText(shown);
    DrawGuiCall(activeSlot_);
    if (number.empty()) {
        // The box asks for a number: the keyboard goes there, wherever it was, or the digits
        // typed next go to a card or a list and Return runs its action. The last number offered
        // again is selected: the next key dials it, and digits typed replace it rather than run
        // on from it into a number nobody meant.
        SelectAddress();
    }
    return accepted;
}

std::optional<std::string> DialerCore::ServiceOf(const std::string& number, NumberMode mode) const {
    static const ProgKeyList kNoProfileKeys;
    const ProgKeyList& keys = config_ != nullptr ? config_->GetProgKeyList() : kNoProfileKeys;
    if (std::optional<std::string> service = ServiceOfDialled(keys, number)) {
        return service;
    }
    if (rules_ == nullptr || !GoesThroughDialRules(mode)) {
        return std::nullopt;
    }
    // What the dial rules make of the number is what is dialled: a rule may turn it into a code.
    return ServiceOfDialled(keys, rules_->Apply(number));
}

// ---- dialling ----

std::string DialerCore::DisplayNameFor(const std::string& number, GuiCall& slot) {
    std::string name = slot.displayName;
    if (name.empty() && config_ != nullptr) {
        if (const WatchExtension* watched = config_->GetHudConfig().FindWatchExtension(number)) {
            name = watched->GetDisplayName();
        }
    }
    if (name.empty() && contacts_ != nullptr) {
        slot.nameFlag = 0;
        if (const CHalyxContact* contact = contacts_->FindContactByNumber(number)) {
            name = contact->displayName;
        }
    }
    slot.displayName = name;
    slot.nameFlag = name.empty() ? 0 : 1;
    return name;
}

void DialerCore::DialNumber(bool serviceCall, const std::string& number, const std::string& shown,
                            const std::string& name, const std::string& okStatus) {
    // A new call of the operator's: a park asked for before is over, whatever it did.
    ForgetPark();
    const bool ok = manager_.MakeCall(serviceCall, number, name, activeSlot_);
    GuiCall& slot = SlotAt(activeSlot_);
    host_.SetAddressText("");
    slot.free = ok ? 0 : 1;
    slot.editing = 0;
    slot.numberFlag = 1;
    if (ok) {
        slot.statusText = okStatus;
    } else {
        slot.statusText = strings::Load(kCallFailedText);
    }
    slot.number = shown;
    DrawGuiCall(activeSlot_);
}

DialerOutcome DialerCore::MakeCallClick() {
    if (controls_.At(DialerId::kCall).disabled || lineState_ != kLineOnline) {
        return {};
    }
    WriteLog("[DIALER] MakeCallClick: nGuiIndex = %d", activeSlot_);
    if (SetPhoneNumber(host_.AddressText(), "", NumberMode::kOperatorCall)) {
        return MakeCall(1);
    }
    return {};
}

DialerOutcome DialerCore::FrameRequestFor(const std::string& number) {
    DialerOutcome outcome;
    if (config_ == nullptr || config_->GetHudConfig().FindWatchExtension(number) == nullptr) {
        return outcome;
    }
    WatchedPhone* phone = FindWatchedPhone(number);
    if (phone == nullptr || phone->ownPhone != 0 ||
        (phone->lineState != 0 && phone->lineState != 2 && phone->lineState != 3)) {
        return outcome;
    }
    const bool park = phone->type == kTypeCallPark;
    if (!park && phone->type != kTypePaging && phone->type != kTypeConference &&
        phone->type != kTypeAcdGroup) {
        return outcome;
    }
    outcome.phone = phone;
    if (park && phone->dialogSubscribed == 1) {
        outcome.request = DialerOutcome::FrameRequest::ParkOrPickup;
        outcome.mode = NumberMode::kCall;
        outcome.refusedWarning = phone->lineState == 3 ? strings::Load(kPickupFailedText, {number})
                                                       : strings::Load(kParkFailedText, {number});
    } else {
        outcome.request = DialerOutcome::FrameRequest::MakeCall;
        outcome.mode = NumberMode::kDialAsIs;
    }
    return outcome;
}

DialerOutcome DialerCore::MakeCall(int fromUser) {
    const std::string text = AddressText();
    if (text.empty()) {
        return {};
    }
    const std::string number = rules_ != nullptr ? rules_->Apply(text) : text;
    if (number.empty()) {
        return {};
    }
    GuiCall& slot = SlotAt(activeSlot_);
    if (IsServiceCodeText(number)) {
        if (config_ == nullptr) {
            return {};
        }
        const ProgKeyList& keys = config_->GetProgKeyList();
        int mode = 0;
        const bool allowed = keys.MatchMonitorCode(number, mode) != 0
                                 ? number.size() > 3
                                 : keys.IsFeatureCode(number) != 0;
        if (!allowed) {
            WriteLog("WARNING: Service code not allowed. %s", number.c_str());
            return {};
        }
        std::string shown = FeatureKeyName(keys, number);
        if (shown.empty()) {
            shown = number;
        }
        DialNumber(true, number, shown, "", CallStatusText(CallStatus::Requesting));
    } else {
        if (fromUser != 0) {
            DialerOutcome toFrame = FrameRequestFor(number);
            if (!toFrame.IsEmpty()) {
                return toFrame;
            }
        }
        const std::string name = DisplayNameFor(number, slot);
        DialNumber(false, number, number, name, CallStatusText(CallStatus::Calling));
    }
    if (slot.free == 0) {
        SetButton(DialerId::kDnd, false, false);
        host_.ControlsChanged();
    }
    return {};
}

void DialerCore::CallEnteredNumber() {
    const std::string text = AddressText();
    if (text.empty()) {
        return;
    }
    const std::string name = DisplayNameFor(text, SlotAt(activeSlot_));
    DialNumber(true, text, text, name, CallStatusText(CallStatus::Calling));
}

void DialerCore::MakeBargeinCall(const std::string& extension, int kind) {
    const std::string text = AddressText();
    if (text.empty()) {
        return;
    }
    GuiCall& slot = SlotAt(activeSlot_);
    const std::string name = DisplayNameFor(text, slot);
    const std::string label = CallStatusText(kind == 1   ? CallStatus::ListenIn
                                             : kind == 2 ? CallStatus::Whisper
                                                         : CallStatus::BargeIn);
    const char* code = kind == 1 ? "*91" : kind == 2 ? "*92" : "*93";
    slot.bargeinKind = kind == 1 ? kBargeinListen : kind == 2 ? kBargeinWhisper : kBargeinBargeIn;
    const std::string number = code + extension;
    // The slot names the monitored extension, never the service code that reaches it.
    DialNumber(true, number, extension, name, label);
    CallLock record(manager_.FindCallByGuiId(activeSlot_));
    if (record && record->serviceCall != 0) {
        record->monitorMode = kind;
        record->target = extension;
    }
}

DialerOutcome DialerCore::OnVoiceMailClick() {
    std::string code;
    if (config_ == nullptr ||
        config_->GetProgKeyList().GetCodeByKind(ProgKeyList::kKindVoiceMail, code) == 0) {
        return {};
    }
    // Only a number the pane took is dialled: a refusal (no free slot) leaves the box as it was.
    if (SetPhoneNumber(code, "", NumberMode::kServiceKey)) {
        return MakeCall(0);
    }
    return {};
}

DialerOutcome DialerCore::OnParkClick() {
    std::string code;
    if (controls_.At(DialerId::kPark).disabled || config_ == nullptr ||
        config_->GetProgKeyList().GetCodeByKind(ProgKeyList::kKindCallPark, code) == 0) {
        return {};
    }
    // The call the key parks is the one the pane shows as it is pressed; the service call takes a
    // slot of its own.
    const int32_t parked = Slot(activeSlot_).free == 0 ? activeSlot_ : -1;
    if (SetPhoneNumber(code, "", NumberMode::kServiceKey)) {
        DialerOutcome outcome = MakeCall(0);
        if (Slot(activeSlot_).free == 0 && activeSlot_ != parked) {
            parkSlot_ = activeSlot_;
            parkedSlot_ = parked;
        }
        return outcome;
    }
    return {};
}

// ---- transfers ----

void DialerCore::ScheduleTransfer() {
    host_.SetTimer(kTimerTransfer, kTransferDelayMs);
}

void DialerCore::BeginTransferInput(CallRecord& record, CallRecord* peer, int32_t guiId,
                                    uint32_t prompt) {
    record.trState = TrState::Waiting;
    if (peer != nullptr) {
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
    host_.SetAddressText("");
    DrawGuiCall(guiId);
    SelectAddress();
}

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
        record = std::move(peer);
    }
    slot.voiceMailTransferState = 0;
    if (record->transferType == 0) {
        record->transferType = TransferType::Blind;
        slot.transferState = 3;
        slot.parkState = 0;
    }
    if (record->trState == TrState::Waiting || record->trState == TrState::InProgress) {
        slot.parkState = 0;
        ScheduleTransfer();
        return;
    }
    CallLock peer(manager_.FindCallRecord(record->peerId));
    BeginTransferInput(*record, peer.get(), activeSlot_, kTransferTargetText);
}

void DialerCore::OnVoiceMailTransferClicked() {
    if (controls_.At(DialerId::kVoiceMailTransfer).disabled) {
        return;
    }
    CallLock record(manager_.FindCallByGuiId(activeSlot_));
    if (!record) {
        return;
    }
    GuiCall& slot = SlotAt(activeSlot_);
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
    BeginTransferInput(*record, peer.get(), activeSlot_, kVoiceMailTargetText);
}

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
    SelectAddress();
}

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
    if (record->kind == LegKind::Remote) {
        const int32_t type = record->transferType;
        const int32_t phase = record->trState;
        if (!UseLocalLeg(record)) {
            return {};
        }
        record->transferType = type;
        record->trState = phase;
    }
    if ((record->trState == 0 && record->holdPhase == 0) || record->state != LegState::Joined) {
        WriteLog("[DIALER] TransferCall. Neither transfer nor joined");
        return {};
    }
    WriteLog("[DIALER] TransferCall. Type: %d", record->transferType);
    DialerOutcome outcome;
    std::string target;
    std::string name;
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
    manager_.TransferCall(*record, target, heldSlot);
    return {};
}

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
        return refuse(strings::Load(kServiceCodeTransferText), DialerOutcome::kIconError);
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
    if (phone != nullptr && phone->ownPhone == 0) {
        std::string failure;
        if (slot.voiceMailTransferState != 0 && phone->type != kTypeUser) {
            failure = strings::Load(kVoiceMailTransferText);
        } else if (record->transferType == TransferType::Attended &&
                   (phone->type == kTypeCallPark || phone->type == kTypePaging ||
                    phone->type == kTypeConference || phone->type == kTypeAcdGroup)) {
            failure = strings::Load(kTransferRefusedText, {target});
        }
        if (!failure.empty()) {
            WriteLog("[DIALER] Error TransferCall. %s", failure.c_str());
            return refuse(failure, DialerOutcome::kIconWarning);
        }
    }
    name = watched->GetDisplayName();
    return true;
}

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
        peer->target = record.target;
        peer->holdPhase = 0;
        peer->holdState = 0;
    }
    record.target = target;
    record.trState = TrState::InProgress;
    host_.SetAddressText("");
    // The request for the target is over: the slot says what is happening to whom.
    slot.statusText = strings::Load(kTransferringText);
    slot.editing = 0;
    slot.numberFlag = 1;
    slot.number = target;
    slot.nameFlag = 1;
    slot.displayName = name;
}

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
    UpdateGuiCall(guiId, number, name);
    DrawGuiCall(guiId);
    // The pane goes on to show the consultation: the party who waits is told aside.
    if (guiId != activeSlot_) {
        host_.TellCallAside(-1, held.statusText, name, number);
    }
}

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
    record->trState = TrState::Finished;
    {
        CallLock consultation(manager_.FindCallRecord(record->relatedId));
        if (consultation) {
            consultation->statusText = CallStatusText(CallStatus::TransferSucceeded);
            consultation->target = record->target;
            consultation->displayName = record->displayName;
            if (ValidSlot(consultation->guiId)) {
                GuiCall& other = SlotAt(consultation->guiId);
                release(other, 0);
                other.inputText.clear();
                DrawGuiCall(consultation->guiId);
                RemoveGuiCall(*consultation);
            }
        }
    }
    manager_.TransferCall(*record, record->target, guiId);
}

// ---- hanging up ----

std::string DialerCore::OnHangUpClick() {
    const GuiCall& line = Slot(activeSlot_);
    if (activeSlot_ != kVoiceMailSlot && line.free != 0 && line.heldAside == 0) {
        CallLock record(manager_.FindCallByGuiId(activeSlot_));
        if (!record) {
            // The operator does not see that the line she is on has no call while others do.
            return strings::Load(kNoCallToEndText, {std::to_string(activeSlot_ + 1)});
        }
    }
    if (!controls_.At(DialerId::kHangUp).disabled) {
        ProcessCallCancel();
    }
    return {};
}

void DialerCore::ProcessCallCancel() {
    WriteLog("[DIALER] ProcessCallCancel: GuiID = %d", activeSlot_);
    if (Slot(activeSlot_).heldAside != 0) {
        return;
    }
    const int32_t previous = activeSlot_;
    bool closed = false;
    {
        CallLock record(manager_.FindCallByGuiId(activeSlot_));
        if (record) {
            if (!UseLocalLeg(record)) {
                return;
            }
            const bool controlled = record->viaExchange != 0;
            if (controlled && record->trState == TrState::Waiting) {
                // The pending transfer is cancelled by the empty target its timer then finds.
                host_.SetAddressText("");
                record.Reset();
                if (controls_.At(DialerId::kVoiceMailTransfer).disabled) {
                    OnCallTransferClicked();
                } else {
                    OnVoiceMailTransferClicked();
                }
                return;
            }
            if (controlled && record->trState == TrState::InProgress) {
                // The party held aside comes back to this call's slot with the operator.
                ReturnHeldAside(*record, record->relatedId);
                manager_.CancelTransfer(record);
                return;
            }
            closed = HangUpCall(record);
        } else {
            ResetSlotToFree(SlotAt(activeSlot_));
            const int32_t free = GetNextFreeGuiID();
            if (free != -1) {
                SetActiveGuiID(free);
            }
        }
    }
    if (activeSlot_ != previous) {
        DrawGuiCall(previous);
    }
    ShowActiveSlotAfterHangUp(closed);
}

bool DialerCore::HangUpCall(CallLock& record) {
    GuiCall& slot = SlotAt(activeSlot_);
    const bool controlled = record->viaExchange != 0;
    if (controlled && record->state == LegState::Ringing &&
        manager_.Calls().CountCallsOnGuiId(activeSlot_) == 1) {
        ResetSlotToFree(slot);
        RemoveGuiCall(*record);
    }
    if (!controlled) {
        // A call of the telephone the console only follows is closed through the exchange too.
        record->viaExchange = 1;
        if (slot.bargeinKind != kBargeinNone) {
            record->monitorMode = 3;
        }
        record->state = LegState::Ringing;
    }
    const uint64_t callId = record->callId;
    record.Reset();
    int32_t next = 0;
    const bool closed = manager_.CloseCall(callId, next) != 0;
    if (closed) {
        int connected = 0;
        manager_.Calls().CountConnectedCalls(connected);
        if (connected == 0) {
            StopDurationTimer();
        }
        slot.MarkFree();
        slot.blinking = 0;
        slot.bargeinKind = kBargeinNone;
        ApplyDndButton();
    }
    SetActiveGuiID(next);
    return closed;
}

void DialerCore::ShowActiveSlotAfterHangUp(bool closed) {
    GuiCall& active = SlotAt(activeSlot_);
    if (!closed) {
        host_.SetAddressText("");
        active.editing = 0;
        active.numberFlag = 0;
        active.nameFlag = 0;
        active.clockFlag = 0;
        active.inputText.clear();
        active.statusText = PresenceStatusText();
    } else {
        CallLock record(manager_.FindCallByGuiId(activeSlot_));
        if (record && record->viaExchange != 0) {
            active.statusText = record->statusText;
            active.number = record->target;
            active.displayName = record->displayName;
            if (record->state == LegState::Joined) {
                ShowElapsed(*record);
                active.clockFlag = 1;
                StartDurationTimer();
            }
        }
    }
    DrawGuiCall(activeSlot_);
}

// ---- do-not-disturb and the connection ----

void DialerCore::OnDndClick() {
    if (controls_.At(DialerId::kDnd).disabled || dndState_ == kDndUnknown ||
        manager_.Calls().CountCallRecords() > 0 || config_ == nullptr) {
        return;
    }
    const std::string& phone = config_->GetHudConfig().queueSipPhone;
    manager_.UpdateOnlineStatus(phone, dndState_ == kDndOff ? "DND" : "Online");
}

void DialerCore::OnConnectClick() {
    const int32_t state = manager_.Connection().State();
    DialerControls::Button& button = controls_.At(DialerId::kConnection);
    if (state == ConnectionState::Connecting || state == ConnectionState::Connected) {
        const std::string text = strings::Load(kDisconnectingText);
        button.tip = text;
        button.toggled = false;
        button.handCursor = false;
        controls_.status.text = text;
        host_.ControlsChanged();
        manager_.DisconnectByUser();
        return;
    }
    if (state == ConnectionState::Disconnected) {
        host_.KillReconnectTimer();
        const std::string text = strings::Load(kConnectingText);
        button.toggled = false;
        button.handCursor = false;
        button.tip = text;
        controls_.status.text = text;
        host_.ControlsChanged();
        manager_.ConnectByUser();
    }
}
