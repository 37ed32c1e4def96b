#pragma once

#include <QColor>

#include "controls/CXeScrollBarBase.h"

// The console's scroll bar: the behaviour of its base, painted with the console's arrow
// pictures on a pale background and a thumb shaded dark at both edges and white in the middle.
// The pictures are shared by all bars and freed with the last one. GUI thread.
class CHalyxScrollBar : public CXeScrollBarBase {
    Q_OBJECT

public:
    static constexpr int kTopArrowImage = 543;
    static constexpr int kBottomArrowImage = 542;
    static constexpr int kLeftArrowImage = 545;
    static constexpr int kRightArrowImage = 544;
    static constexpr int kMinArrowLength = 10;
    static inline const QColor kBackground{233, 237, 250};
    static inline const QColor kThumbEdge{13, 46, 66};

    explicit CHalyxScrollBar(QWidget* parent = nullptr);
    ~CHalyxScrollBar() override;

    // The number of bars that share the pictures (for tests of the sharing).
    static int InstanceCount();

protected:
    void DrawScrollBar(QPainter& painter) override;
};
