#include "controls/CHalyxButton.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>

#include "controls/AccessibleEvents.h"
#include "controls/ImageEffects.h"
#include "controls/PlainToolTip.h"
#include "controls/TipWindow.h"
#include "resources/Resources.h"

namespace {

// The hover look: the same picture with more contrast.
constexpr int kHoverBrightness = 0;
constexpr int kHoverContrast = 30;

}  // namespace

CHalyxButton::CHalyxButton(QWidget* parent)
    : QPushButton(parent), timers_([this](uint32_t id) { OnTimer(id); }) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setFlat(true);
    setAccessibleName(Resources::String(StringId::kButtonName));
    // A pressed button's tip has said what it had to say, as the desktop's own tips do: by the
    // pointer, by Space or Enter, or by its key.
    connect(this, &QAbstractButton::pressed, this, &CHalyxButton::HideTip);
}

CHalyxButton::~CHalyxButton() {
    HideTip();
}

bool CHalyxButton::LoadPicture(int resourceId, QImage& picture) {
    // Drawn for the screen's pixel density, so the face stays sharp where it is finer.
    picture = Resources::Image(resourceId, devicePixelRatioF());
    return !picture.isNull();
}

bool CHalyxButton::LoadImage(int resourceId) {
    if (!LoadPicture(resourceId, picture_)) {
        return false;
    }
    resize(picture_.deviceIndependentSize().toSize());
    Drop({kNormal, kPressed, kHover});
    update();
    return true;
}

bool CHalyxButton::LoadAltImage(int resourceId) {
    if (!LoadPicture(resourceId, altPicture_)) {
        return false;
    }
    Drop({kToggledNormal, kToggledPressed, kToggledHover});
    update();
    return true;
}

bool CHalyxButton::LoadDisabledImage(int resourceId) {
    if (!LoadPicture(resourceId, disabledPicture_)) {
        return false;
    }
    Drop({kDisabled});
    update();
    return true;
}

void CHalyxButton::Drop(std::initializer_list<Rendering> which) {
    for (Rendering rendering : which) {
        renderings_[rendering] = QImage();
    }
    built_ = false;
}

void CHalyxButton::SetToggled(bool toggled) {
    if (toggled == toggled_) {
        return;
    }
    toggled_ = toggled;
    current_ = toggled ? kToggledNormal : kNormal;
    update();
}

void CHalyxButton::SetDisabled(bool disabled) {
    if (disabled == disabled_) {
        return;
    }
    disabled_ = disabled;
    if (disabled) {
        // A grey button says nothing any more, and its key does nothing.
        HideTip();
    }
    ApplyFocusPolicy();
    update();
}

void CHalyxButton::SetTabStop(bool on) {
    tabStop_ = on;
    ApplyFocusPolicy();
}

void CHalyxButton::ApplyFocusPolicy() {
    const bool reachable = tabStop_ && !disabled_;
    setFocusPolicy(reachable ? Qt::TabFocus : Qt::NoFocus);
    if (!reachable && hasFocus()) {
        // The keys go on to the owner, where they mean what they mean in its window, not to a
        // button that can do nothing.
        QWidget* owner = parentWidget();
        if (owner != nullptr && owner->focusPolicy() != Qt::NoFocus) {
            owner->setFocus(Qt::OtherFocusReason);
        } else {
            clearFocus();
        }
    }
}

QColor CHalyxButton::FocusMarkColour() const {
    return palette().color(QPalette::Active, QPalette::Highlight);
}

void CHalyxButton::SetText(const QString& text) {
    tipText_ = text;
    // The owners set their buttons' texts again on every change of their state, most of which
    // leave the texts as they are: a screen reader hears only of a new name.
    accessible_events::Rename(this, text);
}

void CHalyxButton::SetOwnCursor(const QCursor& cursor) {
    setCursor(cursor);
}

QImage CHalyxButton::Render(const QImage& picture) const {
    const qreal ratio = picture.devicePixelRatio();
    QImage rendering(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    rendering.setDevicePixelRatio(ratio);
    rendering.fill(Qt::white);
    QPainter painter(&rendering);
    painter.drawImage(0, 0, picture);
    return rendering;
}

void CHalyxButton::BuildRenderings() {
    const auto build = [this](Rendering which, const QImage& picture) {
        if (renderings_[which].isNull()) {
            renderings_[which] = Render(picture);
        }
    };
    build(kNormal, picture_);
    build(kPressed, picture_);
    if (hoverEffect_) {
        build(kHover, AdjustBrightnessContrast(picture_, kHoverBrightness, kHoverContrast));
    }
    if (!altPicture_.isNull()) {
        build(kToggledNormal, altPicture_);
        build(kToggledPressed, altPicture_);
        if (hoverEffect_) {
            build(kToggledHover,
                  AdjustBrightnessContrast(altPicture_, kHoverBrightness, kHoverContrast));
        }
    }
    build(kDisabled, !disabledPicture_.isNull() ? disabledPicture_ : GreyScale(picture_));
    if (current_ == kNoRendering) {
        current_ = kNormal;
    }
    built_ = true;
}

void CHalyxButton::paintEvent(QPaintEvent*) {
    if (!built_ && !picture_.isNull()) {
        BuildRenderings();
    }
    if (!built_) {
        return;
    }
    Rendering which;
    if (disabled_) {
        which = kDisabled;
    } else {
        shownToggled_ = toggled_;
        if (isDown()) {
            which = shownToggled_ ? kToggledPressed : kPressed;
        } else if (hover_) {
            which = shownToggled_ ? kToggledHover : kHover;
        } else {
            which = shownToggled_ ? kToggledNormal : kNormal;
        }
    }
    current_ = which;
    QPainter painter(this);
    // A look that was never built (a toggled button without its picture) draws nothing.
    if (!renderings_[which].isNull()) {
        const QImage& rendering = renderings_[which];
        painter.drawImage(QRectF(QPointF(0, 0), size()), rendering,
                          QRectF(QPointF(0, 0), QSizeF(size()) * rendering.devicePixelRatio()));
    }
    if (hasFocus()) {
        // A ring in the desktop's highlight colour, lined inside with the colour drawn on it,
        // so that it stands out on a plate of any colour.
        QPen pen(FocusMarkColour(), kFocusMarkWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const qreal half = kFocusMarkWidth / 2.0;
        painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
        QPen lining(palette().color(QPalette::Active, QPalette::HighlightedText), 1);
        lining.setJoinStyle(Qt::MiterJoin);
        painter.setPen(lining);
        const qreal inner = kFocusMarkWidth + 0.5;
        painter.drawRect(QRectF(rect()).adjusted(inner, inner, -inner, -inner));
    }
}

void CHalyxButton::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    if (!tipText_.isEmpty()) {
        timers_.Set(kTipShowTimer, kTipDelayMs, true);
    }
    QPushButton::enterEvent(event);
}

void CHalyxButton::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    HideTip();
    QPushButton::leaveEvent(event);
}

bool CHalyxButton::event(QEvent* event) {
    // The button times its tip itself; the platform's own resting-pointer tip would come early.
    if (event->type() == QEvent::ToolTip) {
        return true;
    }
    return QPushButton::event(event);
}

QString CHalyxButton::TipMarkup() const {
    if (tipText_.isEmpty()) {
        return {};
    }
    const QString key = shortcut().toString(QKeySequence::NativeText);
    const QString text = key.isEmpty() ? tipText_ : QStringLiteral("%1 (%2)").arg(tipText_, key);
    return WrappedToolTip(text, QToolTip::font(), kTipMaxWidth);
}

void CHalyxButton::OnTimer(uint32_t id) {
    timers_.Kill(id);
    if (id == kTipShowTimer) {
        if (!hover_ || tipText_.isEmpty() || !isVisible()) {
            return;
        }
        if (tip_ == nullptr) {
            tip_ = new TipWindow(this);
        }
        // Below the button by the pointer's height, where the desktop puts its own tips.
        constexpr QPoint kBelowThePointer(2, 16);
        tip_->ShowAt(mapToGlobal(rect().bottomLeft()) + kBelowThePointer, TipMarkup());
        timers_.Set(kTipHideTimer, kTipShownMs, true);
    } else if (id == kTipHideTimer) {
        HideTip();
    }
}

const TipWindow* CHalyxButton::ShownTip() const {
    return tip_ != nullptr && tip_->isVisible() ? tip_ : nullptr;
}

void CHalyxButton::HideTip() {
    timers_.Kill(kTipShowTimer);
    timers_.Kill(kTipHideTimer);
    if (tip_ != nullptr && tip_->isVisible()) {
        tip_->hide();
    }
}

void CHalyxButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // A fast second click is a second click, not a double click.
    mousePressEvent(event);
}

void CHalyxButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Enter presses the focused button, as Space does; outside a dialog a push button would
    // leave it to its window.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat()) {
            click();
        }
        return;
    }
    QPushButton::keyPressEvent(event);
}

void CHalyxButton::hideEvent(QHideEvent* event) {
    HideTip();
    QPushButton::hideEvent(event);
}
