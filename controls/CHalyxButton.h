#pragma once

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPushButton>
#include <QString>
#include <array>
#include <cstdint>

#include "controls/NumberedTimers.h"

class TipWindow;

// The panes' picture button: it shows a picture from the resources instead of a drawn face,
// with looks for normal, pressed, hover, toggled (a second picture for on/off buttons) and
// disabled. The owner gets the ordinary clicked signal; a button drawn disabled still clicks,
// and its owner checks IsDisabled before acting. A button made a tab stop is reached by Tab
// while it is not disabled, shows a focus mark, and is pressed by Space or Enter; its key
// (QAbstractButton's shortcut) is named in its tip. GUI thread.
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
    // pointer has rested that long and stays ten times as long, unless the pointer leaves, the
    // button is pressed, hidden or disabled first; its lines are at most 500 pixels wide. It
    // lies below the button and lets clicks through to what it covers.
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

    // Reached by Tab (while not disabled) or not at all; off when made.
    void SetTabStop(bool on);
    bool IsTabStop() const { return tabStop_; }
    // The focus mark's colour, drawn round the picture while the button has the focus.
    QColor FocusMarkColour() const;
    static constexpr int kFocusMarkWidth = 2;

    // The tip's timers; tests call OnTimer.
    NumberedTimers& Timers() { return timers_; }
    void OnTimer(uint32_t id);
    // The tip as the platform shows it (the text laid out in lines, the key after it), empty
    // without a text.
    QString TipMarkup() const;
    // The tip window while this button shows its tip, else null.
    const TipWindow* ShownTip() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool LoadPicture(int resourceId, QImage& picture);
    void BuildRenderings();
    QImage Render(const QImage& picture) const;
    void Drop(std::initializer_list<Rendering> which);
    void HideTip();
    void ApplyFocusPolicy();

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
    bool tabStop_ = false;
    TipWindow* tip_ = nullptr;  // made at the first tip; a window of its own owned by the button
    NumberedTimers timers_;
};
