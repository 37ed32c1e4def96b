/*
 * Loads each caption button's three state pictures from the resources, plus three restore pictures
 * for the maximize button. It then chooses the picture and tool tip to show from the button's hot
 * and pressed flags and whether the frame is maximized.
 */
#include "frame/CaptionButton.h"

#include "base/WriteLog.h"
#include "resources/Resources.h"

namespace {

// Normal, hot and pressed pictures of each button; the maximize button's restore pictures.
constexpr int kPictureIds[4][3] = {
    {546, 547, 548}, {549, 550, 551}, {552, 553, 554}, {555, 556, 557}};
constexpr int kRestorePictureIds[3] = {568, 569, 570};

QImage LoadPicture(int id) {
    QImage image = Resources::Image(id);
    if (image.isNull()) {
        WriteLog("FAILED TO LOAD RESOUREC: %d\n", id);
    }
    return image;
}

}  // namespace

// The maximize button also gets its restore pictures in slots 3 to 5, in the same state order as
// its normal pictures in slots 0 to 2.
void CaptionButton::Load(int buttonIndex) {
    index = buttonIndex;
    for (int state = 0; state < 3; ++state) {
        images[state] = LoadPicture(kPictureIds[buttonIndex][state]);
        if (buttonIndex == kMaximize) {
            images[3 + state] = LoadPicture(kRestorePictureIds[state]);
        }
    }
}

const QImage& CaptionButton::Picture(bool maximized) const {
    // Pressed wins over hot, so a button that is both shows slot 2; a pressed maximize button on a
    // maximized frame shows slot 3 + 2 = 5.
    const int state = pressed ? kPressed : hot ? kHot : kNormal;
    return images[index == kMaximize && maximized ? 3 + state : state];
}

QString CaptionButton::ToolTip(bool maximized) const {
    switch (index) {
        case kClose:
            return Resources::String(StringId::kClose);
        case kMaximize:
            return Resources::String(maximized ? StringId::kRestoreDown : StringId::kMaximize);
        case kMinimize:
            return Resources::String(StringId::kMinimize);
        // Any other index, including the hide-in-tray button, gets the hide-in-tray text.
        default:
            return Resources::String(StringId::kHideInTray);
    }
}
