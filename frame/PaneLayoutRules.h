#pragma once

#include <array>
#include <utility>
#include <vector>

#include "profile/WinLayout.h"
#include "store/Rect.h"

// What the frame's layout reads of one pane window.
struct PaneMetrics {
    // Without a maximum of its own a pane may grow this far.
    static constexpr int kDefaultMaxWidth = 640;
    static constexpr int kDefaultMaxHeight = 4096;

    int kind = 0;  // the pane kind it carries now
    int minWidth = 300;
    int minHeight = 200;
    int maxWidth = kDefaultMaxWidth;
    int maxHeight = kDefaultMaxHeight;
    bool sizeFollowsSite = true;  // a vertical splitter may follow it
    bool stretch = true;          // it fills the client height and may take a horizontal splitter
};

// Where one splitter goes after a layout pass. Sides name pane windows by their index in the
// pane list, or kWatchViewSide.
struct SplitterPlacement {
    static constexpr int kWatchViewSide = -1;
    bool shown = false;
    int orientation = 0;  // 1 a horizontal bar moving up and down, 0 a vertical bar
    Rect rect;
    Rect range;  // the bar's movement range
    std::vector<int> before, after;
};

// The docking rules of the frame's panes, as functions of the window layout, the pane windows
// (in the frame's pane-list order) and the client size; the frame applies the results to its
// windows.
namespace PaneLayoutRules {

inline constexpr int kSplitterCount = 4;
inline constexpr int kGap = 6;  // the splitters' thickness, between neighbouring panes
inline constexpr int kWatchMinWidth = 226;
inline constexpr int kFrameMinHeight = 540;

using Splitters = std::array<SplitterPlacement, kSplitterCount>;

// Before a layout pass: the dialer takes exactly its minimum size at its top-left corner, any
// other pane at least its minimum width.
void FitPaneRects(WinLayout& layout, const std::vector<PaneMetrics>& panes);

// Places the open panes on the four sites (0 and 2 the first column's top and bottom, 1 and 3
// the second's) and says where the splitters go.
Splitters LayoutPanes(WinLayout& layout, const std::vector<PaneMetrics>& panes, int clientWidth,
                      int clientHeight);

// The watch view's left edge: right of the rightmost open pane and its gap, 0 with none open.
int WatchLeft(const WinLayout& layout, const std::vector<PaneMetrics>& panes);
// The smallest outer frame size for that watch view edge.
inline std::pair<int, int> MinimumFrameSize(int watchLeft) {
    return {watchLeft + kWatchMinWidth, kFrameMinHeight};
}

// The number of pane windows whose kind is open.
int CountOpenPanes(const WinLayout& layout, const std::vector<PaneMetrics>& panes);

// What opening or closing a pane asks of the pane windows, in order.
struct ShowPaneOutcome {
    std::vector<std::pair<int, int>> activations;  // (pane index, active) for SetActive
    int rekindedPane = -1;                         // the contacts pane took the opened kind
};
// Opens or closes a kind in the layout. paneKinds are the kinds the pane windows carry; the
// contacts pane's entry changes when another contact source is opened.
ShowPaneOutcome ShowPane(WinLayout& layout, std::vector<int>& paneKinds, int kind, bool open);

// Of the candidate rectangles, the one the dragged rectangle covers the largest share of
// (intersection area over the candidate's area, above 0; the first wins a tie); -1 for none.
int FindDockTarget(const Rect& dragged, const std::vector<Rect>& candidates);

}  // namespace PaneLayoutRules
