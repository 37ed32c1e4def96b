/*
 * Draws the in-between frames of a picture transition into a destination image, calling the
 * frames' present after each change and its pause to pace them. AnimatedBlit divides totalMs
 * evenly over the steps and hands every effect the same pause. The cross-fade reads
 * CrossFadeStrength on every frame, so a change to it applies from the next fade.
 */
#include "shell/AnimatedBlit.h"

#include <QPainter>
#include <thread>

int CrossFadeStrength = 255;

namespace {

using FrameClock = std::chrono::steady_clock;

void Copy(QImage& destination, const QRect& to, const QImage& source, const QPoint& from) {
    QPainter painter(&destination);
    // Source composition replaces the destination pixels, alpha included, instead of blending over
    // them. from is the top-left corner of the part of source that is taken.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(to, source, QRect(from, to.size()));
}

void Roll(const QRect& rect, QImage& destination, const QImage& source, int steps,
          std::chrono::milliseconds pause, bool down, const BlitFrames& frames) {
    const int h = rect.height();
    if (h < 1) {
        return;
    }
    // n counts the rows of source revealed, and the first frame is presented with none. With h 100
    // and steps 10, n grows by 11 per frame (0, 11, …, 99), giving 10 frames; the loop ends before
    // all 100 rows are copied.
    int n = 0;
    do {
        if (n > 0) {
            if (down) {
                // The bottom n rows of the picture appear at the top and push downwards.
                Copy(destination, QRect(rect.left(), rect.top(), rect.width(), n), source,
                     QPoint(0, h - n));
            } else {
                // The top n rows of the picture appear at the bottom and push upwards.
                Copy(destination, QRect(rect.left(), rect.top() + h - n, rect.width(), n), source,
                     QPoint(0, 0));
            }
        }
        frames.present();
        frames.pause(FrameClock::now() + pause);
        n += h / steps + 1;
    } while (n < h);
}

void Grow(const QRect& rect, QImage& destination, const QImage& source, int steps,
          std::chrono::milliseconds pause, const BlitFrames& frames) {
    for (int k = 1; k <= steps; ++k) {
        // Frame k shows k/steps of each side, measured from the rect's top-left: a rect 200 wide
        // in 4 steps grows 50, 100, 150, 200.
        const QSize size(k * rect.width() / steps, k * rect.height() / steps);
        Copy(destination, QRect(rect.topLeft(), size), source, QPoint(0, 0));
        frames.present();
        frames.pause(FrameClock::now() + pause);
    }
}

void CrossFade(const QRect& rect, QImage& destination, const QImage& source, int steps,
               std::chrono::milliseconds pause, const BlitFrames& frames) {
    // Both ends are converted to RGB32, so each pixel is four bytes and the loop can address
    // channel bytes as x*4 plus the channel.
    const QImage from = destination.copy(rect).convertToFormat(QImage::Format_RGB32);
    const QImage to =
        source.copy(QRect(QPoint(0, 0), rect.size())).convertToFormat(QImage::Format_RGB32);
    QImage blend(rect.size(), QImage::Format_RGB32);
    for (int i = 1; i < steps; ++i) {
        const auto began = FrameClock::now();
        // With a strength of 255 and 5 steps, i runs 1 to 4 and alpha is 51, 102, 153, 204.
        const unsigned alpha = static_cast<unsigned>(i * CrossFadeStrength / steps);
        for (int y = 0; y < rect.height(); ++y) {
            const uchar* a = to.constScanLine(y);
            const uchar* b = from.constScanLine(y);
            uchar* c = blend.scanLine(y);
            for (int x = 0; x < rect.width(); ++x) {
                for (int channel = 0; channel < 3; ++channel) {
                    const int at = x * 4 + channel;
                    // The first three bytes of each pixel are weighted between the two pictures,
                    // and the fourth is set opaque.
                    c[at] = static_cast<uchar>((b[at] * (255 - alpha) + a[at] * alpha) >> 8);
                }
                c[x * 4 + 3] = 0xFF;
            }
        }
        Copy(destination, rect, blend, QPoint(0, 0));
        frames.present();
        // The pause counts from the frame's start, so the time spent blending is part of the pause
        // rather than added to it.
        frames.pause(began + pause);
    }
}

}  // namespace

BlitFrames BlitFrames::Sleeping(std::function<void()> present) {
    // The pause blocks the calling thread until the given moment, so the whole animation runs
    // synchronously on that thread.
    return {std::move(present),
            [](FrameClock::time_point until) { std::this_thread::sleep_until(until); }};
}

void AnimatedBlit(const QRect& rect, QImage& destination, const QImage& source, int effect,
                  int steps, int totalMs, const BlitFrames& frames) {
    if (steps < 1) {
        return;
    }
    // Integer division: totalMs 250 over 4 steps gives 62 ms per frame.
    const std::chrono::milliseconds pause(totalMs / steps);
    switch (effect) {
        case kRollDown:
            Roll(rect, destination, source, steps, pause, true, frames);
            break;
        case kGrow:
            Grow(rect, destination, source, steps, pause, frames);
            break;
        case kCrossFade:
            CrossFade(rect, destination, source, steps, pause, frames);
            break;
        case kRollUp:
            Roll(rect, destination, source, steps, pause, false, frames);
            break;
        default:
            break;
    }
}
