/*
 * Implements WinLayout's accessors, each checking the pane number against 0 to kPaneCount-1 before
 * touching panes, together with the defaults, the site search and the test of a rectangle before
 * it is stored.
 */
#include "profile/WinLayout.h"

#include "store/StoreNames.h"

namespace {

bool ValidPane(int pane) {
    return pane >= 0 && pane < WinLayout::kPaneCount;
}

}  // namespace

void WinLayout::SetDefaults() {
    mainRect = Rect{50, 100, 850, 700};
    watchRect = Rect{-1, -1, -1, -1};
    for (int i = 0; i < kPaneCount; ++i) {
        // Each pane is reset to PaneLayout's defaults, then given its own number as index.
        panes[i] = PaneLayout{};
        panes[i].index = i;
    }
    panes[kDialerPane].site = 0;
    panes[kDialerPane].active = 1;
    panes[kDialerPane].on = 1;
}

void WinLayout::SetPaneActive(int pane, int value) {
    if (ValidPane(pane)) {
        panes[pane].active = value;
    }
}

void WinLayout::SetPaneOn(int pane, int value) {
    if (ValidPane(pane)) {
        panes[pane].on = value;
    }
}

int WinLayout::IsPaneActive(int pane) const {
    return ValidPane(pane) ? panes[pane].active : 0;
}

int WinLayout::IsPaneOn(int pane) const {
    return ValidPane(pane) ? panes[pane].on : 0;
}

int WinLayout::GetPaneRect(int pane, Rect& rect) const {
    if (!ValidPane(pane)) {
        return 0;
    }
    rect = panes[pane].rect;
    return 1;
}

void WinLayout::SetPaneRect(int pane, int left, int top, int right, int bottom) {
    SetPaneRect(pane, Rect{left, top, right, bottom});
}

void WinLayout::SetPaneRect(int pane, const Rect& rect) {
    if (ValidPane(pane)) {
        panes[pane].rect = rect;
    }
}

void WinLayout::SetPaneSite(int pane, int site) {
    if (ValidPane(pane)) {
        panes[pane].site = site;
    }
}

int WinLayout::GetPaneSite(int pane) const {
    return ValidPane(pane) ? panes[pane].site : -1;
}

int WinLayout::FindPaneAtSite(int site) const {
    for (int i = 0; i < kPaneCount; ++i) {
        if (panes[i].site == site) {
            return i;
        }
    }
    // One past the last pane, so a caller must check for it before indexing panes.
    return kPaneCount;
}

int WinLayout::CountPanesOn() const {
    int count = 0;
    for (const auto& pane : panes) {
        count += pane.on != 0 ? 1 : 0;
    }
    return count;
}

bool WinLayout::IsStorableRect(const Rect& rect) {
    const auto within = [](long long value) {
        return value >= -kMaxCoordinate && value <= kMaxCoordinate;
    };
    // The corner, width and height are checked rather than right and bottom; the differences are
    // taken in long long so two extreme corners cannot overflow. Left -32767 and right 32767 give
    // width 65534, beyond 32767, so that rectangle is refused.
    return within(rect.left) && within(rect.top) &&
           within(static_cast<long long>(rect.right) - rect.left) &&
           within(static_cast<long long>(rect.bottom) - rect.top);
}

const char* WinLayout::PaneStem(int pane) {
    // Pane keys are consecutive key indices from kKeySpeedDialWnd in pane order: pane 7, the
    // dialer, uses kKeySpeedDialWnd + 7.
    return ValidPane(pane) ? GetKeyName(kKeySpeedDialWnd + pane) : "";
}
