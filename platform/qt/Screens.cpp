#include "platform/qt/Screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace Screens {

QRect WorkAreaAt(const QPoint& point) {
    if (QScreen* screen = QGuiApplication::screenAt(point)) {
        return screen->availableGeometry();
    }
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        return primary->availableGeometry();
    }
    return {};
}

int TallestWorkAreaHeight() {
    int tallest = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        tallest = std::max(tallest, screen->availableGeometry().height());
    }
    return tallest;
}

QRect WorkAreaAtCursor() {
    return WorkAreaAt(QCursor::pos());
}

}  // namespace Screens
