#include "controls/CDimWnd.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "base/WriteLog.h"
#include "controls/CPopupInfoWnd.h"
#include "resources/Resources.h"

namespace {

const QColor kBoxBottom(45, 63, 89);
const QColor kBoxTop(126, 152, 190);
constexpr int kCornerEllipse = 15;
constexpr int kTextInset = 20;
constexpr int kSecondLineGap = 25;

QFont BoxFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(10);
    return font;
}

}  // namespace

CDimWnd::CDimWnd(QWidget* parent) : QWidget(parent), timers_([this](uint32_t id) { OnTimer(id); }) {
    setObjectName("dimWnd");
    setAccessibleName(Resources::String(StringId::kPleaseWait));
    setCursor(Qt::ArrowCursor);
    // Nothing behind it is erased: every paint copies the stored picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

CDimWnd::~CDimWnd() = default;

QRect CDimWnd::BoxRect(const QRect& client) {
    return QRect(client.left() + (client.width() - kBoxWidth) / 2,
                 client.top() + (client.height() - kBoxHeight) / 2, kBoxWidth, kBoxHeight);
}

QWidget* CDimWnd::Show(QWidget& frame) {
    frame_ = &frame;
    painted_ = false;
    hide();
    // The frame's picture as it is now, without the overlay.
    picture_ = frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (picture_.isNull()) {
        WriteLog("Can't create dimmed screen\n");
        return &frame;
    }
    if (parentWidget() != &frame) {
        setParent(&frame);
    }
    setGeometry(frame.rect());
    picture_ = picture_.scaled(size());
    raise();
    show();
    StartFade();
    return &frame;
}

void CDimWnd::StartFade() {
    QImage black(picture_.size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    fade_ = std::make_unique<BlitAnimation>(picture_.rect(), picture_, black, kCrossFade,
                                            kFadeSteps, kFadeMs, kFadeStrength);
    timers_.Set(kTimerFade, std::max(1, static_cast<int>(fade_->Pause().count())));
}

void CDimWnd::NextFadeFrame() {
    if (fade_ && fade_->Step(picture_)) {
        update();
        return;
    }
    EndFade();
}

void CDimWnd::EndFade() {
    if (!fade_) {
        return;
    }
    // The frames not yet played are drawn at once: the picture ends as dark as the whole fade
    // leaves it (short of the full strength, as every cross-fade).
    timers_.Kill(kTimerFade);
    while (fade_->Step(picture_)) {
    }
    fade_.reset();
    painted_ = true;
    DrawBox(picture_);
    update();
}

void CDimWnd::DrawBox(QImage& image) const {
    const QRect box = BoxRect(image.rect());
    QPainter p(&image);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(box), kCornerEllipse / 2.0, kCornerEllipse / 2.0);
    p.setClipPath(shape);
    FillVerticalGradient(p, box, kBoxBottom, kBoxTop);
    p.setClipping(false);
    const QFont font = BoxFont();
    p.setFont(font);
    p.setPen(Qt::white);
    const QFontMetrics metrics(font);
    p.drawText(QPoint(box.left() + kTextInset, box.top() + kTextInset + metrics.ascent()), text_);
    p.drawText(QPoint(box.left() + kTextInset,
                      box.top() + kSecondLineGap + metrics.height() + metrics.ascent()),
               Resources::String(StringId::kPleaseWait));
}

void CDimWnd::RedrawBox() {
    if (picture_.isNull()) {
        return;
    }
    DrawBox(picture_);
    // Copied to the screen now: the frame calls this right before work that keeps the loop
    // busy (the save), and a repaint left for later would come after it.
    repaint(BoxRect(picture_.rect()));
}

void CDimWnd::OnTimer(uint32_t id) {
    if (id == kTimerFade) {
        NextFadeFrame();
        return;
    }
    if (id != kTimerRedraw || !painted_) {
        return;
    }
    timers_.Kill(kTimerRedraw);
    RedrawBox();
}

void CDimWnd::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (picture_.isNull()) {
        p.fillRect(event->rect(), Qt::black);
        return;
    }
    p.drawImage(event->rect(), picture_, event->rect());
}

void CDimWnd::DestroyWindow() {
    timers_.Kill(kTimerRedraw);
    timers_.Kill(kTimerFade);
    fade_.reset();
    hide();
    picture_ = QImage();
    painted_ = false;
}
