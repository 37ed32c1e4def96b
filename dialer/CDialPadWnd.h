#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

#include "controls/CPopupInfoWnd.h"
#include "platform/Message.h"
#include "platform/TargetHandle.h"

// Posted to the pad's owner for a key pressed and released: wParam the key's character.
inline constexpr MessageCode WM_DIALPAD_KEY = WM_APP + 0x2F;

// One key of the pad (the close mark included), in the pad's client coordinates.
struct DialPadKey {
    QRect rect;
    int32_t id = 0;
    char character = 0;
    int32_t pressed = 0;
};

// The pop-up keypad of the dialer and the messenger: twelve telephone keys and a close mark on
// one picture shared by every pad of the process. A key reaches the owner only when the button
// goes down and comes up over that same key. It never hides when the pointer leaves it, and never
// takes the keyboard: the digits, * and # typed in its pane go where its keys go. GUI thread.
class CDialPadWnd : public CPopupInfoWnd {
    Q_OBJECT

public:
    static constexpr int kPictureId = 538;
    static constexpr int32_t kCloseMarkId = 13;
    // The size of the pad without its picture.
    static constexpr QSize kFallbackSize{60, 100};

    explicit CDialPadWnd(QWidget* parent = nullptr);
    ~CDialPadWnd() override;

    // Shows the pad at the point (screen coordinates); keys go to owner.
    bool Create(QWidget* ownerWindow, TargetHandle owner, const QPoint& at);
    // Tells a reader that the operator's key or click showed or hid the pad, through the notice
    // of its owner's window.
    void TellShown(bool shown);

    int Place(const QPoint& anchor, int hasCaption, const QSize& closeBox) override;
    void GetContentSize(QSize& size) override;
    void DrawBackground(QPainter& painter, const QRect& rect) override;
    void DrawContent(QPainter& painter) override;
    void OnHideTimeout(int flag) override;

    // The keys every pad uses, filled by the first pad made; the shared picture (null while no
    // pad has made it or it cannot be loaded) and the pads alive.
    static std::vector<DialPadKey>& Keys();
    static const QImage& SharedBackground();
    static int InstanceCount();

protected:
    // The keypad picture; a null image when it cannot be had.
    virtual QImage LoadPicture() const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    static QSize PictureSize();
};
