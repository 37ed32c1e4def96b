#pragma once

#include <QImage>

#include "views/CContactInfoWnd.h"
#include "views/RecordPopup.h"

// The contacts tree's picture pop-up: the contact's picture in its own window. GUI thread.
class ContactPicturePopup final : public RecordPopup<QImage> {
public:
    bool ShowRecord(QWidget* owner, const TargetHandle& notify, const QImage& picture,
                    const QPoint& screenPoint) override;
    void ClosePopup() override { window_.Close(); }
    QWidget* PopupWindow() override { return window_.ShownWindow(); }
    CContactInfoWnd& Window() { return window_; }

private:
    CContactInfoWnd window_;
};
