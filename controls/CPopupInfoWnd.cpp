/*
 * Implements the behaviour that every pop-up shares: showing, placing, painting, the entrance
 * animation, and giving activation and focus back. Show records which window was active and which
 * widget had the focus, asks the subclass to Place the window, and resets the animation. The first
 * paintEvent after that renders the finished client image and records every step of AnimatedBlit
 * into frames_; a timer then plays those frames back, one paint each, until only the finished
 * image remains. Static helpers find a window's pop-ups among all top-level widgets and close
 * them. Free functions draw gradients and 3D edges and keep a window inside the work area.
 */
#include "controls/CPopupInfoWnd.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "controls/AnimatedBlit.h"
#include "platform/qt/Screens.h"
#include "resources/Resources.h"

namespace {

constexpr int kCloseMarkImage = 547;
constexpr uint32_t kTimerHide = 1;
// The pop-up's own margin beyond its content and from the work area's edges.
constexpr int kPlacementMargin = 5;

const QColor kCaptionLight(81, 113, 162);
const QColor kCaptionDark(45, 63, 89);
const QColor kTitleColour(192, 192, 192);

// One half of the caption: a vertical gradient, opaque.
void FillCaptionHalf(QPainter& painter, const QRect& r, const QColor& top, const QColor& bottom) {
    // An empty half is skipped, because a zero-sized QImage cannot be painted on.
    if (r.isEmpty()) {
        return;
    }
    QImage half(r.size(), QImage::Format_ARGB32);
    QPainter halfPainter(&half);
    QLinearGradient gradient(0, 0, 0, r.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    halfPainter.fillRect(half.rect(), gradient);
    halfPainter.end();
    painter.drawImage(r.topLeft(), half);
}

// Makes every pure white pixel see-through, as a colour key does.
void ApplyWhiteKey(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Only fully opaque pure white matches, because qRgb sets alpha to 255; a near-white
            // pixel stays visible.
            if (row[x] == qRgb(255, 255, 255)) {
                row[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
}

}  // namespace

CPopupInfoWnd::CPopupInfoWnd(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus),
      timers_([this](uint32_t id) { OnTimer(id); }),
      animationTimer_([this](uint32_t) { AdvanceAnimation(); }) {
    // Showing without activation and refusing focus keep the keyboard with the window that had it
    // when the pop-up appeared.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Tracking lets mouseMoveEvent arm the leave notice without any button pressed.
    setMouseTracking(true);
}

CPopupInfoWnd::~CPopupInfoWnd() = default;

namespace {

// The pop-ups the window owns, shown now. Every pop-up is a window of its own, so the
// application's list of windows holds them all. Guarded copies: what a pop-up does when it
// closes may end another one.
std::vector<QPointer<CPopupInfoWnd>> ShownPopupsOf(const QWidget& window, bool alerts) {
    std::vector<QPointer<CPopupInfoWnd>> shown;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* popup = qobject_cast<CPopupInfoWnd*>(top);
        const QWidget* owner = popup != nullptr ? popup->Owner() : nullptr;
        // A widget that is not a pop-up, has no owner or is hidden is skipped. With alerts false,
        // message alerts are skipped too. So is any pop-up whose owner is neither the window nor
        // one of its descendants.
        if (owner == nullptr || !popup->isVisible() ||
            (!alerts && popup->Kind() == CPopupInfoWnd::kMessageAlert) ||
            (owner != &window && !window.isAncestorOf(owner))) {
            continue;
        }
        shown.emplace_back(popup);
    }
    return shown;
}

// Closes it as its class does; a message alert goes with its window, the others keep theirs
// for the next show.
void ClosePopup(const QPointer<CPopupInfoWnd>& popup) {
    if (!popup) {
        return;
    }
    const bool alert = popup->Kind() == CPopupInfoWnd::kMessageAlert;
    // Close may destroy the pop-up, so the guarded pointer is checked again before DestroyWindow
    // is called on it.
    popup->Close();
    if (popup && !alert) {
        popup->DestroyWindow();
    }
}

}  // namespace

void CPopupInfoWnd::HideOwnedBy(const QWidget& window) {
    for (const QPointer<CPopupInfoWnd>& popup : ShownPopupsOf(window, false)) {
        // A desktop that activates every window it shows took the activation from the window for
        // this pop-up, which hands it straight back: the window was not left.
        if (popup && popup->isActiveWindow()) {
            continue;
        }
        ClosePopup(popup);
    }
}

bool CPopupInfoWnd::DismissOwnedBy(const QWidget& window) {
    const std::vector<QPointer<CPopupInfoWnd>> shown = ShownPopupsOf(window, true);
    for (const QPointer<CPopupInfoWnd>& popup : shown) {
        ClosePopup(popup);
    }
    // True when at least one pop-up was found, even if closing it ended others on the way.
    return !shown.empty();
}

void CPopupInfoWnd::SetOwner(QWidget* window, TargetHandle target) {
    owner_ = window;
    ownerTarget_ = std::move(target);
}

int CPopupInfoWnd::Show(const QPoint& at, bool layered) {
    anchor_ = at;
    // Without a caption the height is 0, which also places a close box at the very top.
    captionHeight_ = hasCaption_ ? kMinCaptionHeight : 0;
    // Activation and focus are recorded before anything is shown, so that they can be handed back
    // below and in event().
    previousFocus_ = QApplication::focusWidget();
    previousActive_ = QApplication::activeWindow();

    layered_ = layered;
    setAttribute(Qt::WA_TranslucentBackground, layered);
    setAttribute(Qt::WA_NoSystemBackground, layered);
    created_ = true;
    if (leaveNotify_) {
        // Showing again disarms the leave notice until the pointer next moves inside.
        leaveTracking_ = false;
    }

    QSize content;
    GetContentSize(content);
    closeBox_ = QRect();
    if (hasCloseBox_) {
        // With the 24-pixel caption and a 16-pixel box: y = (24 - 16) / 2 + 1 = 5, and the box
        // starts 21 pixels from the content's right edge.
        const int y = (captionHeight_ - kCloseBoxSize) / 2 + 1;
        closeBox_ = QRect(content.width() - 21, y, kCloseBoxSize, kCloseBoxSize);
    }
    Place(anchor_, hasCaption_ ? 1 : 0, QSize(kCloseBoxSize, kCloseBoxSize));

    // Clearing animated_ makes the next paint play the entrance again.
    animated_ = false;
    frames_.clear();
    frame_ = -1;
    animationTimer_.Kill(0);
    // If showing the window moved the activation or the focus anyway, both are handed back.
    if (previousActive_ && previousActive_ != QApplication::activeWindow()) {
        previousActive_->activateWindow();
    }
    if (previousFocus_ && previousFocus_ != QApplication::focusWidget()) {
        previousFocus_->setFocus();
    }
    return 1;
}

void CPopupInfoWnd::DestroyWindow() {
    // Both timers stop and the frames are dropped, so a hidden pop-up neither repaints nor reports
    // a leave.
    timers_.Kill(kTimerHide);
    animationTimer_.Kill(0);
    frames_.clear();
    frame_ = -1;
    leaveTracking_ = false;
    created_ = false;
    hide();
}

void CPopupInfoWnd::OnHideTimeout(int) {
    animated_ = false;
}

int CPopupInfoWnd::AdjustPosition(QPoint&) {
    return 1;
}

void CPopupInfoWnd::Close() {}

void CPopupInfoWnd::OnTimer(uint32_t id) {
    if (id == kTimerHide) {
        // The hide timer fires once per Set, since it kills itself before calling the handler.
        timers_.Kill(kTimerHide);
        OnHideTimeout(0);
    }
}

QRect CPopupInfoWnd::WorkAreaAt(const QPoint& point) const {
    return Screens::WorkAreaAt(point);
}

int CPopupInfoWnd::PlaceStandard(const QPoint& at) {
    QSize content;
    GetContentSize(content);
    const QRect work = WorkAreaAt(at);
    // Example: content 300×200 on a 1920×1040 work area gives 305×205; an anchor at x 1800 then
    // moves to 1920 - 305 = 1615.
    const int w = std::min(content.width(), work.width() - kPlacementMargin);
    const int h = std::min(content.height(), work.height() - kPlacementMargin);
    const QSize size(w + kPlacementMargin, h + kPlacementMargin);
    QPoint topLeft = KeepInsideWorkArea(at, size, work);
    AdjustPosition(topLeft);
    ShowAt(topLeft, size);
    return 1;
}

void CPopupInfoWnd::ShowAt(const QPoint& topLeft, const QSize& size) {
    windowSize_ = size;
    setGeometry(QRect(topLeft, size));
    show();
    raise();
}

void CPopupInfoWnd::DrawContent(QPainter& painter) {
    QRect r = rect();
    // Two nested 3D edges, each one pixel wide, frame the window; the caption starts inside both
    // of them.
    Draw3dRect(painter, r, QColor(86, 86, 86), QColor(76, 76, 76));
    r.adjust(1, 1, -1, -1);
    Draw3dRect(painter, r, QColor(26, 26, 26), QColor(20, 20, 20));
    const QRect inner = r.adjusted(1, 1, -1, -1);
    const QRect caption(inner.left(), inner.top(), inner.width(), captionHeight_);
    const QColor titleColour = DrawCaption(painter, caption);
    if (!title_.empty()) {
        QFont font("DejaVu Sans");
        font.setPointSize(9);
        painter.setFont(font);
        painter.setPen(titleColour);
        const QRect titleRect = caption.adjusted(4, 0, 0, 0);
        // A title too long for the caption ends in an ellipsis.
        const QString text = QFontMetrics(font).elidedText(QString::fromStdString(title_),
                                                           Qt::ElideRight, titleRect.width());
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

QColor CPopupInfoWnd::DrawCaption(QPainter& painter, const QRect& r) {
    const int left = r.left();
    const int top = r.top();
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    // With a top of 2 and a height of 24: bottom 26, middle (2 + 26 + 1) / 2 = 14. The upper half
    // covers 3 to 13 and the lower half 14 to 25, each inset one pixel at both sides.
    const int middle = (top + bottom + 1) / 2;
    FillCaptionHalf(painter, QRect(left + 1, top + 1, right - left - 2, middle - top - 1),
                    kCaptionLight, kCaptionDark);
    FillCaptionHalf(painter, QRect(left + 1, middle, right - left - 2, bottom - middle),
                    kCaptionDark, kCaptionLight);
    if (!closeBox_.isEmpty()) {
        const QImage mark = Resources::Image(kCloseMarkImage);
        if (!mark.isNull()) {
            const QImage small = mark.scaled(kCloseBoxSize, kCloseBoxSize, Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation);
            // The mark is right-aligned in the close box and centred in the caption's height.
            painter.drawImage(QPoint(closeBox_.left() + closeBox_.width() - small.width(),
                                     (captionHeight_ - kCloseBoxSize) / 2),
                              small);
        }
    }
    return kTitleColour;
}

void CPopupInfoWnd::PaintClient(QImage& image) {
    QPainter painter(&image);
    DrawBackground(painter, image.rect());
    DrawContent(painter);
}

QImage CPopupInfoWnd::RenderClient() {
    QImage image(size(), QImage::Format_ARGB32);
    // White first, so any pixel the subclass leaves unpainted turns see-through on a layered
    // pop-up.
    image.fill(Qt::white);
    PaintClient(image);
    if (layered_) {
        ApplyWhiteKey(image);
    }
    return image;
}

bool CPopupInfoWnd::event(QEvent* event) {
    // Activation that reaches the pop-up is passed straight back to the window that had it when
    // the pop-up was shown.
    if (event->type() == QEvent::WindowActivate && previousActive_ && previousActive_ != this) {
        previousActive_->activateWindow();
        // The window gives the keyboard back to the control that had it last, which may have
        // changed since the pop-up showed (a digit typed beside a dial pad shown again).
        if (previousFocus_ && previousActive_->focusWidget() == nullptr) {
            previousFocus_->setFocus();
        }
    }
    return QWidget::event(event);
}

void CPopupInfoWnd::paintEvent(QPaintEvent*) {
    const QImage finished = RenderClient();
    if (!animated_) {
        // The entrance: every step is kept and played back from a timer, so the GUI thread is
        // never held for the animation's time.
        animated_ = true;
        frames_.clear();
        QImage screen(size(), QImage::Format_ARGB32);
        screen.fill(layered_ ? Qt::transparent : Qt::white);
        // Each step of AnimatedBlit stores a copy of screen as it stands. The second callback
        // ignores its time point, so no step waits here.
        const BlitFrames collect{[this, &screen]() { frames_.push_back(screen.copy()); },
                                 [](std::chrono::steady_clock::time_point) {}};
        AnimatedBlit(rect(), screen, finished, animationEffect_, animationSteps_, animationTimeMs_,
                     collect);
        if (!frames_.empty()) {
            frame_ = 0;
            animationTimer_.Set(
                0, std::max(1, animationTimeMs_ / std::max(1, static_cast<int>(frames_.size()))));
        }
    }
    QPainter painter(this);
    // Source mode replaces the window's pixels, so the see-through pixels of a layered pop-up are
    // not blended over the ones drawn before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, frame_ >= 0 ? frames_[static_cast<size_t>(frame_)] : finished);
}

void CPopupInfoWnd::AdvanceAnimation() {
    // Past the last frame, or with no animation running, the pop-up returns to the finished image
    // and the timer stops. animated_ stays true, so the animation does not start again.
    if (frame_ < 0 || ++frame_ >= static_cast<int>(frames_.size())) {
        frame_ = -1;
        animationTimer_.Kill(0);
    }
    update();
}

void CPopupInfoWnd::mouseMoveEvent(QMouseEvent* event) {
    if (leaveNotify_ && !leaveTracking_) {
        // The first move inside after Show arms the notice.
        leaveTracking_ = true;
    }
    QWidget::mouseMoveEvent(event);
}

void CPopupInfoWnd::leaveEvent(QEvent* event) {
    // Only a leave that was asked for is reported: one notice per exit after the pointer moved
    // inside.
    if (leaveNotify_ && leaveTracking_) {
        leaveTracking_ = false;
        ownerTarget_.Post(WM_POPUP_MOUSELEAVE, static_cast<uint64_t>(itemId_), 0);
    }
    QWidget::leaveEvent(event);
}

void FillVerticalGradient(QPainter& painter, const QRect& rect, const QColor& bottom,
                          const QColor& top) {
    if (bottom == top) {
        painter.fillRect(rect, bottom);
        return;
    }
    const int height = rect.height();
    const int rectBottom = rect.top() + height;
    for (int i = 0; i < 64; ++i) {
        // Bands are counted from the bottom up, and integer division can make some of them empty:
        // a height of 32 leaves every even band empty, so 32 bands are painted.
        const int from = rectBottom - ((i + 1) * height) / 64;
        const int to = rectBottom - (i * height) / 64;
        if (to <= from) {
            continue;
        }
        // Band i mixes (64 - i)/64 of bottom with i/64 of top, so the top band reaches 1/64 bottom
        // and 63/64 top rather than the top colour itself.
        auto mix = [i](int a, int b) { return ((64 - i) * a + i * b) / 64; };
        painter.fillRect(QRect(rect.left(), from, rect.width(), to - from),
                         QColor(mix(bottom.red(), top.red()), mix(bottom.green(), top.green()),
                                mix(bottom.blue(), top.blue())));
    }
}

void Draw3dRect(QPainter& painter, const QRect& r, const QColor& topLeft,
                const QColor& bottomRight) {
    const int x = r.left();
    const int y = r.top();
    const int cx = r.width();
    const int cy = r.height();
    // The top and left lines stop one pixel short, so the bottom-right colour takes the top-right
    // and bottom-left corners.
    painter.fillRect(QRect(x, y, cx - 1, 1), topLeft);
    painter.fillRect(QRect(x, y, 1, cy - 1), topLeft);
    painter.fillRect(QRect(x + cx - 1, y, 1, cy), bottomRight);
    painter.fillRect(QRect(x, y + cy - 1, cx, 1), bottomRight);
}

QPoint KeepInsideWorkArea(QPoint topLeft, const QSize& size, const QRect& work) {
    // Work-area edges as the exclusive right and bottom the placement compares against.
    const int workRight = work.left() + work.width();
    const int workBottom = work.top() + work.height();
    // Example: with a work area from 0 to 1920 and a width of 305, x 1800 becomes 1615, and x -10
    // becomes 0.
    if (topLeft.x() < work.left()) {
        topLeft.setX(work.left());
    } else if (topLeft.x() + size.width() > workRight) {
        topLeft.setX(workRight - size.width());
    }
    if (topLeft.y() < work.top()) {
        topLeft.setY(work.top());
    } else if (topLeft.y() + size.height() > workBottom) {
        topLeft.setY(workBottom - size.height());
    }
    return topLeft;
}
