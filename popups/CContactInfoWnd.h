#pragma once

#include <QImage>

#include "controls/CPopupInfoWnd.h"
#include "popups/RecordPopup.h"

// The picture of a watched extension or a directory contact at its natural size, shown when the
// pointer rests on its thumbnail; it closes as soon as the pointer moves over it. The card list
// and the contacts tree each own one. GUI thread.
class CContactInfoWnd : public CPopupInfoWnd, public RecordPopup<QImage> {
    Q_OBJECT

public:
    explicit CContactInfoWnd(QWidget* parent = nullptr);
    ~CContactInfoWnd() override;

    // The picture to show; the pop-up keeps its own (shared) copy, so the owner's picture may go
    // while the pop-up is open.
    void SetPicture(const QImage& picture) { picture_ = picture; }
    const QImage& Picture() const { return picture_; }
    // The window while it is shown, else null.
    QWidget* ShownWindow() { return IsWindowCreated() && isVisible() ? this : nullptr; }

    // The picture shown for an owner (its leave notices to notify) at the screen point.
    bool ShowRecord(QWidget* owner, const TargetHandle& notify, const QImage& picture,
                    const QPoint& screenPoint) override;
    void ClosePopup() override { Close(); }
    QWidget* PopupWindow() override { return ShownWindow(); }

    int Place(const QPoint& anchor, int hasCaption, const QSize& closeBox) override;
    void Close() override;
    void GetContentSize(QSize& size) override;
    void DrawBackground(QPainter& painter, const QRect& rect) override;
    void DrawContent(QPainter& painter) override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};
