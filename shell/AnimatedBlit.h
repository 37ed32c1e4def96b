#pragma once

#include <QImage>
#include <QRect>
#include <chrono>
#include <functional>

// The alpha (out of 256) a cross-fade reaches; 255 at start. The dimming overlay lowers it to
// 100 for its fade and leaves it there, so later cross-fades of the process stop at 100 too.
// GUI thread.
extern int CrossFadeStrength;

enum BlitEffect : int { kRollDown = 0, kGrow = 1, kCrossFade = 2, kRollUp = 3 };

// Where the frames of an animation go: present shows the destination image as it now is (a
// widget repaints from it), pause waits until the given moment. Tests record the frames and
// never wait.
struct BlitFrames {
    std::function<void()> present;
    std::function<void(std::chrono::steady_clock::time_point until)> pause;

    // Presents nothing and sleeps the calling thread.
    static BlitFrames Sleeping(std::function<void()> present);
};

// Copies rect of source into destination (at rect's position) with an effect in a number of
// steps over a total time: roll down, grow, cross-fade or roll up. The last full frame is never
// drawn: the caller paints the finished picture afterwards. Nothing happens for steps below 1 or
// an unknown effect. The destination must be a 32-bit image (QImage::Format_RGB32 or ARGB32).
void AnimatedBlit(const QRect& rect, QImage& destination, const QImage& source, int effect,
                  int steps, int totalMs, const BlitFrames& frames);
