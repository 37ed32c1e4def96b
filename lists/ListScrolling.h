#pragma once

#include <functional>

class CHalyxHistoryList;
class CXeScrollBarBase;

// How the panes that host history lists answer the lists' scroll bars and the wheel.

// Moves the list by one of its bar's codes (a line is one row, a page the bar's page, the ends,
// the thumb) and shows it there; end-scroll changes nothing.
void ScrollHistoryList(CXeScrollBarBase& bar, CHalyxHistoryList& list, int code, int position);

// A wheel turn as bar codes: one line up or down per whole 120 units, then one end-scroll. False
// when the turn was too small to move.
bool ScrollByWheel(int delta, const std::function<void(int code)>& scroll);
