#include "calls/WatchedPhoneEvents.h"

#include <algorithm>
#include <iterator>

#include "base/WriteLog.h"
#include "callcontrol/CustomStatusEvent.h"
#include "callcontrol/PresenceItem.h"
#include "calls/CallManagerState.h"
#include "calls/CallTable.h"
#include "calls/CardViewServices.h"
#include "calls/DialerServices.h"
#include "calls/WatchEvents.h"
#include "calls/WatchLines.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

WatchedPhoneEvents::WatchedPhoneEvents(CallManagerState& state, WatchLines& lines)
    : state_(state), lines_(lines) {}

void WatchedPhoneEvents::OnDialogs(int32_t lineId, const std::string& extension,
                                   const std::vector<DialogInfo>& dialogs) {
    HudLine* line = lines_.Find(lineId);
    if (line == nullptr) {
        WriteLog("[CM] OnDliagInfoNotify error: %d", lineId);
        return;
    }
    WatchedPhone* phone = WatchLines::FindLinePhone(*line, extension);
    if (phone == nullptr) {
        return;
    }
    const HudConfig* directory =
        state_.ProfileConfig() ? &state_.ProfileConfig()->GetHudConfig() : nullptr;
    const auto showCallState = [&] {
        if (state_.HasShell() && state_.CardView().HasCard(*phone)) {
            state_.CardView().UpdateCallState(*phone);
        } else {
            WriteLog("[WATCHLIST] ModifyCard: Watched card not found. %p",
                     static_cast<void*>(phone));
        }
    };
    // The own phone's card follows each dialog beside the phone pane. Another card shows the
    // notification once, after all of its dialogs: a queue reports a thousand callers in one,
    // and laying the card (and its callers' pop-up) out for each would cost the window seconds.
    // A stale dialog leaves the card as it was; the phone pane keeps its own account of the
    // own telephone's dialogs and is handed every one.
    const bool own = phone->ownPhone != 0;
    bool changed = false;
    for (const DialogInfo& dialog : dialogs) {
        const bool taken = ApplyDialogInfo(*phone, extension, dialog, directory, state_.Now());
        changed = changed || taken;
        if (own) {
            if (taken) {
                showCallState();
            }
            if (state_.HasShell()) {
                state_.Dialer().OnDlgEvent(dialog);
            }
        }
    }
    if (!own && changed) {
        showCallState();
    }
}

void WatchedPhoneEvents::OnPresenceChanged(int32_t lineId, const std::string& extension,
                                           const std::vector<PresenceItem>& items) {
    WriteLog("[CM] OnPresenceChanged: %s ", extension.c_str());
    HudLine* line = lines_.Find(lineId);
    if (line == nullptr) {
        return;
    }
    WatchedPhone* phone = WatchLines::FindLinePhone(*line, extension);
    if (phone == nullptr) {
        return;
    }
    const int mask = ApplyPresenceItems(*phone, items);
    if (mask == 0) {
        return;
    }
    phone->presenceChanges = mask;
    if (!state_.HasShell()) {
        return;
    }
    if (state_.CardView().HasCard(*phone)) {
        state_.CardView().SetPresence(*phone);
    }
    if (phone->ownPhone != 0) {
        state_.Dialer().UpdateLineStatus(mask, true);
    }
}

void WatchedPhoneEvents::OnCustomStatus(const CustomStatusEvent& status) {
    HudLine* line = lines_.Find(0);
    if (line == nullptr) {
        return;
    }
    WatchedPhone* phone = WatchLines::FindLinePhone(*line, status.extension);
    if (phone == nullptr) {
        return;
    }
    if (ApplyCustomStatus(*phone, status.status, status.note) == CustomStatusResult::Changed &&
        state_.HasShell()) {
        state_.CardView().RefreshCard(*phone);
    }
}

void WatchedPhoneEvents::OnPresenceStatusesLoaded() {
    // The statuses come over a link of their own and often land after the exchange has told the
    // own presence; the status menus mark the own status only once the card has found it there.
    constexpr int32_t kStatusChanged = 8;
    HudLine* line = lines_.Find(0);
    WatchedPhone* own = line != nullptr ? line->ownPhone.get() : nullptr;
    if (own == nullptr || own->status.empty() || !state_.HasShell() ||
        !state_.CardView().HasCard(*own)) {
        return;
    }
    own->presenceChanges = kStatusChanged;
    state_.CardView().SetPresence(*own);
}

void WatchedPhoneEvents::FollowHeldAside() {
    std::vector<std::string> now = state_.Calls().HeldAsideNumbers();
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    if (now == heldAside_) {
        return;
    }
    std::vector<std::string> changed;
    std::set_symmetric_difference(now.begin(), now.end(), heldAside_.begin(), heldAside_.end(),
                                  std::back_inserter(changed));
    heldAside_ = std::move(now);
    HudLine* line = lines_.Find(0);
    if (line == nullptr) {
        return;
    }
    for (const std::string& number : changed) {
        WatchedPhone* phone = WatchLines::FindLinePhone(*line, number);
        if (phone == nullptr) {
            continue;
        }
        phone->heldAside = std::binary_search(heldAside_.begin(), heldAside_.end(), number) ? 1 : 0;
        if (state_.HasShell() && state_.CardView().HasCard(*phone)) {
            state_.CardView().RenderCard(*phone);
        }
    }
}
