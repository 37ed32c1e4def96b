// What each slot shows: the call drawn into it and the pane's lines for it, its party, its hold,
// its buttons, and its end (a park's and a refused request's included).
#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "calls/CallRecord.h"
#include "calls/CallStatusText.h"
#include "calls/CallTable.h"
#include "dialer/DialerCore.h"
#include "platform/StringTable.h"
#include "watch/ExtensionType.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

namespace {

// The voice-mail key transfers to the target's mailbox, an "ar:" address.
bool TransfersToVoiceMail(const CallRecord& record) {
    return record.transferTarget.starts_with("ar:");
}

// The end of a call in the words the pane shows and a reader hears: a transfer that went to a
// mailbox says so.
std::string EndText(const CallRecord& record) {
    if (record.statusText == CallStatusText(CallStatus::TransferSucceeded) &&
        TransfersToVoiceMail(record)) {
        return strings::Load(StringId::kTransferredToVoiceMail);
    }
    return record.statusText;
}

}  // namespace

void DialerCore::DrawGuiCall(int32_t guiId) {
    if (!ValidSlot(guiId)) {
        return;
    }
    GuiCall& slot = SlotAt(guiId);
    if (guiId != activeSlot_ && manager_.Calls().CountCallRecords() > 0) {
        host_.RepaintSlot(guiId);
        return;
    }
    // A call event must not pull the operator out of another pane or window: the box of an
    // editing slot takes the focus only from the pane itself.
    const bool focusElsewhere = host_.FocusElsewhere();
    controls_.status.text = slot.statusText;
    controls_.status.colour = DialerControls::Label().colour;
    DialerControls::AddressBox& box = controls_.address;
    if (slot.editing != 0) {
        if (!box.visible) {
            if (!slot.inputText.empty()) {
                host_.SetAddressText(slot.inputText);
            }
            box.visible = true;
        }
    } else {
        box.visible = false;
        host_.SetAddressText("");
    }
    controls_.number.visible = slot.numberFlag != 0;
    if (slot.numberFlag != 0) {
        controls_.number.text = slot.number;
    }
    controls_.name.visible = slot.nameFlag != 0;
    if (slot.nameFlag != 0) {
        controls_.name.text = slot.displayName;
    }
    controls_.duration.visible = slot.clockFlag != 0;
    SetButton(DialerId::kTransfer, (slot.transferState & 1) != 0, slot.transferState == 3);
    SetButton(DialerId::kPark, (slot.parkState & 1) != 0, slot.parkState == 3);
    SetButton(DialerId::kVoiceMailTransfer, (slot.voiceMailTransferState & 1) != 0,
              slot.voiceMailTransferState == 3);
    controls_.At(DialerId::kHangUp).disabled = slot.free != 0 || slot.heldAside != 0;
    host_.RepaintSlot(guiId);
    host_.ControlsChanged();
    if (slot.editing != 0 && !focusElsewhere) {
        host_.FocusAddress();
    }
}

void DialerCore::SetGuiCallStatus(int32_t guiId, const std::string& text) {
    if (!ValidSlot(guiId)) {
        return;
    }
    SlotAt(guiId).statusText = text;
    controls_.status.text = text;
    host_.ControlsChanged();
}

std::string DialerCore::PartyTip(const std::string& displayName, const std::string& number) {
    return displayName.empty() ? number : displayName + " [" + number + "]";
}

void DialerCore::UpdateGuiCall(int32_t guiId, const std::string& number,
                               const std::string& displayName) {
    if (!ValidSlot(guiId)) {
        return;
    }
    if (number.empty()) {
        WriteLog("[DIALER] UpdateGuiCall skipped, empty dialed number");
        return;
    }
    WriteLog("[DIALER] UpdateGuiCall , index=%d. Number: %s. DN: %s.", guiId, number.c_str(),
             displayName.c_str());
    const std::string tip = PartyTip(displayName, number);
    GuiCall& slot = SlotAt(guiId);
    slot.tipName = displayName;
    slot.tipNumber = number;
    const int tool = guiId + 1;
    auto found = controls_.tools.find(tool);
    if (found != controls_.tools.end()) {
        if (slot.tipText != tip) {
            found->second = tip;
            slot.tipText = tip;
            slot.number = number;
            slot.displayName = displayName;
            DrawGuiCall(guiId);
        }
        return;
    }
    slot.tipText = tip;
    controls_.tools[tool] = tip;
    host_.ControlsChanged();
}

void DialerCore::RemoveGuiCall(const CallRecord& record) {
    if (record.guiId == -1) {
        return;
    }
    WriteLog("[DIALER] RemoveGuiCall %llu , index=%d", LogId(record.callId), record.guiId);
    controls_.tools.erase(record.guiId + 1);
    host_.ControlsChanged();
}

void DialerCore::SetBargeinCall(int32_t guiId) {
    if (!ValidSlot(guiId)) {
        WriteLog("[DIALER] SetBargeinCall: Index out of range. %d", guiId);
        return;
    }
    GuiCall& slot = SlotAt(guiId);
    WriteLog("[DIALER] SetBargeinCall: %d. BargeinType = %d", guiId, slot.bargeinKind);
    if (slot.bargeinKind == kBargeinNone) {
        return;
    }
    slot.freeIcon = 0;
    slot.inUse = 1;
    slot.transferState = 0;
    slot.voiceMailTransferState = 0;
    slot.parkState = 0;
    slot.statusText =
        CallStatusText(slot.bargeinKind == kBargeinListen    ? CallStatus::ListenInCall
                       : slot.bargeinKind == kBargeinWhisper ? CallStatus::WhisperCall
                                                             : CallStatus::BargeInCall);
    DrawGuiCall(guiId);
}

void DialerCore::RebindGuiCall(CallRecord& record) {
    if (!ValidSlot(record.guiId)) {
        return;
    }
    GuiCall& slot = SlotAt(record.guiId);
    slot.MarkInUse();
    slot.clockFlag = 0;
    StartBlinking(record.guiId);
    UpdateGuiCall(record.guiId, record.target, record.displayName);
}

void DialerCore::OnCallHoldResult(CallRecord& record, int success) {
    const int32_t guiId = SlotOfEvent(record);
    if (guiId == -1) {
        return;
    }
    const bool on = record.holdState == 1;
    if (record.ownHold != 0) {
        const StringId id = on ? (success != 0 ? StringId::kOnHold : StringId::kHoldFailed)
                               : (success != 0 ? StringId::kTakenBack : StringId::kTakeBackFailed);
        const std::string text = strings::Load(id);
        // Both legs say so, so that the slot says it again when the operator comes back to it.
        record.statusText = text;
        CallLock peer(manager_.FindCallRecord(record.peerId));
        if (peer) {
            peer->statusText = text;
        }
        GuiCall& slot = SlotAt(guiId);
        slot.statusText = text;
        // A held call is neither transferred nor parked until it is taken back.
        if (on && success != 0) {
            slot.transferState = 0;
            slot.parkState = 0;
            slot.voiceMailTransferState = 0;
        }
        DrawGuiCall(guiId);
        return;
    }
    std::string text = CallStatusText(on ? CallStatus::TakingOnHold : CallStatus::TakingOffHold);
    if (success == 0) {
        text = strings::Load(StringId::kFailed, {text});
    }
    SlotAt(guiId).statusText = text;
    DrawGuiCall(guiId);
}

std::string DialerCore::OnHoldKey() {
    if (lineState_ != kLineOnline) {
        return strings::Load(StringId::kHoldOffline);
    }
    if (!ValidSlot(activeSlot_) || activeSlot_ == kVoiceMailSlot || Slot(activeSlot_).free != 0) {
        return strings::Load(StringId::kNoCallToHold);
    }
    if (Slot(activeSlot_).heldAside != 0) {
        return strings::Load(StringId::kTransferWaiterNotHeld);
    }
    manager_.HoldOrRetrieveCall(activeSlot_);
    return {};
}

void DialerCore::EnableCallControls() {
    DisableCallControls();
    // A transfer that ends leaves the operator's other call on the pane: its buttons are its own.
    const int32_t remaining = GetLastActiveGuiID();
    if (remaining != -1 && manager_.Calls().CountCallRecords() > 0) {
        if (Slot(activeSlot_).free != 0) {
            SetActiveGuiID(remaining);
        }
        if (Slot(activeSlot_).heldAside == 0) {
            ShowSlotCall(activeSlot_);
        }
    }
}

int32_t DialerCore::NextSlotInUse(int32_t except) const {
    for (int32_t i = 0; i < kVoiceMailSlot; ++i) {
        if (i != except && Slot(i).free == 0) {
            return i;
        }
    }
    return -1;
}

void DialerCore::ShowSlotCall(int32_t guiId) {
    {
        CallLock record(manager_.FindCallByGuiId(guiId));
        if (record && manager_.ActiveCall() != record->callId) {
            manager_.SetActiveCall(record->callId);
        }
    }
    DrawGuiCall(guiId);
}

void DialerCore::DisableCallControls() {
    for (int id : {DialerId::kTransfer, DialerId::kVoiceMailTransfer, DialerId::kPark}) {
        controls_.At(id).disabled = true;
    }
    host_.ControlsChanged();
}

void DialerCore::SetCallControlsState(CallRecord& record, int disable) {
    if (record.guiId != activeSlot_ || !ValidSlot(record.guiId)) {
        return;
    }
    GuiCall& slot = SlotAt(record.guiId);
    const int32_t state = disable != 0 ? 0 : 1;
    slot.transferState = state;
    slot.parkState = state;
    slot.voiceMailTransferState = state;
    for (int id : {DialerId::kTransfer, DialerId::kVoiceMailTransfer, DialerId::kPark}) {
        SetButton(id, disable == 0, false);
    }
    host_.ControlsChanged();
}

void DialerCore::FinalizeCall(CallRecord& record) {
    const int32_t guiId = record.guiId;
    if (!ValidSlot(guiId)) {
        WriteLog("[DIALER] WARNING: FinalizeCall: %llu. Invalid gui index: %d",
                 LogId(record.callId), guiId);
        return;
    }
    WriteLog("[DIALER] FinalizeCall: GUIndex: %d. %llu", guiId, LogId(record.callId));
    GuiCall& slot = SlotAt(guiId);
    // What the slot showed of the call while it lived: an end that says no more than that is
    // told as the call's end.
    const std::string shownWhileLive = slot.statusText;
    slot.statusText = EndText(record);
    slot.clockFlag = 0;
    if (durationRunning_) {
        int connected = 0;
        manager_.Calls().CountConnectedCalls(connected);
        if (connected == 0) {
            StopDurationTimer();
        }
    }
    RemoveGuiCall(record);
    if (record.kind == LegKind::Local) {
        slot.blinking = 0;
    }
    slot.MarkFree();
    if (record.monitorMode == 0) {
        slot.bargeinKind = kBargeinNone;
    }
    // Another call of the operator's takes the pane over at once: the end is told before it,
    // never drawn on the pane that moves on.
    const int32_t remaining = NextSlotInUse(guiId);
    const bool endShown =
        record.trState == TrState::InProgress && guiId == activeSlot_ && remaining == -1;
    // The park key's service call and the call it parks end together: one change, which the
    // orbit's card tells with the orbit.
    const bool parkService = guiId == parkSlot_;
    // A service call that ends in an error parked nothing: the call it was to park goes on, and
    // its end later is an end.
    const bool parkFailed = parkService && record.errorCode >= 0;
    // A call picked up from a park orbit goes on on the operator's telephone: the service call
    // that fetched it ends, which is no news.
    const bool pickUp = record.serviceCall != 0 && IsWatchedParkOrbit(record.dialledNumber);
    const bool parked = !parkService && guiId == parkedSlot_ && (parkSlot_ != -1 || parkServed_);
    if (parkFailed) {
        ForgetPark();
    } else if (parkService) {
        parkSlot_ = -1;
        parkServed_ = true;
    } else if (parked) {
        parkedSlot_ = -1;
        parkServed_ = false;
    }
    // A transfer the pane told done was the end of the operator's part in the call: the legs
    // that go with it are no news, least of all in words of a call still running.
    const bool transferTold = record.trState == TrState::Finished &&
                              shownWhileLive == CallStatusText(CallStatus::TransferSucceeded);
    const bool quiet = (parkService && !parkFailed) || parked || pickUp;
    if (quiet) {
        host_.KeepQuiet(true);
    }
    if (parked) {
        if (!WatchesParkOrbit()) {
            host_.TellCallAside(guiId, CallStatusText(CallStatus::Parked), record.displayName,
                                record.target);
        }
    } else if (parkFailed) {
        TellParkFailed(record.statusText);
    } else if (!endShown && !transferTold && !parkService && !pickUp) {
        const bool news = !record.statusText.empty() && record.statusText != shownWhileLive;
        host_.TellCallAside(guiId, news ? EndText(record) : CallStatusText(CallStatus::Ended),
                            record.displayName, record.target);
    }
    if (record.trState != TrState::InProgress && guiId == activeSlot_) {
        slot.numberFlag = 0;
        slot.number = record.target;
        slot.nameFlag = 0;
        slot.displayName = record.displayName;
        slot.editing = 0;
        slot.statusText = PresenceStatusText();
    }
    if (remaining != -1 && guiId == activeSlot_) {
        // The freed slot is only repainted: its presence line is no news while a call remains.
        SetActiveGuiID(remaining);
    }
    DrawGuiCall(guiId);
    const int32_t next = GetLastActiveGuiID();
    if (next != -1) {
        SetActiveGuiID(next);
        ShowSlotCall(next);
    } else {
        SetActiveGuiID(0);
    }
    if (manager_.Calls().CountCallRecords() == 1) {
        ApplyDndButton();
    }
    if (quiet) {
        host_.KeepQuiet(false);
    }
}

bool DialerCore::IsWatchedParkOrbit(const std::string& number) {
    const WatchedPhone* phone = FindWatchedPhone(number);
    return phone != nullptr && phone->type == kExtCallPark;
}

bool DialerCore::WatchesParkOrbit() {
    HudLine* line = manager_.FindLine(0);
    if (line == nullptr) {
        return false;
    }
    for (const auto& [number, phone] : line->GetPhones()) {
        if (phone && phone->type == kExtCallPark && phone->dialogSubscribed != 0) {
            return true;
        }
    }
    return false;
}

void DialerCore::ForgetPark() {
    parkSlot_ = -1;
    parkedSlot_ = -1;
    parkServed_ = false;
}

void DialerCore::TellParkFailed(const std::string& cause) {
    host_.TellCallAside(-1, strings::Load(StringId::kParkFailedCause, {cause}), "", "");
}

void DialerCore::OnRequestFailed(const CallRecord& record, const std::string& cause) {
    // The transfer was asked for (in progress) or sent (finished) when the exchange refused it.
    if ((record.trState == TrState::InProgress || record.trState == TrState::Finished) &&
        TransfersToVoiceMail(record)) {
        WriteLog("[DIALER] The exchange refused the transfer of %llu to voice mail: %s",
                 LogId(record.callId), cause.c_str());
        host_.TellCallAside(-1, strings::Load(StringId::kVoiceMailTransferFailed, {cause}), "", "");
        return;
    }
    if (record.serviceCall == 0 || !ValidSlot(record.guiId)) {
        return;
    }
    if (parkSlot_ == -1 || record.guiId != parkSlot_) {
        // The request is over: its slot says so instead of still requesting. The service call
        // stays the operator's to end.
        GuiCall& slot = SlotAt(record.guiId);
        if (slot.statusText == CallStatusText(CallStatus::Requesting)) {
            WriteLog("[DIALER] The exchange refused the service call %llu: %s",
                     LogId(record.callId), cause.c_str());
            slot.statusText = strings::Load(StringId::kServiceRefused, {cause});
            DrawGuiCall(record.guiId);
        }
        return;
    }
    WriteLog("[DIALER] The exchange refused the park service %llu: %s", LogId(record.callId),
             cause.c_str());
    // The service call stays the operator's to end; the call it was to park goes on.
    ForgetPark();
    TellParkFailed(cause);
}

void DialerCore::OnCallTableEmptied() {
    ForgetPark();
    if (lineState_ == kLineOnline) {
        ApplyDndButton();
    }
}
