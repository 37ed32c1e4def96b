#pragma once

#include <QPoint>
#include <deque>

// The state of one eased path along which panes, cards and lists slide, and the path itself:
// always 25 steps, so at most 26 points with the first the start and the last exactly the end.
struct SlideAnimation {
    static constexpr int kSteps = 25;

    // The ten easing curves.
    enum Easing : int {
        kLinear = 0,
        kQuadIn = 1,
        kQuadOut = 2,
        kQuadInOut = 3,
        kCubicIn = 4,
        kCubicOut = 5,
        kCubicInOut = 6,
        kQuartIn = 7,
        kExpoIn = 8,
        kExpoOut = 9,
    };

    int kind = kLinear;
    // The last evaluated step's operands.
    float t = 0, b = 0, d = 0, c = 0;
    int step = 0;
    int stepOffset = 0;
    int steps = kSteps;
    QPoint start, end, current;

    // The value at elapsed step t of a change c from b over d steps, truncated toward zero;
    // 0 for a kind that is no curve.
    int Ease(float t, float b, float d, float c);
};

using PointQueue = std::deque<QPoint>;

// Fills queue with the points of a path from start to end (nothing when they are equal). The
// steps argument is kept for the callers' sake; the path always has 25 steps.
void BuildSlidePath(SlideAnimation& animation, int kind, QPoint start, QPoint end, int steps,
                    PointQueue& queue);
