#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

// The desktop taskbar's button of the main window: picture buttons on its thumbnail and a small
// overlay picture on the button. Every call answers false when it failed. GUI thread.
class TaskbarList {
public:
    struct ThumbButton {
        int command = 0;
        QString toolTip;
        int picture = 0;  // index into the picture strip
        bool hidden = false;
        bool dismissOnClick = true;
    };

    virtual ~TaskbarList() = default;

    // The strip of square pictures the buttons show, pictureSize pixels each.
    virtual bool SetThumbImages(const QImage& strip, int pictureSize) = 0;
    virtual bool AddThumbButtons(const std::vector<ThumbButton>& buttons) = 0;
    virtual bool UpdateThumbButtons(const std::vector<ThumbButton>& buttons) = 0;
    // A null icon and an empty description take the overlay away.
    virtual bool SetOverlayIcon(const QImage& icon, const QString& description) = 0;
};

// The taskbar list of this system. Linux desktops have no thumbnail buttons or overlays, so
// there is none, as on any system the console does not know: the buttons and the overlay are
// simply not shown.
std::unique_ptr<TaskbarList> MakeSystemTaskbarList();
