/*
 * Builds the points of a slide. BuildSlidePath resets the shared SlideAnimation state, then at
 * each step calls Ease once per axis and appends the truncated point to the queue. Ease stores
 * each call's operands in the animation, so once a path is built they hold the last step's y-axis
 * call. The path stops as soon as a point equals the end, which truncation can bring about before
 * step 25: from x -10 to 0 with linear easing, step 24 gives -0.4, which becomes 0.
 */
#include "controls/SlideAnimation.h"

#include <cmath>

// Maps elapsed step t of d to b plus a share of c, and the cast truncates toward zero. With linear
// easing, t=5, b=0, d=25 and c=100 give 20.
int SlideAnimation::Ease(float et, float eb, float ed, float ec) {
    t = et;
    b = eb;
    d = ed;
    c = ec;
    float value = 0;
    switch (kind) {
        case kLinear:
            value = ec * et / ed + eb;
            break;
        case kQuadIn: {
            const float u = et / ed;
            value = ec * u * u + eb;
            break;
        }
        case kQuadOut: {
            const float u = et / ed;
            value = eb - ec * u * (u - 2);
            break;
        }
        case kQuadInOut: {
            const float u = et / (ed * 0.5f);
            // Past half way u runs from 1 to 2. At u=2, (u-3)(u-1)-1 is -2, so the value is
            // exactly b+c.
            value = u < 1 ? ec * 0.5f * u * u + eb : eb - ec * 0.5f * ((u - 3) * (u - 1) - 1);
            break;
        }
        case kCubicIn: {
            const float u = et / ed;
            value = ec * u * u * u + eb;
            break;
        }
        case kCubicOut: {
            const float u = et / ed - 1;
            value = ec * (u * u * u + 1) + eb;
            break;
        }
        case kCubicInOut: {
            const float u = et / (ed * 0.5f);
            if (u < 1) {
                value = ec * 0.5f * u * u * u + eb;
            } else {
                const float v = u - 2;
                value = ec * 0.5f * (v * v * v + 2) + eb;
            }
            break;
        }
        case kQuartIn: {
            const float u = et / ed;
            value = ec * u * u * u * u + eb;
            break;
        }
        case kExpoIn:
            // Left alone, the exponential curves stop 2^-10 of c short at each end, so the first
            // and last steps are set exactly.
            value = et == 0 ? eb : ec * std::pow(2.0f, (et / ed - 1) * 10) + eb;
            break;
        case kExpoOut:
            value = et == ed ? eb + ec : ec * (1 - std::pow(2.0f, -10 * et / ed)) + eb;
            break;
        default:
            return 0;
    }
    return static_cast<int>(value);
}

void BuildSlidePath(SlideAnimation& animation, int kind, QPoint start, QPoint end, int /*steps*/,
                    PointQueue& queue) {
    animation.kind = kind;
    animation.step = 0;
    animation.stepOffset = 0;
    animation.steps = SlideAnimation::kSteps;
    animation.start = start;
    animation.end = end;
    animation.current = start;
    queue.clear();
    // Every curve reaches the end exactly at the last step; the bound only guards a kind that
    // is no curve, which would never get there.
    while (animation.current != end && animation.step <= animation.steps) {
        // stepOffset is 0 here, so t is the step itself, and step 0 gives the start on every
        // curve.
        const float t = static_cast<float>(animation.step - animation.stepOffset);
        const float d = static_cast<float>(animation.steps);
        const int x = animation.Ease(t, static_cast<float>(start.x()), d,
                                     static_cast<float>(end.x() - start.x()));
        const int y = animation.Ease(t, static_cast<float>(start.y()), d,
                                     static_cast<float>(end.y() - start.y()));
        animation.current = QPoint(x, y);
        queue.push_back(animation.current);
        ++animation.step;
    }
}
