// What the operator does from the pane: typing, dialling, feature codes, parking, hanging up,
// do-not-disturb, connecting (the transfers are DialerCoreTransfers.cpp's).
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
#include "watch/ExtensionType.h"
#include "watch/WatchExtension.h"
#include "watch/WatchedPhone.h"

// ---- keyboard and input ----

DialerOutcome DialerCore::OnEnterKey() {
    if (SetPhoneNumber(host_.AddressText(), "", NumberMode::kOperatorCall)) {
        return MakeCall(1);
    }
    return {};
}

bool DialerCore::OnInputKey(char key) {
    // While the address box is shown it takes every key: the keyboard focus is moved there if
    // needed, and true tells the caller the key was handled.
    if (controls_.address.visible) {
        if (!host_.AddressHasFocus()) {
            host_.FocusAddress();
        }
        return true;
    }
    // Only letters, digits, '*' and '#' start a number; any other key returns false. The cast to
    // unsigned char keeps std::isalnum defined for negative char values.
    if (std::isalnum(static_cast<unsigned char>(key)) == 0 && key != '*' && key != '#') {
        return false;
    }
    // The slot may refuse input (a party held aside, a transfer under way, no free slot); the key
    // is then not consumed.
    if (!PrepareSlotForInput()) {
        return false;
    }
    DrawGuiCall(activeSlot_);
    return true;
}

bool DialerCore::PrepareSlotForInput() {
    // A slot holding a party aside never becomes an input slot.
    if (Slot(activeSlot_).heldAside != 0) {
        return false;
    }
    // keepClock carries into clockFlag: a call whose transfer is Waiting or Finished keeps its
    // slot and its clock. A call in any other transfer state, other than InProgress, keeps its
    // slot untouched, and the typing moves to the next free slot instead.
    bool keepClock = false;
    {
        // The lock lives only inside this block, so it is released before the slot is reset below.
        CallLock record(manager_.FindCallByGuiId(activeSlot_));
        if (record) {
            if (record->trState == TrState::InProgress) {
                return false;
            }
            if (record->trState == TrState::Waiting || record->trState == TrState::Finished) {
                keepClock = true;
            } else {
                const int32_t free = GetNextFreeGuiID();
                // With every slot taken there is nowhere to type, so input is refused.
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
    // activeSlot_ may have changed above, so the slot is looked up again before it is reset to an
    // empty number prompt.
    GuiCall& slot = SlotAt(activeSlot_);
    slot.statusText = strings::Load(StringId::kNumberPrompt);
    slot.editing = 1;
    slot.numberFlag = 0;
    slot.nameFlag = 0;
    slot.inputText.clear();
    slot.clockFlag = keepClock ? 1 : 0;
    return true;
}

int DialerCore::OnDialPadKey(char key) {
    // Returns 1 when the line is not online and nothing is done. Otherwise it returns 0, even when
    // the slot refused the key.
    if (lineState_ != kLineOnline) {
        return 1;
    }
    // The key reaches the address box only after the slot is ready for input.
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
    // Returns true only when the caller should dial the number now; every show, transfer or
    // refusal path returns false.
    if (Slot(activeSlot_).heldAside != 0) {
        // The slot of a party held aside takes no number: the operator goes back to his call.
        return false;
    }
    // The lock is held across the whole method; it is released with Reset before a new slot is
    // taken.
    CallLock record(manager_.FindCallByGuiId(activeSlot_));
    auto prepare = [this, &name](GuiCall& slot) {
        slot.statusText = strings::Load(StringId::kNumberPrompt);
        slot.numberFlag = 0;
        slot.nameFlag = 0;
        slot.clockFlag = 0;
        slot.editing = 1;
        slot.displayName = name;
    };
    // kShow only fills the box and never dials. A slot already being edited gets the text. A
    // joined call keeps its slot, and the number opens the next free one. Any other call leaves
    // everything unchanged.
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
        // A call with a transfer in any state takes the number as its transfer target, unless the
        // mode is kDialAsIs. A slot with transferState 0 makes the transfer blind. A consultative
        // mode on a slot already transferring makes it attended.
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
        // A call without a transfer keeps its slot, and the new number goes to the next free one.
        // The old slot is redrawn so it no longer shows as active.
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
        // When nothing was typed, accepted becomes false, so callers such as OnEnterKey do not
        // dial.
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
    // Without a profile an empty key list is used, so only the dial-rule step can change the
    // answer (and it finds nothing either).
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
    // The name found first wins: the slot's own name, then a watched extension's name, then a
    // contact's. The result is written back to the slot, and nameFlag is 1 only when a name was
    // found.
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
        slot.statusText = strings::Load(StringId::kCallNotMade);
    }
    // slot.number holds what the operator sees, which may differ from what was dialled (a barge-in
    // shows the extension, not code plus extension).
    slot.number = shown;
    DrawGuiCall(activeSlot_);
}

DialerOutcome DialerCore::MakeCallClick() {
    // A disabled Call button or a line that is not online ignores the click.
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
    // Only a watched extension that is not the own phone qualifies. Its line state must be 0, 2 or
    // 3, and it must be a park, paging, conference or ACD-group extension. Anything else returns
    // an empty outcome, and MakeCall then dials the number itself.
    if (config_ == nullptr || config_->GetHudConfig().FindWatchExtension(number) == nullptr) {
        return outcome;
    }
    WatchedPhone* phone = FindWatchedPhone(number);
    if (phone == nullptr || phone->ownPhone != 0 ||
        (phone->lineState != 0 && phone->lineState != 2 && phone->lineState != 3)) {
        return outcome;
    }
    const bool park = phone->type == kExtCallPark;
    if (!park && phone->type != kExtPaging && phone->type != kExtConference &&
        phone->type != kExtAcdGroup) {
        return outcome;
    }
    outcome.phone = phone;
    // A park extension whose dialog is subscribed becomes a park-or-pickup request in kCall mode.
    // Line state 3 prepares the pickup-failed warning; any other state prepares the park-failed
    // one. Every other qualifying extension is handed over as a plain call dialled as is.
    if (park && phone->dialogSubscribed == 1) {
        outcome.request = DialerOutcome::FrameRequest::ParkOrPickup;
        outcome.mode = NumberMode::kCall;
        outcome.refusedWarning = phone->lineState == 3
                                     ? strings::Load(StringId::kPickupFailed, {number})
                                     : strings::Load(StringId::kParkFailed, {number});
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
    // The dial rules run first, so a rule that turns the text into a service code is checked as
    // one. An empty result dials nothing.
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
        // A number that matches a monitor code passes only when it is longer than three
        // characters. Any other service code must be a configured feature code. A refused code is
        // only logged.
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
        // Only a dial the operator started (fromUser non-zero) can be handed to the frame. The
        // voice-mail and park keys pass 0 and always dial here.
        if (fromUser != 0) {
            DialerOutcome toFrame = FrameRequestFor(number);
            if (!toFrame.IsEmpty()) {
                return toFrame;
            }
        }
        const std::string name = DisplayNameFor(number, slot);
        DialNumber(false, number, number, name, CallStatusText(CallStatus::Calling));
    }
    // slot still refers to the active slot DialNumber used. A slot that is no longer free means
    // the call was made, and only then is the DND button updated.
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
    // The box text is dialled exactly as typed: no dial rules and no service-code check, and it is
    // placed as a service call.
    DialNumber(true, text, text, name, CallStatusText(CallStatus::Calling));
}

void DialerCore::MakeBargeinCall(const std::string& extension, int kind) {
    const std::string text = AddressText();
    if (text.empty()) {
        return;
    }
    GuiCall& slot = SlotAt(activeSlot_);
    const std::string name = DisplayNameFor(text, slot);
    // kind 1 listens, 2 whispers, and any other value barges in. For example, kind 2 with
    // extension "201" dials "*92201", and the slot shows "201" with the whisper status.
    const std::string label = CallStatusText(kind == 1   ? CallStatus::ListenIn
                                             : kind == 2 ? CallStatus::Whisper
                                                         : CallStatus::BargeIn);
    const char* code = kind == 1 ? "*91" : kind == 2 ? "*92" : "*93";
    slot.bargeinKind = kind == 1 ? kBargeinListen : kind == 2 ? kBargeinWhisper : kBargeinBargeIn;
    const std::string number = code + extension;
    // The slot names the monitored extension, never the service code that reaches it.
    DialNumber(true, number, extension, name, label);
    // The call made by DialNumber is looked up in the active slot. Only a service call records the
    // monitor mode and the monitored extension as its target.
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
        // The park bookkeeping is kept only when the service call was made in a slot other than
        // the parked call's. For example, a call in slot 0 and the park code placed in slot 1 give
        // parkSlot_ 1 and parkedSlot_ 0.
        if (Slot(activeSlot_).free == 0 && activeSlot_ != parked) {
            parkSlot_ = activeSlot_;
            parkedSlot_ = parked;
        }
        return outcome;
    }
    return {};
}

// ---- hanging up ----

std::string DialerCore::OnHangUpClick() {
    const GuiCall& line = Slot(activeSlot_);
    // A free, ordinary slot other than the voice-mail slot with no call gets a warning that
    // numbers slots from 1: slot 0 is reported as "1". In every other case the text returned is
    // empty.
    if (activeSlot_ != kVoiceMailSlot && line.free != 0 && line.heldAside == 0) {
        CallLock record(manager_.FindCallByGuiId(activeSlot_));
        if (!record) {
            // The operator does not see that the line she is on has no call while others do.
            return strings::Load(StringId::kNoCallToEnd, {std::to_string(activeSlot_ + 1)});
        }
    }
    // The hang-up runs only while its button is enabled; the warning above is returned without it.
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
    // previous is kept so the slot left behind can be redrawn if the active slot moves.
    const int32_t previous = activeSlot_;
    bool closed = false;
    {
        CallLock record(manager_.FindCallByGuiId(activeSlot_));
        if (record) {
            // When UseLocalLeg refuses the call, nothing is hung up or redrawn.
            if (!UseLocalLeg(record)) {
                return;
            }
            const bool controlled = record->viaExchange != 0;
            if (controlled && record->trState == TrState::Waiting) {
                // The pending transfer is cancelled by the empty target its timer then finds.
                host_.SetAddressText("");
                record.Reset();
                // The transfer is cancelled through whichever kind is under way: the voice-mail
                // transfer handler when its button is enabled, otherwise the call-transfer
                // handler. The lock is released first.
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
            // A slot without a call is simply freed, and the next free slot becomes active.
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
    // An exchange call still ringing, and the only call in its slot, has its slot freed and its
    // display entry removed before it is closed.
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
    // The id is copied before the lock is released, because the record must not be touched after
    // Reset. CloseCall then runs without the lock held.
    const uint64_t callId = record->callId;
    record.Reset();
    int32_t next = 0;
    const bool closed = manager_.CloseCall(callId, next) != 0;
    if (closed) {
        int connected = 0;
        manager_.Calls().CountConnectedCalls(connected);
        // The duration clock stops only when no connected call is left anywhere, not merely in
        // this slot.
        if (connected == 0) {
            StopDurationTimer();
        }
        slot.MarkFree();
        slot.blinking = 0;
        slot.bargeinKind = kBargeinNone;
        ApplyDndButton();
    }
    // CloseCall's chosen slot becomes active whether or not the close succeeded.
    SetActiveGuiID(next);
    return closed;
}

void DialerCore::ShowActiveSlotAfterHangUp(bool closed) {
    GuiCall& active = SlotAt(activeSlot_);
    // If the close failed, the slot is shown idle with the presence text. If it succeeded, the new
    // active slot shows its exchange call, and a joined call restarts the clock from its own
    // elapsed time.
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
    // DND is toggled only with the button enabled and its state known, no call record at all, and
    // a profile present. Off asks for "DND"; On asks for "Online".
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
    // A click while connecting or connected disconnects. A click while disconnected first stops
    // the reconnect timer and then connects. Any other connection state ignores the click.
    if (state == ConnectionState::Connecting || state == ConnectionState::Connected) {
        const std::string text = strings::Load(StringId::kDisconnecting);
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
        const std::string text = strings::Load(StringId::kConnecting);
        button.toggled = false;
        button.handCursor = false;
        button.tip = text;
        controls_.status.text = text;
        host_.ControlsChanged();
        manager_.ConnectByUser();
    }
}
