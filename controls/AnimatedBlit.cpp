/*
 * Plays a copy of a rectangle of a source picture into a destination image as a series of frames:
 * rolling down or up, growing from the corner, or cross-fading. BlitAnimation keeps the progress
 * in next_, and each Step draws one frame and advances it. AnimatedBlit drives one animation to
 * its end, showing each frame and then waiting until the next is due.
 */
#include "controls/AnimatedBlit.h"

#include <QPainter>

namespace {

using FrameClock = std::chrono::steady_clock;

// Source composition replaces the destination's pixels, alpha included, instead of painting over
// them.
void Copy(QImage& destination, const QRect& to, const QImage& source, const QPoint& from) {
    QPainter painter(&destination);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(to, source, QRect(from, to.size()));
}

// All three images must be RGB32 at blend's size. The alpha weight counts out of 256, so even
// alpha 255 leaves a trace of the starting picture.
void Blend(const QImage& from, const QImage& to, unsigned alpha, QImage& blend) {
    for (int y = 0; y < blend.height(); ++y) {
        const uchar* a = to.constScanLine(y);
        const uchar* b = from.constScanLine(y);
        uchar* c = blend.scanLine(y);
        for (int x = 0; x < blend.width(); ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                const int at = x * 4 + channel;
                // From 200 towards 0 at alpha 100: (200*155 + 0*100) >> 8 = 121.
                c[at] = static_cast<uchar>((b[at] * (255 - alpha) + a[at] * alpha) >> 8);
            }
            c[x * 4 + 3] = 0xFF;
        }
    }
}

}  // namespace

// Pause is a whole number of milliseconds: 200 ms over 20 steps gives 10 ms. Rolls start at 0 rows
// shown; grow and cross-fade start at step 1.
BlitAnimation::BlitAnimation(const QRect& rect, const QImage& destination, const QImage& source,
                             int effect, int steps, int totalMs, int crossFadeStrength)
    : rect_(rect),
      source_(source),
      effect_(effect),
      steps_(steps),
      crossFadeStrength_(crossFadeStrength),
      pause_(steps > 0 ? totalMs / steps : 0),
      next_(effect == kRollDown || effect == kRollUp ? 0 : 1) {
    // Both pictures are converted to RGB32 so that Blend can walk them four bytes per pixel.
    if (effect_ == kCrossFade && steps_ > 0) {
        from_ = destination.copy(rect_).convertToFormat(QImage::Format_RGB32);
        source_ =
            source.copy(QRect(QPoint(0, 0), rect_.size())).convertToFormat(QImage::Format_RGB32);
    }
}

bool BlitAnimation::Step(QImage& destination) {
    if (steps_ < 1) {
        return false;
    }
    const int h = rect_.height();
    switch (effect_) {
        case kRollDown:
        case kRollUp: {
            // The first frame shows no rows yet; the last shows fewer than all of them.
            if (h < 1 || (next_ > 0 && next_ >= h)) {
                return false;
            }
            const int n = next_;
            if (n > 0 && effect_ == kRollDown) {
                // The bottom n rows of the picture appear at the top and push downwards.
                Copy(destination, QRect(rect_.left(), rect_.top(), rect_.width(), n), source_,
                     QPoint(0, h - n));
            } else if (n > 0) {
                // The top n rows of the picture appear at the bottom and push upwards.
                Copy(destination, QRect(rect_.left(), rect_.top() + h - n, rect_.width(), n),
                     source_, QPoint(0, 0));
            }
            // The +1 keeps the roll moving when h is smaller than steps_. With h = 100 and 20
            // steps, frames show 0, 6, …, 96 rows; then 102 stops it, after 17 frames.
            next_ = n + h / steps_ + 1;
            return true;
        }
        case kGrow: {
            if (next_ > steps_) {
                return false;
            }
            // With width 200 and 4 steps, the widths drawn are 50, 100, 150 and 200.
            const QSize size(next_ * rect_.width() / steps_, next_ * rect_.height() / steps_);
            Copy(destination, QRect(rect_.topLeft(), size), source_, QPoint(0, 0));
            ++next_;
            return true;
        }
        case kCrossFade: {
            // The full strength is never drawn: the caller paints the finished picture.
            if (next_ >= steps_) {
                return false;
            }
            // With strength 100 and 20 steps, alpha runs 5, 10, …, 95.
            const auto alpha = static_cast<unsigned>(next_ * crossFadeStrength_ / steps_);
            QImage blend(rect_.size(), QImage::Format_RGB32);
            Blend(from_, source_, alpha, blend);
            Copy(destination, rect_, blend, QPoint(0, 0));
            ++next_;
            return true;
        }
        default:
            return false;
    }
}

void AnimatedBlit(const QRect& rect, QImage& destination, const QImage& source, int effect,
                  int steps, int totalMs, const BlitFrames& frames, int crossFadeStrength) {
    BlitAnimation animation(rect, destination, source, effect, steps, totalMs, crossFadeStrength);
    for (;;) {
        // The time is taken before drawing, so the drawing time counts toward the pause.
        const auto began = FrameClock::now();
        if (!animation.Step(destination)) {
            return;
        }
        frames.present();
        frames.pause(began + animation.Pause());
    }
}
