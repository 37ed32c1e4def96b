#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

// Where incoming-message alerts open: stacked from the bottom-right corner of the work area
// upwards, then in the next column to the left, never over an alert still open.

// The top-left corner of the first slot of width x height that meets none of the open alerts'
// rectangles; the last slot tried when all are taken. Slots fill the right-most column from the
// bottom up, then the column to its left. The work area holds at least one slot.
QPoint FindFreeAlertSlot(int width, int height, const QRect& workArea,
                         const std::vector<QRect>& openAlerts);

// The alert's window rectangle for its content size and caption height: the content cut to the
// work area (less 2 pixels, the caption too), one pixel of frame on each side, put in the first
// free slot and kept inside the work area.
QRect PlaceAlert(const QSize& content, int captionHeight, const QRect& workArea,
                 const std::vector<QRect>& openAlerts);
