/*
 * Turns scroll-bar codes and wheel turns into a new position of a history list's bar, then reloads
 * the list.
 */
#include "lists/ListScrolling.h"

#include <cstdlib>

#include "controls/CXeScrollBarBase.h"
#include "lists/CHalyxHistoryList.h"
#include "lists/ScrollCommand.h"

void ScrollHistoryList(CXeScrollBarBase& bar, CHalyxHistoryList& list, int code, int position) {
    if (code == SB_ENDSCROLL) {
        return;
    }
    int minimum = 0;
    int maximum = 0;
    bar.GetRange(minimum, maximum);
    // Only the thumb codes carry a position; every other code passes 0, which NextScrollPosition
    // does not use for them.
    const int track = code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? position : 0;
    const int next = NextScrollPosition(code, bar.GetPos(), minimum, bar.Highest(),
                                        list.GetRowHeight(), bar.Page(), track);
    bar.SetPos(next, true);
    list.MarkForRefill();
    list.Reload();
}

bool ScrollByWheel(int delta, const std::function<void(int code)>& scroll) {
    const int lines = WheelLines(delta);
    if (lines == 0) {
        return false;
    }
    for (int i = 0; i < std::abs(lines); ++i) {
        // A positive delta scrolls up: 360 units send three line-ups and then one end-scroll,
        // which ScrollHistoryList ignores.
        scroll(lines > 0 ? SB_LINEUP : SB_LINEDOWN);
    }
    scroll(SB_ENDSCROLL);
    return true;
}
