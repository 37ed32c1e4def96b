/*
 * Places an incoming-message alert in the work area. FindFreeAlertSlot walks a grid of alert-sized
 * slots from the bottom-right corner and returns the first one that meets no open alert.
 * PlaceAlert sizes the window from its content, takes that slot and keeps it on screen.
 */
#include "alerts/AlertPlacement.h"

#include <algorithm>

#include "controls/CPopupInfoWnd.h"

QPoint FindFreeAlertSlot(int width, int height, const QRect& workArea,
                         const std::vector<QRect>& openAlerts) {
    const int right = workArea.left() + workArea.width();
    const int bottom = workArea.top() + workArea.height();
    const int rows = std::max(1, workArea.height() / std::max(1, height));
    const int columns = std::max(1, workArea.width() / std::max(1, width));
    QPoint slot;
    for (int k = 0; k <= rows * columns; ++k) {
        // Slots fill a column before moving left. With a 1000x800 work area at (0,0) and 300x200
        // alerts, rows is 4: k=0 gives (700,600), k=1 gives (700,400), and k=4 gives (400,600).
        const int column = k / rows + 1;
        const int row = k % rows + 1;
        slot = QPoint(right - column * width, bottom - row * height);
        const QRect candidate(slot, QSize(width, height));
        const bool taken =
            std::any_of(openAlerts.begin(), openAlerts.end(),
                        [&](const QRect& open) { return open.intersects(candidate); });
        if (!taken) {
            break;
        }
    }
    return slot;
}

QRect PlaceAlert(const QSize& content, int captionHeight, const QRect& workArea,
                 const std::vector<QRect>& openAlerts) {
    // Content is cut first so that, with the two frame pixels and the caption, the window fits the
    // work area.
    const int w = std::min(content.width(), workArea.width() - 2);
    const int h = std::min(content.height(), workArea.height() - captionHeight - 2);
    const QSize size(w + 2, h + captionHeight + 2);
    const QPoint slot = FindFreeAlertSlot(size.width(), size.height(), workArea, openAlerts);
    return QRect(KeepInsideWorkArea(slot, size, workArea), size);
}
