#pragma once

// The codes a vertical scroll bar sends with its notifications (the desktop's numbering).
namespace ScrollCodes {
inline constexpr int kLineUp = 0;
inline constexpr int kLineDown = 1;
inline constexpr int kPageUp = 2;
inline constexpr int kPageDown = 3;
inline constexpr int kThumbPosition = 4;
inline constexpr int kThumbTrack = 5;
inline constexpr int kTop = 6;
inline constexpr int kBottom = 7;
inline constexpr int kEndScroll = 8;
}  // namespace ScrollCodes

// Where a scroll-bar notification moves a list: the bar's minimum, its limit (the largest
// position that still fills a page), its position and page, the step of one line and the
// thumb's tracking position. Lines and pages move only while not yet at that end; the result is
// kept between minimum and limit. End-scroll and unknown codes keep the position.
int NextScrollPosition(int code, int position, int minimum, int limit, int lineStep, int page,
                       int trackPosition);

// How many line steps a wheel turn of delta units gives: one per whole 120 units, negative
// towards the user (line down). A turn of less than 120 units gives none.
int WheelLines(int delta);
