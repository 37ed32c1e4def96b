#include "platform/qt/Screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace Screens {

// Both lookups go through QGuiApplication; the cursor variant passes QCursor::pos, which is in
// global screen coordinates.
QRect WorkAreaAt(const QPoint& point) {
    if (QScreen* screen = QGuiApplication::screenAt(point)) {
        return screen->availableGeometry();
    }
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        return primary->availableGeometry();
    }
    return {};
}

QRect WorkAreaAtCursor() {
    return WorkAreaAt(QCursor::pos());
}

}  // namespace Screens
