// The slots, the shared controls, the timers and the operations the call manager calls.
#include "dialer/DialerCore.h"
#include "calls/CallStatusText.h"

#include <cstdio>

#include "base/StringUtils.h"
#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "calls/CallRecord.h"
#include "calls/CallTable.h"
#include "platform/Clock.h"
#include "platform/StringTable.h"
#include "profile/WinConfig.h"
#include "watch/ExtensionType.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

namespace {

// What the slot says of a call the operator holds of their own accord, and of taking it back.
constexpr uint32_t kOwnHoldText = 5900;
constexpr uint32_t kOwnHoldFailedText = 5901;
constexpr uint32_t kRetrievedText = 5902;
constexpr uint32_t kRetrieveFailedText = 5903;
// The connection button's tips: the link's state.
constexpr uint32_t kConnectedTip = 2108;
constexpr uint32_t kConnectingTip = 394;
constexpr uint32_t kDisconnectedTip = 2109;
// The pane's line while no call is shown: "Status: %s" with the own presence.
constexpr uint32_t kPresenceStatusText = 4844;
// A hold or unhold the exchange refused: "%s failed".
constexpr uint32_t kFailedText = 4845;
// Why the hold key does nothing: the line is not online, no call is shown, the caller shown waits
// for a transfer.
constexpr uint32_t kNoCallToHoldText = 6311;
constexpr uint32_t kHoldOfflineText = 6312;
constexpr uint32_t kHeldAsideText = 6313;
// A park the exchange refused or failed: "Call park failed: %s" with its cause.
constexpr uint32_t kParkFailedCauseText = 6750;
// The console's own word for an offline phone: the presence it assumes until the exchange tells,
// and the exchange's own "offline" (in any case), which the pane treats as a state of its own.
constexpr uint32_t kOfflineText = 6751;
// How a transfer to a voice mailbox ended: done, or refused with the exchange's cause.
constexpr uint32_t kTransferredToVoiceMailText = 6753;
constexpr uint32_t kVoiceMailTransferFailedText = 6754;
// A service call refused before the exchange began it.
constexpr uint32_t kServiceRefusedText = 6755;
// A line as its key tells it: "Line %s", free, and another line whose call is connected.
constexpr uint32_t kLineText = 6850;
constexpr uint32_t kFreeLineText = 6851;
constexpr uint32_t kAlsoConnectedText = 6853;
constexpr uint32_t kHeldLineText = 6855;
constexpr uint32_t kHeldLineCannotActText = 6856;

// The voice-mail key transfers to the target's mailbox, an "ar:" address.
bool TransfersToVoiceMail(const CallRecord& record) {
    return record.transferTarget.starts_with("ar:");
}

// The end of a call in the words the pane shows and a reader hears: a transfer that went to a
// mailbox says so.
std::string EndText(const CallRecord& record) {
    if (record.statusText == CallStatusText(CallStatus::TransferSucceeded) &&
        TransfersToVoiceMail(record)) {
        return strings::Load(kTransferredToVoiceMailText);
    }
    return record.statusText;
}

}  // namespace

DialerCore::DialerCore(CCallManager& manager, WinConfig* config, const DialRules* rules,
                       CContactStore* contacts, DialerHost& host)
    : manager_(manager),
      config_(config),
      rules_(rules),
      contacts_(contacts),
      host_(host),
      slots_(kSlotCount) {
    for (int32_t i = 0; i < kSlotCount; ++i) {
        SlotAt(i).id = i;
    }
    SlotAt(kVoiceMailSlot).shown = 0;
    controls_.status.text = PresenceStatusText();
}

DialerCore::~DialerCore() = default;

int64_t DialerCore::Now() const {
    return manager_.GetClock().WallSeconds();
}

void DialerCore::SetSlotRect(int32_t id, const Rect& rect) {
    if (ValidSlot(id)) {
        SlotAt(id).rect = rect;
    }
}

std::string DialerCore::FormatClock(int64_t seconds) {
    if (seconds < 0) {
        seconds = 0;
    }
    // Whole days are dropped: a call of 25 hours shows 1:00:00.
    char text[32];
    std::snprintf(text, sizeof text, "%d:%.2d:%.2d", static_cast<int>((seconds / 3600) % 24),
                  static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
    return text;
}

std::string DialerCore::PresenceStatusText() const {
    const bool offline = StringUtils::EqualsIgnoringCase(presence_, "offline");
    // In the words the cards use; the exchange's own word when it is none the console knows.
    return strings::Load(kPresenceStatusText,
                         {offline ? strings::Load(kOfflineText) : PresenceWord(presence_)});
}

std::string DialerCore::AddressText() const {
    const std::string text = host_.AddressText();
    return std::string(StringUtils::Trimmed(text, StringUtils::kWhiteSpace));
}

void DialerCore::SelectAddress() {
    host_.FocusAddress();
    host_.SelectAllAddress();
}

void DialerCore::SetButton(int id, bool enabled, bool toggled) {
    DialerControls::Button& button = controls_.At(id);
    button.disabled = !enabled;
    button.toggled = toggled;
}

void DialerCore::ApplyDndButton() {
    SetButton(DialerId::kDnd, true, dndState_ == kDndOn);
    host_.ControlsChanged();
}

// ---- status line and active slot ----

void DialerCore::SetStatusText(const std::string& text) {
    if (controls_.status.text != text) {
        controls_.status.text = text;
        host_.ControlsChanged();
    }
}

void DialerCore::SetStatusTextColor(uint32_t red, uint32_t green, uint32_t blue) {
    controls_.status.colour = red | (green << 8) | (blue << 16);
    host_.ControlsChanged();
}

void DialerCore::SetActiveGuiID(int32_t guiId) {
    if (guiId == activeSlot_ || !ValidSlot(guiId)) {
        return;
    }
    if (guiId == 0 && manager_.Calls().CountCallRecords() == 0) {
        for (int32_t i = 1; i < kSlotCount; ++i) {
            if (Slot(i).free == 0) {
                return;
            }
        }
    }
    WriteLog("SetActiveGuiID: %d", guiId);
    activeSlot_ = guiId;
}

int32_t DialerCore::GetNextFreeGuiID() const {
    for (int32_t i = 0; i < kVoiceMailSlot; ++i) {
        if (Slot(i).free != 0) {
            WriteLog("[DIALER] GetNextFreeGuiID returned %d", i);
            return i;
        }
    }
    WriteLog("[DIALER] GetNextFreeGuiID returned -1");
    return -1;
}

int32_t DialerCore::GetLastActiveGuiID() const {
    for (int32_t i = 0; i < kVoiceMailSlot; ++i) {
        if (Slot(i).free == 0) {
            WriteLog("[DIALER] GetLastActiveGuiID: %d", i);
            return i;
        }
    }
    WriteLog("[DIALER] GetLastActiveGuiID: -1");
    return -1;
}

void DialerCore::UpdateConnectionState(int32_t connectionState) {
    DialerControls::Button& button = controls_.At(DialerId::kConnection);
    // The button connects and disconnects in every state (a click while disconnecting does
    // nothing), so it never wears the greyed look: pressed while connected, plain otherwise.
    button.disabled = false;
    button.toggled = connectionState == 3;
    button.handCursor = true;
    // The button's tip is the link's state, in the console's language.
    button.tip = strings::Load(connectionState == 3   ? kConnectedTip
                               : connectionState == 0 ? kConnectingTip
                                                      : kDisconnectedTip);
    if (connectionState != 2 && endTipSlot_ >= 0) {
        controls_.tools.erase(endTipSlot_ + 1);
        SlotAt(endTipSlot_).tipText.clear();
        endTipSlot_ = -1;
    }
    host_.ControlsChanged();
}

// ---- drawing a slot ----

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
        const uint32_t id = on ? (success != 0 ? kOwnHoldText : kOwnHoldFailedText)
                               : (success != 0 ? kRetrievedText : kRetrieveFailedText);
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
        text = strings::Load(kFailedText, {text});
    }
    SlotAt(guiId).statusText = text;
    DrawGuiCall(guiId);
}

std::string DialerCore::OnHoldKey() {
    if (lineState_ != kLineOnline) {
        return strings::Load(kHoldOfflineText);
    }
    if (!ValidSlot(activeSlot_) || activeSlot_ == kVoiceMailSlot || Slot(activeSlot_).free != 0) {
        return strings::Load(kNoCallToHoldText);
    }
    if (Slot(activeSlot_).heldAside != 0) {
        return strings::Load(kHeldAsideText);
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
    host_.TellCallAside(-1, strings::Load(kParkFailedCauseText, {cause}), "", "");
}

void DialerCore::OnRequestFailed(const CallRecord& record, const std::string& cause) {
    // The transfer was asked for (in progress) or sent (finished) when the exchange refused it.
    if ((record.trState == TrState::InProgress || record.trState == TrState::Finished) &&
        TransfersToVoiceMail(record)) {
        WriteLog("[DIALER] The exchange refused the transfer of %llu to voice mail: %s",
                 LogId(record.callId), cause.c_str());
        host_.TellCallAside(-1, strings::Load(kVoiceMailTransferFailedText, {cause}), "", "");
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
            slot.statusText = strings::Load(kServiceRefusedText, {cause});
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

// ---- timers ----

void DialerCore::StartDurationTimer() {
    if (!durationRunning_) {
        durationRunning_ = true;
        host_.SetTimer(kTimerDuration, 1000);
    }
}

void DialerCore::StopDurationTimer() {
    host_.KillTimer(kTimerDuration);
    durationRunning_ = false;
}

void DialerCore::ShowElapsed(const CallRecord& record) {
    controls_.duration.text = FormatClock(Now() - record.joinTime);
    host_.ControlsChanged();
}

void DialerCore::StartBlinking(int32_t slot) {
    if (!ValidSlot(slot)) {
        return;
    }
    SlotAt(slot).blinking = 1;
    SlotAt(slot).blinkPhase = 1;
    host_.SetTimer(kTimerBlink, 600);
}

DialerOutcome DialerCore::OnTimer(uint32_t id) {
    switch (id) {
        case kTimerDuration: {
            CallLock record(manager_.FindCallByGuiId(activeSlot_));
            if (record) {
                const bool controlled = record->viaExchange != 0;
                if ((controlled && record->state == LegState::Joined) ||
                    record->state == LegState::Confirmed ||
                    (controlled && record->holdPhase == 1 &&
                     record->holdState == HoldState::AcceptOn)) {
                    ShowElapsed(*record);
                }
                return {};
            }
            int connected = 0;
            manager_.Calls().CountConnectedCalls(connected);
            if (connected == 0) {
                StopDurationTimer();
            }
            return {};
        }
        case kTimerTransfer:
            host_.KillTimer(kTimerTransfer);
            return TransferCall();
        case kTimerBlink: {
            bool blinked = false;
            for (int32_t i = 0; i < kVoiceMailSlot; ++i) {
                GuiCall& slot = SlotAt(i);
                if (slot.blinkPhase == 0) {
                    continue;
                }
                if (slot.blinking != 0) {
                    slot.blinkPhase = slot.blinkPhase == 1 ? 2 : 1;
                    blinked = true;
                } else {
                    slot.blinkPhase = 0;
                }
                host_.RepaintSlot(i);
            }
            if (!blinked) {
                host_.KillTimer(kTimerBlink);
            }
            return {};
        }
        default:
            return {};
    }
}

// ---- slots and the active call ----

int32_t DialerCore::SlotOfEvent(const CallRecord& record) {
    if (record.guiId != -1) {
        return ValidSlot(record.guiId) ? record.guiId : -1;
    }
    CallLock peer(manager_.FindCallRecord(record.peerId));
    if (!peer || !ValidSlot(peer->guiId)) {
        return -1;
    }
    return peer->guiId;
}

void DialerCore::RefreshActiveCallInfo() {
    CallLock record(manager_.FindCallByGuiId(activeSlot_));
    if (!record) {
        return;
    }
    GuiCall& slot = SlotAt(activeSlot_);
    if (slot.transferState != 3) {
        slot.statusText = record->statusText;
        slot.number = record->target;
        slot.numberFlag = 1;
        slot.displayName = record->displayName;
        slot.nameFlag = 1;
    }
    if (record->state == LegState::Joined || record->state == LegState::Unjoined) {
        ShowElapsed(*record);
        slot.clockFlag = 1;
        StartDurationTimer();
    }
    record.Reset();
    DrawGuiCall(activeSlot_);
}

DialerOutcome DialerCore::OnSlotClick(int32_t guiId) {
    if (lineState_ != kLineOnline || !ValidSlot(guiId)) {
        return {};
    }
    const GuiCall& clicked = Slot(guiId);
    if (clicked.shown == 0 || clicked.visible == 0) {
        return {};
    }
    if (guiId == kVoiceMailSlot) {
        return OnVoiceMailClick();
    }
    {
        CallLock record(manager_.FindCallByGuiId(guiId));
        if (record && manager_.ActiveCall() != record->callId) {
            manager_.SetActiveCall(record->callId);
        }
    }
    const int32_t previous = activeSlot_;
    {
        // A slot whose call went is free again; the one of a party held aside has no call the
        // pane acts on, and stays.
        CallLock previousRecord(manager_.FindCallByGuiId(previous));
        if (!previousRecord && Slot(previous).heldAside == 0) {
            SlotAt(previous).MarkFree();
            host_.RepaintSlot(previous);
        }
    }
    SetActiveGuiID(guiId);
    DrawGuiCall(previous);
    bool hasCall = false;
    {
        CallLock record(manager_.FindCallByGuiId(guiId));
        hasCall = static_cast<bool>(record);
    }
    if (!hasCall && Slot(guiId).heldAside == 0) {
        // The pane shows the line chosen, free or taking a number, not the call left on another:
        // the keys act on this line.
        if (Slot(guiId).free != 0) {
            ResetSlotToFree(SlotAt(guiId));
        }
        DrawGuiCall(guiId);
    }
    RefreshActiveCallInfo();
    if (Slot(guiId).heldAside != 0) {
        // Who waits on hold, as the slot keeps it.
        DrawGuiCall(guiId);
    }
    return {};
}

std::string DialerCore::LineText(int32_t guiId) const {
    return ValidSlot(guiId) && Slot(guiId).free != 0
               ? strings::Load(kFreeLineText, {std::to_string(guiId + 1)})
               : LineName(guiId);
}

std::string DialerCore::LineName(int32_t guiId) {
    return strings::Load(kLineText, {std::to_string(guiId + 1)});
}

bool DialerCore::HeldByOperator(const CallRecord& record) {
    if (record.ownHold != 0) {
        return true;
    }
    CallLock peer(manager_.FindCallRecord(record.peerId));
    return peer && peer->ownHold != 0;
}

std::vector<std::string> DialerCore::OtherConnectedLines(int32_t except) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < kVoiceMailSlot; ++i) {
        if (i == except || Slot(i).free != 0 || Slot(i).heldAside != 0) {
            continue;
        }
        CallLock record(manager_.FindCallByGuiId(i));
        if (!record || record->trState != 0) {
            continue;
        }
        // A call she put on hold herself is one of hers too, and told as held; one held on its
        // way to a park or a transfer is told by that.
        const bool held = HeldByOperator(*record);
        if (!held) {
            if (record->state != LegState::Joined && record->state != LegState::Confirmed) {
                continue;
            }
            if (record->holdState != 0) {
                continue;
            }
            CallLock peer(manager_.FindCallRecord(record->peerId));
            if (peer && peer->holdState != 0) {
                continue;
            }
        }
        std::string party;
        for (const std::string* part : {&record->displayName, &record->target}) {
            if (!part->empty()) {
                party += (party.empty() ? "" : ". ") + *part;
            }
        }
        lines.push_back(strings::Load(held ? kHeldLineText : kAlsoConnectedText,
                                      {std::to_string(i + 1), party}));
    }
    return lines;
}

std::string DialerCore::WhyHeldLineCannotAct(int control) {
    if (!controls_.At(control).disabled || !ValidSlot(activeSlot_) ||
        activeSlot_ == kVoiceMailSlot || Slot(activeSlot_).free != 0 ||
        Slot(activeSlot_).heldAside != 0) {
        return {};
    }
    CallLock record(manager_.FindCallByGuiId(activeSlot_));
    if (!record || !HeldByOperator(*record)) {
        return {};
    }
    return strings::Load(kHeldLineCannotActText, {std::to_string(activeSlot_ + 1)});
}

bool DialerCore::WantsHandCursor(int32_t guiId) const {
    if (!manager_.Connection().IsConnected() || !ValidSlot(guiId)) {
        return false;
    }
    const GuiCall& slot = Slot(guiId);
    return slot.shown != 0 && slot.visible != 0 && (guiId == kVoiceMailSlot || slot.free == 0);
}

void DialerCore::ResetCallSlots() {
    for (int32_t i = 0; i < kVoiceMailSlot; ++i) {
        GuiCall& slot = SlotAt(i);
        slot.freeIcon = 1;
        slot.shown = 1;
        slot.free = 1;
        slot.inUse = 0;
        slot.transferState = 0;
        slot.voiceMailTransferState = 0;
        slot.parkState = 0;
        slot.nameFlag = 0;
        slot.numberFlag = 0;
        slot.clockFlag = 0;
        slot.editing = 0;
        slot.blinking = 0;
        slot.blinkPhase = 0;
        slot.bargeinKind = kBargeinNone;
        slot.heldAside = 0;
        slot.statusText.clear();
        slot.number.clear();
        slot.displayName.clear();
        slot.inputText.clear();
        host_.RepaintSlot(i);
    }
}

void DialerCore::ResetSlotToFree(GuiCall& slot) {
    slot.blinking = 0;
    slot.MarkFree();
    slot.editing = 0;
    slot.numberFlag = 0;
    slot.nameFlag = 0;
    slot.clockFlag = 0;
    slot.statusText = PresenceStatusText();
    slot.number.clear();
    slot.displayName.clear();
    slot.bargeinKind = kBargeinNone;
}

WatchedPhone* DialerCore::FindWatchedPhone(const std::string& number) {
    HudLine* line = manager_.FindLine(0);
    if (line == nullptr) {
        return nullptr;
    }
    return manager_.FindLinePhone(*line, number);
}

void DialerCore::ShowOutcome(const DialerOutcome& outcome, DialerOutcomeDisplay& display) {
    if (outcome.phone != nullptr && outcome.request != DialerOutcome::FrameRequest::None) {
        const int64_t answer = display.AskFrame(outcome.request, *outcome.phone, outcome.mode);
        if (answer != 0 && !outcome.refusedWarning.empty()) {
            display.ShowMessage(outcome.refusedWarning, DialerOutcome::kIconWarning);
        }
    }
    if (!outcome.message.empty()) {
        display.ShowMessage(outcome.message, outcome.icon);
        if (outcome.refusedTransferCall != 0) {
            OfferRefusedTargetAgain(outcome.refusedTransferCall);
        }
    }
}
