#pragma once

#include <QImage>
#include <QRect>
#include <chrono>
#include <functional>

enum BlitEffect : int { kRollDown = 0, kGrow = 1, kCrossFade = 2, kRollUp = 3 };

// The alpha (out of 256) a cross-fade reaches unless its caller asks for less (the dimming
// overlay fades to 100).
inline constexpr int kFullCrossFadeStrength = 255;

// Where the frames of an animation go: present shows the destination image as it now is (a
// widget repaints from it), pause is told when the next frame is due. The windows keep the
// frames and play them from a timer; tests record them.
struct BlitFrames {
    std::function<void()> present;
    std::function<void(std::chrono::steady_clock::time_point due)> pause;
};

// One animation of AnimatedBlit, a frame at a time: a window plays it from a timer, one Step a
// tick, so the GUI thread never waits between frames. The destination must be a 32-bit image
// (QImage::Format_RGB32 or ARGB32); a cross-fade starts from the destination's pixels as they
// are when the animation is made.
class BlitAnimation {
public:
    BlitAnimation(const QRect& rect, const QImage& destination, const QImage& source, int effect,
                  int steps, int totalMs, int crossFadeStrength = kFullCrossFadeStrength);

    // Draws the next frame into destination; false (and nothing drawn) once every frame was.
    bool Step(QImage& destination);
    // The time between two frames.
    std::chrono::milliseconds Pause() const { return pause_; }

private:
    QRect rect_;
    QImage source_;
    QImage from_;  // cross-fade: the destination's pixels under rect at the start
    int effect_;
    int steps_;
    int crossFadeStrength_;
    std::chrono::milliseconds pause_;
    int next_;  // rows shown (rolls), or the next step (grow, cross-fade)
};

// Copies rect of source into destination (at rect's position) with an effect in a number of
// steps over a total time: roll down, grow, cross-fade or roll up. The last full frame is never
// drawn: the caller paints the finished picture afterwards. Nothing happens for steps below 1 or
// an unknown effect. The destination must be a 32-bit image (QImage::Format_RGB32 or ARGB32).
void AnimatedBlit(const QRect& rect, QImage& destination, const QImage& source, int effect,
                  int steps, int totalMs, const BlitFrames& frames,
                  int crossFadeStrength = kFullCrossFadeStrength);
