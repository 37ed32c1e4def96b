/*
 * Rewrites the window layout in place (sites, rectangles, on and active flags) and returns what
 * the frame must apply to its windows: splitter placements or pane activations. LayoutPanes first
 * clears invalid sites, then fills the sites in the order 0, 2, 1, 3 by pulling panes from later
 * sites. It stacks each column with StackColumn and places splitters by the panes' stretch and
 * sizeFollowsSite flags. WatchLeft reads the rectangles a pass leaves. ShowPane decides which
 * kinds are open and which site a newly opened kind takes, and FindDockTarget ranks drop targets
 * by the share the dragged rectangle covers.
 */
#include "frame/PaneLayoutRules.h"

#include <algorithm>

#include "paneids/PaneKind.h"

namespace PaneLayoutRules {

namespace {

int Width(const Rect& r) {
    return r.right - r.left;
}

int Height(const Rect& r) {
    return r.bottom - r.top;
}

// The pane window whose open kind sits at the site; -1 for none.
int PaneAt(const WinLayout& layout, const std::vector<PaneMetrics>& panes, int site) {
    for (size_t i = 0; i < panes.size(); ++i) {
        const int kind = panes[i].kind;
        if (layout.IsPaneOn(kind) != 0 && layout.GetPaneSite(kind) == site) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Fills an empty site with the pane of the first of the donor sites that has one.
int Occupy(WinLayout& layout, const std::vector<PaneMetrics>& panes, int site,
           std::initializer_list<int> donors) {
    int pane = PaneAt(layout, panes, site);
    for (auto it = donors.begin(); pane < 0 && it != donors.end(); ++it) {
        pane = PaneAt(layout, panes, *it);
        if (pane >= 0) {
            layout.SetPaneSite(panes[pane].kind, site);
        }
    }
    return pane;
}

// Indexed by kind, so the rectangle belongs to whichever kind the window carries now.
Rect& RectOf(WinLayout& layout, const PaneMetrics& pane) {
    return layout.panes[pane.kind].rect;
}

// Puts the lower pane of a column under the upper one: the column's width follows the lower
// pane's range, the lower pane reaches the client bottom, and the boundary follows the panes'
// stretch rules.
void StackColumn(Rect& upper, const PaneMetrics& up, Rect& lower, const PaneMetrics& low,
                 int bottom) {
    // Example: min 300, max 640; an upper width of 500 stays 500, and 250 becomes 300. The
    // std::max keeps the upper bound no lower than the lower one, and the upper pane takes the
    // same width.
    const int width = std::clamp(Width(upper), low.minWidth, std::max(low.minWidth, low.maxWidth));
    upper.right = upper.left + width;
    lower.left = upper.left;
    lower.right = upper.right;
    int top = 0;
    bool moveUpper = true;
    // A fixed-height lower pane sits on the bottom at its minimum height. If both panes stretch,
    // the lower pane keeps its top within limits. If only the lower one stretches, it starts a gap
    // under the upper pane, whose bottom stays.
    if (!low.stretch) {
        top = bottom - low.minHeight;
    } else if (up.stretch) {
        // Example: minimum heights 200 and 200, bottom 700: a lower top of 400 stays 400 and the
        // upper pane ends at 394; a lower top of 600 is pulled up to 500.
        top = std::max(
            {up.minHeight + kGap, low.minHeight, std::min(lower.top, bottom - low.minHeight)});
    } else {
        top = upper.bottom + kGap;
        moveUpper = false;
    }
    lower.top = top;
    lower.bottom = bottom;
    if (moveUpper) {
        upper.bottom = top - kGap;
    }
}

SplitterPlacement Vertical(int x, int bottom, int minX, int maxX, std::vector<int> before,
                           std::vector<int> after) {
    // A bar the gap's width spanning the full client height at x; range's left and right bound
    // where it may be dragged.
    SplitterPlacement s;
    s.shown = true;
    s.orientation = 0;
    s.rect = Rect{x, 0, x + kGap, bottom};
    s.range = Rect{minX, 0, maxX, bottom};
    s.before = std::move(before);
    s.after = std::move(after);
    return s;
}

SplitterPlacement Horizontal(const Rect& upper, const Rect& lower, int minY, int maxY, int before,
                             int after) {
    // The bar fills the gap between the upper pane's bottom and the lower pane's top, across the
    // upper pane's width.
    SplitterPlacement s;
    s.shown = true;
    s.orientation = 1;
    s.rect = Rect{upper.left, upper.bottom, upper.right, lower.top};
    s.range = Rect{upper.left, minY, upper.right, maxY};
    s.before = {before};
    s.after = {after};
    return s;
}

}  // namespace

void FitPaneRects(WinLayout& layout, const std::vector<PaneMetrics>& panes) {
    for (const PaneMetrics& pane : panes) {
        Rect& r = RectOf(layout, pane);
        // The dialer is forced to exactly its minimum size; other panes are only widened, and
        // their heights stay.
        if (pane.kind == kPanePhone) {
            r.right = r.left + pane.minWidth;
            r.bottom = r.top + pane.minHeight;
        } else if (r.left + pane.minWidth >= r.right) {
            r.right = r.left + pane.minWidth;
        }
    }
}

int CountOpenPanes(const WinLayout& layout, const std::vector<PaneMetrics>& panes) {
    return static_cast<int>(std::count_if(panes.begin(), panes.end(), [&](const PaneMetrics& p) {
        return layout.IsPaneOn(p.kind) != 0;
    }));
}

Splitters LayoutPanes(WinLayout& layout, const std::vector<PaneMetrics>& panes, int clientWidth,
                      int clientHeight) {
    (void)clientWidth;
    Splitters splitters;
    // Walks every layout entry, not just kinds with a pane window, so closed kinds never keep a
    // site.
    for (auto& entry : layout.panes) {
        if (entry.on == 0) {
            entry.site = -1;
        } else if (entry.site < 0 || entry.site >= kMaxOpenPanes) {
            // A pane past the four sites (a fifth, as an older layout may have kept it) would
            // lie over another, out of sight yet open.
            entry.on = 0;
            entry.active = 0;
            entry.site = -1;
        }
    }
    const int bottom = clientHeight;
    // Any open pane on sites 1 to 3 is pulled to site 0; with none, every splitter stays hidden.
    const int p0 = Occupy(layout, panes, 0, {2, 1, 3});
    if (p0 < 0) {
        return splitters;
    }
    const int open = CountOpenPanes(layout, panes);
    const PaneMetrics& m0 = panes[p0];
    Rect& r0 = RectOf(layout, m0);
    // The pane moves to the origin, keeping its width, and also its height unless it stretches.
    r0 = Rect{0, 0, Width(r0), m0.stretch ? bottom : Height(r0)};
    if (open < 2) {
        if (m0.sizeFollowsSite) {
            // maxWidth + kGap leaves room for the bar's own thickness: with 300 and 640 the bar
            // moves from 300 to 646.
            splitters[0] = Vertical(r0.right, bottom, m0.minWidth, m0.maxWidth + kGap, {p0},
                                    {SplitterPlacement::kWatchViewSide});
        }
        return splitters;
    }

    // Site 2 is filled before site 1, so a second open pane goes under the first rather than
    // beside it.
    const int p2 = Occupy(layout, panes, 2, {1, 3});
    if (p2 < 0) {
        return splitters;
    }
    const PaneMetrics& m2 = panes[p2];
    Rect& r2 = RectOf(layout, m2);
    StackColumn(r0, m0, r2, m2, bottom);

    int p1 = -1;
    int p3 = -1;
    if (open >= 3) {
        // Site 1 is tried only with three or more open panes, and only site 3 can donate to it.
        p1 = Occupy(layout, panes, 1, {3});
    }
    if (p1 >= 0) {
        const PaneMetrics& m1 = panes[p1];
        Rect& r1 = RectOf(layout, m1);
        // The second column starts a gap right of the first and is at least its pane's minimum
        // width.
        const int left = r0.right + kGap;
        const int width = std::max(Width(r1), m1.minWidth);
        if (open >= 4) {
            p3 = PaneAt(layout, panes, 3);
        }
        // Alone in its column a pane reaches the client bottom even when it keeps its own height
        // beside another: below it there would be nothing but the frame's background.
        const int height = m1.stretch || p3 < 0 ? bottom : std::max(Height(r1), m1.minHeight);
        r1 = Rect{left, 0, left + width, height};
        if (p3 >= 0) {
            // Stacking may narrow the upper pane to the lower pane's width range.
            StackColumn(r1, m1, RectOf(layout, panes[p3]), panes[p3], bottom);
        }
    }

    if (m0.sizeFollowsSite && m2.sizeFollowsSite) {
        // The bar borders the second column's upper pane, or the watch view when there is no
        // second column.
        std::vector<int> after{p1 >= 0 ? p1 : SplitterPlacement::kWatchViewSide};
        if (open == 2) {
            after = {SplitterPlacement::kWatchViewSide};
        }
        // The range is where both panes' width ranges overlap: minimums 300 and 250 with maximums
        // 640 and 500 give 300 to 506.
        splitters[0] = Vertical(r0.right, bottom, std::max(m0.minWidth, m2.minWidth),
                                std::min(m0.maxWidth, m2.maxWidth) + kGap, {p0, p2}, after);
    }
    if (m0.stretch && m2.stretch) {
        int minY = r0.top + m0.minHeight;
        if (open == 2) {
            // Capping at the current bottom keeps the range from starting below where the bar
            // already is.
            minY = std::min(minY, r0.bottom);
        }
        splitters[1] = Horizontal(r0, r2, minY, bottom - m2.minHeight, p0, p2);
    }
    if (p1 >= 0) {
        const PaneMetrics& m1 = panes[p1];
        const Rect& r1 = RectOf(layout, m1);
        const bool four = p3 >= 0;
        // The second column's bar appears only if every pane in that column follows its site's
        // size. Its range is measured from r1.left with the smaller minimum and the smaller
        // maximum.
        if (m1.sizeFollowsSite && (!four || panes[p3].sizeFollowsSite)) {
            const int minWidth = four ? std::min(m1.minWidth, panes[p3].minWidth) : m1.minWidth;
            const int maxWidth = four ? std::min(m1.maxWidth, panes[p3].maxWidth) : m1.maxWidth;
            std::vector<int> before{p1};
            if (four) {
                before.push_back(p3);
            }
            splitters[2] = Vertical(r1.right, bottom, r1.left + minWidth, r1.left + maxWidth + kGap,
                                    before, {SplitterPlacement::kWatchViewSide});
        }
        if (four && m1.stretch && panes[p3].stretch) {
            const Rect& r3 = RectOf(layout, panes[p3]);
            const int minY = std::min(r1.top + m1.minHeight, r1.bottom);
            splitters[3] = Horizontal(r1, r3, minY, bottom - panes[p3].minHeight, p1, p3);
        }
    }
    return splitters;
}

int WatchLeft(const WinLayout& layout, const std::vector<PaneMetrics>& panes) {
    // Example: open panes ending at 300 and 606 give 612; with none open, 0.
    int left = 0;
    for (const PaneMetrics& pane : panes) {
        if (layout.IsPaneOn(pane.kind) != 0) {
            left = std::max(left, layout.panes[pane.kind].rect.right + kGap);
        }
    }
    return left;
}

ShowPaneOutcome ShowPane(WinLayout& layout, std::vector<int>& paneKinds, int kind, bool open) {
    ShowPaneOutcome outcome;
    const int flag = open ? 1 : 0;
    // Read before the site is changed below; it decides whether the opened kind keeps its old
    // site.
    const bool wasDocked = layout.GetPaneSite(kind) >= 0;
    layout.SetPaneOn(kind, flag);
    layout.SetPaneActive(kind, flag);
    if (!open) {
        layout.SetPaneSite(kind, -1);
        // The closed kind is already off, so only other panes count. If none is active, the first
        // open pane window in list order is activated.
        const bool otherActive = std::any_of(paneKinds.begin(), paneKinds.end(), [&](int k) {
            return k != kind && layout.IsPaneOn(k) != 0 && layout.IsPaneActive(k) != 0;
        });
        if (!otherActive) {
            for (size_t i = 0; i < paneKinds.size(); ++i) {
                if (layout.IsPaneOn(paneKinds[i]) != 0) {
                    outcome.activations.emplace_back(static_cast<int>(i), 1);
                    break;
                }
            }
        }
        return outcome;
    }
    // With no pane windows the kind simply takes site 0.
    if (paneKinds.empty()) {
        layout.SetPaneSite(kind, 0);
        return outcome;
    }
    bool tookSite = false;
    int largestSite = -1;
    for (size_t i = 0; i < paneKinds.size(); ++i) {
        int& carried = paneKinds[i];
        // The contacts window switches to the opened contact kind. It is deactivated first, then
        // reactivated by the entry added below.
        if (IsContactKind(carried) && IsContactKind(kind) && carried != kind) {
            outcome.activations.emplace_back(static_cast<int>(i), 0);
            outcome.rekindedPane = static_cast<int>(i);
            carried = kind;
            // The new source takes the place of whichever other source was open.
            const int others[2] = {kind == kPaneSpeedDial ? kPaneContacts : kPaneSpeedDial,
                                   kind == kPaneLdap ? kPaneContacts : kPaneLdap};
            for (int other : others) {
                if (!tookSite && layout.IsPaneOn(other) != 0) {
                    layout.SetPaneRect(kind, layout.panes[other].rect);
                    layout.SetPaneSite(kind, layout.GetPaneSite(other));
                    tookSite = true;
                }
            }
            for (int other : others) {
                layout.SetPaneOn(other, 0);
                layout.SetPaneActive(other, 0);
                layout.SetPaneSite(other, -1);
            }
            layout.SetPaneOn(kind, 1);
            layout.SetPaneActive(kind, 1);
        }
        // Each pane window gets an entry; only the one carrying the opened kind becomes active.
        outcome.activations.emplace_back(static_cast<int>(i), carried == kind ? 1 : 0);
        if (carried != kind) {
            // Example: the other kinds sit on sites 0 and 1, so a new kind that is not yet docked
            // gets site 2.
            largestSite = std::max(largestSite, layout.GetPaneSite(carried));
        }
    }
    // A pane that is already docked keeps its site; moving it past the others would take it
    // off the four sites.
    if (!tookSite && !wasDocked) {
        layout.SetPaneSite(kind, largestSite + 1);
    }
    return outcome;
}

// Example: a 100x100 drag overlapping 50x100 of a 200x200 candidate scores 0.125, and of a 100x100
// candidate 0.5. The strict comparison keeps the first on a tie, and candidates of zero area are
// skipped.
int FindDockTarget(const Rect& dragged, const std::vector<Rect>& candidates) {
    int best = -1;
    double bestRatio = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Rect& c = candidates[i];
        const int w = std::min(dragged.right, c.right) - std::max(dragged.left, c.left);
        const int h = std::min(dragged.bottom, c.bottom) - std::max(dragged.top, c.top);
        const double area = static_cast<double>(Width(c)) * Height(c);
        if (w <= 0 || h <= 0 || area <= 0) {
            continue;
        }
        const double ratio = static_cast<double>(w) * h / area;
        if (ratio > bestRatio) {
            bestRatio = ratio;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace PaneLayoutRules
