#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "controls/AnimatedBlit.h"
#include "controls/NumberedTimers.h"

// The overlay the main frame lays over itself while it shuts down: it darkens the frame's
// picture in a short cross-fade towards black and shows a centred rounded box with the frame's
// status text and "Please wait". The fade plays from timer 2, a frame a tick, so the GUI thread
// never waits for it. It takes no input and lives until the frame closes. A child of the frame,
// raised over everything in it. GUI thread.
class CDimWnd final : public QWidget {
    Q_OBJECT

public:
    static constexpr uint32_t kTimerRedraw = 1;
    static constexpr uint32_t kTimerFade = 2;
    static constexpr int kRedrawIntervalMs = 50;
    static constexpr int kBoxWidth = 200;
    static constexpr int kBoxHeight = 100;
    static constexpr int kFadeStrength = 100;
    static constexpr int kFadeSteps = 20;
    static constexpr int kFadeMs = 200;

    explicit CDimWnd(QWidget* parent = nullptr);
    ~CDimWnd() override;

    // Covers the frame (its whole rectangle, caption included) and starts the fade of its
    // picture; returns the frame.
    QWidget* Show(QWidget& frame);
    // Skips the rest of the fade: the darkened picture with the box is there at once (the frame
    // is about to keep the loop busy, so no tick would come).
    void EndFade();
    // Paints only the wait box again with the current text, on the screen before it returns.
    void RedrawBox();
    // The status text; the frame writes it before it shows or redraws the box.
    void SetText(const QString& text) { text_ = text; }
    const QString& Text() const { return text_; }
    // Set once the fade has ended: from then on only the box is drawn again.
    bool IsPainted() const { return painted_; }
    // The darkened picture with the box, painted on every repaint.
    const QImage& Picture() const { return picture_; }
    void DestroyWindow();

    // Timer 1 redraws the box once the fade has ended, timer 2 plays the fade (tests call it).
    NumberedTimers& Timers() { return timers_; }
    void OnTimer(uint32_t id);

    // The wait box: 200 x 100 pixels centred in the client rectangle.
    static QRect BoxRect(const QRect& client);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void StartFade();
    void NextFadeFrame();
    void DrawBox(QImage& image) const;

    QPointer<QWidget> frame_;
    QImage picture_;
    QString text_;
    bool painted_ = false;
    NumberedTimers timers_;
    std::unique_ptr<BlitAnimation> fade_;  // while the fade plays
};
