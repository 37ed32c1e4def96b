#pragma once

#include <QCursor>
#include <QImage>
#include <QPushButton>
#include <QString>
#include <array>
#include <cstdint>

#include "shell/NumberedTimers.h"

// The panes' picture button: it shows a picture from the resources instead of a drawn face,
// with looks for normal, pressed, hover, toggled (a second picture for on/off buttons) and
// disabled. The owner gets the ordinary clicked signal; a button drawn disabled still clicks,
// and its owner checks IsDisabled before acting. GUI thread.
class CHalyxButton : public QPushButton {
    Q_OBJECT

public:
    // The cached looks, each of the button's size.
    enum Rendering {
        kNormal,
        kPressed,
        kHover,
        kToggledNormal,
        kToggledPressed,
        kToggledHover,
        kDisabled,
        kRenderingCount,
        kNoRendering = kRenderingCount,
    };

    // The tip follows the platform's automatic timing for a delay of 2 s: it shows once the
    // pointer has rested that long and stays ten times as long; its lines are at most 500
    // pixels wide.
    static constexpr uint32_t kTipShowTimer = 1;
    static constexpr uint32_t kTipHideTimer = 2;
    static constexpr int kTipDelayMs = 2000;
    static constexpr int kTipShownMs = 10 * kTipDelayMs;
    static constexpr int kTipMaxWidth = 500;

    explicit CHalyxButton(QWidget* parent = nullptr);
    ~CHalyxButton() override;

    // The main picture; on success the button takes the picture's size and rebuilds its looks
    // at the next paint. False (and no picture) when the resource does not exist.
    bool LoadImage(int resourceId);
    // The picture of the toggled state; the button keeps its size.
    bool LoadAltImage(int resourceId);
    // The disabled look; without it the disabled look is a grey-scale main picture.
    bool LoadDisabledImage(int resourceId);

    void SetToggled(bool toggled);
    bool IsToggled() const { return toggled_; }
    void SetDisabled(bool disabled);
    bool IsDisabled() const { return disabled_; }
    // The tool tip shown while the pointer rests on the button; empty shows none.
    void SetText(const QString& text);
    const QString& Text() const { return tipText_; }
    void SetOwnCursor(const QCursor& cursor);
    void SetHoverEffect(bool on) { hoverEffect_ = on; }

    bool IsHovered() const { return hover_; }
    // The look the last paint showed (kNoRendering before the first).
    Rendering CurrentRendering() const { return current_; }
    // A cached look; a null image when it was never built.
    const QImage& RenderingImage(Rendering which) const { return renderings_[which]; }

    // The tip's timers; tests call OnTimer.
    NumberedTimers& Timers() { return timers_; }
    void OnTimer(uint32_t id);
    // The tip as the platform shows it (the text laid out in lines), empty without a text.
    QString TipMarkup() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool LoadPicture(int resourceId, QImage& picture);
    void BuildRenderings();
    QImage Render(const QImage& picture) const;
    void Drop(std::initializer_list<Rendering> which);
    void HideTip();

    bool disabled_ = false;
    bool toggled_ = false;
    bool hover_ = false;
    bool shownToggled_ = false;
    QImage altPicture_;
    QImage picture_;
    QImage disabledPicture_;
    QString tipText_;
    std::array<QImage, kRenderingCount> renderings_;
    bool built_ = false;
    Rendering current_ = kNoRendering;
    bool hoverEffect_ = true;
    // The tip this button put up, while it shows.
    bool tipShown_ = false;
    NumberedTimers timers_;
};
