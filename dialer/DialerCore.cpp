// The slots and the active call, the status line, the connection button, the timers, and what
// an action left for the operator.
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
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

DialerCore::DialerCore(CCallManager& manager, WinConfig* config, const DialRules* rules,
                       CContactStore* contacts, DialerHost& host)
    : manager_(manager),
      config_(config),
      rules_(rules),
      contacts_(contacts),
      host_(host),
      slots_(kSlotCount) {
    // The loop gives each of the seven slots its own index as id, so a slot found by position
    // always reports that same position.
    for (int32_t i = 0; i < kSlotCount; ++i) {
        SlotAt(i).id = i;
    }
    // The voice-mail slot starts with shown = 0, so OnSlotClick and WantsHandCursor ignore it
    // until something sets shown again.
    SlotAt(kVoiceMailSlot).shown = 0;
    // presence_ starts as "Offline", which matches "offline" when case is ignored, so the first
    // status line carries the loaded offline word.
    controls_.status.text = PresenceStatusText();
}

DialerCore::~DialerCore() = default;

// Wall-clock seconds from the call manager's clock; ShowElapsed subtracts a record's joinTime from
// this value.
int64_t DialerCore::Now() const {
    return manager_.GetClock().WallSeconds();
}

void DialerCore::SetSlotRect(int32_t id, const Rect& rect) {
    if (ValidSlot(id)) {
        SlotAt(id).rect = rect;
    }
}

std::string DialerCore::FormatClock(int64_t seconds) {
    // A negative span, such as a joinTime later than the clock, is shown as 0:00:00.
    if (seconds < 0) {
        seconds = 0;
    }
    // Whole days are dropped: a call of 25 hours shows 1:00:00.
    char text[32];
    // Worked example: 3725 seconds gives 3725/3600 = 1 hour, (3725/60)%60 = 2 minutes and 3725%60
    // = 5 seconds, so the text is "1:02:05".
    std::snprintf(text, sizeof text, "%d:%.2d:%.2d", static_cast<int>((seconds / 3600) % 24),
                  static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
    return text;
}

std::string DialerCore::PresenceStatusText() const {
    const bool offline = StringUtils::EqualsIgnoringCase(presence_, "offline");
    // In the words the cards use; the exchange's own word when it is none the console knows.
    return strings::Load(StringId::kPresenceStatus,
                         {offline ? strings::Load(StringId::kOffline) : PresenceWord(presence_)});
}

std::string DialerCore::AddressText() const {
    const std::string text = host_.AddressText();
    // Blanks at either end are dropped, so an address box holding only spaces reads as empty.
    return std::string(StringUtils::Trimmed(text, StringUtils::kWhiteSpace));
}

void DialerCore::SelectAddress() {
    // The box takes focus first, so the selection that follows is made in the focused box.
    host_.FocusAddress();
    host_.SelectAllAddress();
}

void DialerCore::SetButton(int id, bool enabled, bool toggled) {
    // SetButton sends no notification to the host; each caller calls ControlsChanged itself, as
    // ApplyDndButton does.
    DialerControls::Button& button = controls_.At(id);
    button.disabled = !enabled;
    button.toggled = toggled;
}

void DialerCore::ApplyDndButton() {
    // The button stays enabled in every state and is shown pressed only for kDndOn (3);
    // kDndUnknown and kDndOff both draw it plain.
    SetButton(DialerId::kDnd, true, dndState_ == kDndOn);
    host_.ControlsChanged();
}

// ---- status line and active slot ----

void DialerCore::SetStatusText(const std::string& text) {
    // The host is told only when the text really changes, so repeated updates with the same text
    // cause no redraw.
    if (controls_.status.text != text) {
        controls_.status.text = text;
        host_.ControlsChanged();
    }
}

void DialerCore::SetStatusTextColor(uint32_t red, uint32_t green, uint32_t blue) {
    // Each component takes one byte in 0x00BBGGRR order, so red 7, green 33, blue 49 gives
    // 0x312107, the label's default colour.
    controls_.status.colour = red | (green << 8) | (blue << 16);
    host_.ControlsChanged();
}

void DialerCore::SetActiveGuiID(int32_t guiId) {
    // Picking the slot that is already active, or an id outside 0..6, changes nothing and writes
    // no log entry.
    if (guiId == activeSlot_ || !ValidSlot(guiId)) {
        return;
    }
    // While the call table is empty, slot 0 is refused if any other slot, the voice-mail slot
    // included, is still in use (free == 0).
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
    // Only the six call slots are scanned, and the lowest free index wins.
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
    // This returns the lowest-numbered call slot in use; the voice-mail slot is never returned.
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
    // connectionState 3 means connected and 0 means connecting; any other value gets the
    // disconnected tip.
    button.toggled = connectionState == 3;
    button.handCursor = true;
    // The button's tip is the link's state, in the console's language.
    button.tip = strings::Load(connectionState == 3   ? StringId::kConnected
                               : connectionState == 0 ? StringId::kConnecting
                                                      : StringId::kDisconnected);
    // Only state 2 keeps the tip that explains why the link ended. Any other state removes it
    // under tool id endTipSlot_ + 1, clears the slot's copy and marks that no slot holds it.
    if (connectionState != 2 && endTipSlot_ >= 0) {
        controls_.tools.erase(endTipSlot_ + 1);
        SlotAt(endTipSlot_).tipText.clear();
        endTipSlot_ = -1;
    }
    host_.ControlsChanged();
}

// ---- timers ----

void DialerCore::StartDurationTimer() {
    // The flag keeps a running timer from being armed a second time; only StopDurationTimer clears
    // it.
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
    // The text is the span from the record's joinTime to now, shown as hours:minutes:seconds.
    controls_.duration.text = FormatClock(Now() - record.joinTime);
    host_.ControlsChanged();
}

void DialerCore::StartBlinking(int32_t slot) {
    if (!ValidSlot(slot)) {
        return;
    }
    // blinking marks the slot as ringing; blinkPhase is the value the blink tick toggles between 1
    // and 2.
    SlotAt(slot).blinking = 1;
    SlotAt(slot).blinkPhase = 1;
    host_.SetTimer(kTimerBlink, 600);
}

DialerOutcome DialerCore::OnTimer(uint32_t id) {
    switch (id) {
        case kTimerDuration: {
            // While the active slot has a call, the timer keeps running even when the call's state
            // shows no clock.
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
            // Without a call on the active slot, the timer stops only when no connected call is
            // left anywhere.
            int connected = 0;
            manager_.Calls().CountConnectedCalls(connected);
            if (connected == 0) {
                StopDurationTimer();
            }
            return {};
        }
        case kTimerTransfer:
            // The transfer timer fires only once: it is killed before TransferCall so it cannot
            // fire again.
            host_.KillTimer(kTimerTransfer);
            return TransferCall();
        case kTimerBlink: {
            bool blinked = false;
            for (int32_t i = 0; i < kVoiceMailSlot; ++i) {
                GuiCall& slot = SlotAt(i);
                // A slot with phase 0 takes no part in blinking and is not repainted.
                if (slot.blinkPhase == 0) {
                    continue;
                }
                if (slot.blinking != 0) {
                    slot.blinkPhase = slot.blinkPhase == 1 ? 2 : 1;
                    blinked = true;
                } else {
                    // A slot whose ringing has ended gets phase 0 and one last repaint, so it
                    // settles on a steady picture.
                    slot.blinkPhase = 0;
                }
                host_.RepaintSlot(i);
            }
            // The timer is killed once no slot is still blinking, for example when the only
            // ringing slot has just been answered.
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
    // The record's own slot is used when it has one (-1 means none). An own slot out of range
    // gives -1 without the peer being consulted.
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
    // While transferState is 3, the slot keeps its own status, number and name and does not take
    // the record's.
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
    // The lock is released before drawing, so DrawGuiCall runs without this record held.
    record.Reset();
    DrawGuiCall(activeSlot_);
}

DialerOutcome DialerCore::OnSlotClick(int32_t guiId) {
    // Clicks count only while the line is online and the slot id is valid.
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
    // The previous active slot is saved before SetActiveGuiID changes it, so that slot can still
    // be freed and redrawn.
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
            // A free line is reset so that it shows the presence text and keeps no leftover number
            // or name.
            ResetSlotToFree(SlotAt(guiId));
        }
        DrawGuiCall(guiId);
    }
    // For a slot with no call this returns without effect, so only the drawing above applies.
    RefreshActiveCallInfo();
    if (Slot(guiId).heldAside != 0) {
        // Who waits on hold, as the slot keeps it.
        DrawGuiCall(guiId);
    }
    return {};
}

std::string DialerCore::LineText(int32_t guiId) const {
    // Slots count from one for the operator: a free slot 1 reads as free line "2", and a slot in
    // use or an invalid id reads through LineName.
    return ValidSlot(guiId) && Slot(guiId).free != 0
               ? strings::Load(StringId::kFreeLine, {std::to_string(guiId + 1)})
               : LineName(guiId);
}

std::string DialerCore::LineName(int32_t guiId) {
    return strings::Load(StringId::kLine, {std::to_string(guiId + 1)});
}

bool DialerCore::HeldByOperator(const CallRecord& record) {
    if (record.ownHold != 0) {
        return true;
    }
    CallLock peer(manager_.FindCallRecord(record.peerId));
    // A call counts as held by the operator if either leg has ownHold set.
    return peer && peer->ownHold != 0;
}

std::vector<std::string> DialerCore::OtherConnectedLines(int32_t except) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < kVoiceMailSlot; ++i) {
        if (i == except || Slot(i).free != 0 || Slot(i).heldAside != 0) {
            continue;
        }
        CallLock record(manager_.FindCallByGuiId(i));
        // A call that has no record or has a nonzero trState is left out of the list.
        if (!record || record->trState != 0) {
            continue;
        }
        // A call she put on hold herself is one of hers too, and told as held; one held on its
        // way to a park or a transfer is told by that.
        const bool held = HeldByOperator(*record);
        // A call the operator holds is listed whatever its state. Any other call must be Joined or
        // Confirmed, with neither leg on hold.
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
        // The party is the name and number joined by ". ", for example "name. number"; it stays
        // empty when both are empty.
        for (const std::string* part : {&record->displayName, &record->target}) {
            if (!part->empty()) {
                party += (party.empty() ? "" : ". ") + *part;
            }
        }
        lines.push_back(strings::Load(held ? StringId::kLineOnHold : StringId::kLineAlsoConnected,
                                      {std::to_string(i + 1), party}));
    }
    return lines;
}

std::string DialerCore::WhyHeldLineCannotAct(int control) {
    // controls_.At with a control id that is not yet in the map adds a default button, which
    // starts disabled.
    if (!controls_.At(control).disabled || !ValidSlot(activeSlot_) ||
        activeSlot_ == kVoiceMailSlot || Slot(activeSlot_).free != 0 ||
        Slot(activeSlot_).heldAside != 0) {
        return {};
    }
    CallLock record(manager_.FindCallByGuiId(activeSlot_));
    if (!record || !HeldByOperator(*record)) {
        return {};
    }
    return strings::Load(StringId::kHeldLineCannotAct, {std::to_string(activeSlot_ + 1)});
}

bool DialerCore::WantsHandCursor(int32_t guiId) const {
    if (!manager_.Connection().IsConnected() || !ValidSlot(guiId)) {
        return false;
    }
    const GuiCall& slot = Slot(guiId);
    // The voice-mail slot shows the hand whenever it is shown and visible; a call slot shows it
    // only while in use.
    return slot.shown != 0 && slot.visible != 0 && (guiId == kVoiceMailSlot || slot.free == 0);
}

void DialerCore::ResetCallSlots() {
    // Only the six call slots are reset, and each is repainted. Their status text is cleared here,
    // whereas ResetSlotToFree gives it the presence text.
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
    // This does not repaint and leaves heldAside and the transfer and park states as they are; the
    // caller must draw the slot afterwards.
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
    // The frame request is made only when the outcome names both a phone and a request. A nonzero
    // answer is what makes it show refusedWarning, and only when that warning is not empty.
    if (outcome.phone != nullptr && outcome.request != DialerOutcome::FrameRequest::None) {
        const int64_t answer = display.AskFrame(outcome.request, *outcome.phone, outcome.mode);
        if (answer != 0 && !outcome.refusedWarning.empty()) {
            display.ShowMessage(outcome.refusedWarning, DialerOutcome::kIconWarning);
        }
    }
    if (!outcome.message.empty()) {
        display.ShowMessage(outcome.message, outcome.icon);
        // A refused transfer target (refusedTransferCall other than 0) is offered again only after
        // its message has been shown, so an outcome without a message offers nothing.
        if (outcome.refusedTransferCall != 0) {
            OfferRefusedTargetAgain(outcome.refusedTransferCall);
        }
    }
}
