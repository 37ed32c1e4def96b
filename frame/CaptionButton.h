#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>

// One of the four picture buttons of the main frame's caption: 0 close, 1 maximize or restore,
// 2 minimize, 3 hide in the tray. Its pictures: normal, hot, pressed, and for the maximize
// button also the restore pictures in the same order.
struct CaptionButton {
    enum Index : int { kClose = 0, kMaximize = 1, kMinimize = 2, kHideInTray = 3 };
    enum State : int { kNormal = 0, kHot = 1, kPressed = 2 };

    int index = 0;
    std::array<QImage, 6> images;
    QRect rect;  // window coordinates
    bool hot = false;
    bool pressed = false;

    // Loads the button's pictures; a picture that is missing is logged and left empty.
    void Load(int buttonIndex);
    QSize PictureSize() const { return images[0].size(); }
    // The picture it shows now; the maximize button shows the restore pictures while the frame
    // is maximized.
    const QImage& Picture(bool maximized) const;
    // The tool tip over it.
    QString ToolTip(bool maximized) const;
};
