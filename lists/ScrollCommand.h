#pragma once

// Where a scroll-bar notification (SB_LINEUP ... SB_ENDSCROLL) moves a list: the bar's minimum, its
// limit (the largest position that still fills a page), its position and page, the step of one line
// and the thumb's tracking position. Lines and pages move only while not yet at that end; the
// result is kept between minimum and limit. End-scroll and unknown codes keep the position.
int NextScrollPosition(int code, int position, int minimum, int limit, int lineStep, int page,
                       int trackPosition);

// How many line steps a wheel turn of delta units gives: one per whole 120 units, negative
// towards the user (line down). A turn of less than 120 units gives none.
int WheelLines(int delta);
