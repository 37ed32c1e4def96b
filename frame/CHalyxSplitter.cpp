/*
 * The bar follows a left-button drag and moves itself only while the new spot stays within range_.
 * On release, or through MoveTo, ApplyMove writes the bar's edges into the pane rectangles of the
 * windows on each side and then calls relayout_. dragging_ marks a drag in progress. moved_
 * records that the bar actually moved since the last write, so a click without movement or a
 * cancelled drag writes nothing. moveEvent passes every position change, old and new, to
 * NotifyValueChanged.
 */
#include "frame/CHalyxSplitter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <algorithm>

#include "controls/ControlsAccessible.h"
#include "controls/WindowUtilities.h"
#include "frame/CConsoleWndBase.h"
#include "profile/WinLayout.h"
#include "resources/Resources.h"

CHalyxSplitter::CHalyxSplitter(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(Resources::String(StringId::kSplitterName));
    SetOrientation(kVertical);
}

void CHalyxSplitter::SetOrientation(int orientation) {
    orientation_ = orientation;
    setCursor(orientation == kHorizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor);
}

void CHalyxSplitter::SetSides(std::vector<QWidget*> before, std::vector<QWidget*> after) {
    before_.assign(before.begin(), before.end());
    after_.assign(after.begin(), after.end());
}

void CHalyxSplitter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Horizontal bars and a bar being dragged are one plain fill. A vertical bar at rest draws the
    // frame-top band over its top 13 pixels, in active colours when no frameActive_ source is set.
    if (orientation_ == kHorizontal || dragging_) {
        p.fillRect(rect(), kFrameColour);
        return;
    }
    p.fillRect(rect().adjusted(0, 13, 0, 0), kFrameColour);
    PaintFrameTopBand(p, QRect(0, 0, width(), std::min(13, height())),
                      !frameActive_ || frameActive_());
}

void CHalyxSplitter::mousePressEvent(QMouseEvent* event) {
    if (dragging_ || event->button() != Qt::LeftButton) {
        return;
    }
    setFocus();
    // Steps are measured in global coordinates because the widget moves under the cursor, so its
    // local positions would shift after every move.
    lastCursor_ = startCursor_ = event->globalPosition().toPoint();
    dragging_ = true;
    moved_ = false;
    update();
}

void CHalyxSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint cursor = event->globalPosition().toPoint();
    const QPoint delta = cursor - lastCursor_;
    lastCursor_ = cursor;
    QRect bar = geometry();
    // A step past the range's near end is dropped whole rather than stopped at the limit.
    if (orientation_ == kHorizontal) {
        bar.translate(0, delta.y());
        // Example: with range top 100, bottom 500 and a 4-pixel bar, the top may lie from 100 to
        // 496; a step reaching 497 is ignored.
        if (bar.top() < range_.top || bar.top() + bar.height() > range_.bottom) {
            return;
        }
    } else {
        bar.translate(delta.x(), 0);
        if (bar.left() < range_.left || bar.left() > range_.right) {
            return;
        }
    }
    // A step that leaves the position unchanged sets no moved_ and causes no move event.
    if (bar.topLeft() == pos()) {
        return;
    }
    // Raised so the bar is drawn above the sibling panes while it is dragged over them.
    raise();
    move(bar.topLeft());
    show();
    moved_ = true;
}

void CHalyxSplitter::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        return;
    }
    dragging_ = false;
    ApplyMove();
    update();
}

void CHalyxSplitter::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && dragging_) {
        CancelMode();
        return;
    }
    QWidget::keyPressEvent(event);
}

int CHalyxSplitter::Position() const {
    return orientation_ == kHorizontal ? y() : x();
}

void CHalyxSplitter::MoveTo(int position) {
    QPoint to = pos();
    if (orientation_ == kHorizontal) {
        // Unlike a drag, MoveTo clamps: with top 100, bottom 500 and height 4, position 600
        // becomes min(600, 496) = 496.
        to.setY(std::max(range_.top, std::min(position, range_.bottom - height())));
    } else {
        to.setX(std::max(range_.left, std::min(position, range_.right)));
    }
    if (to == pos()) {
        return;
    }
    move(to);
    moved_ = true;
    ApplyMove();
}

void CHalyxSplitter::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    NotifyValueChanged(
        this, orientation_ == kHorizontal ? event->oldPos().y() : event->oldPos().x(), Position());
}

void CHalyxSplitter::CancelMode() {
    dragging_ = false;
    moved_ = false;
    update();
}

void CHalyxSplitter::ApplyMove() {
    if (!moved_) {
        return;
    }
    // Cleared first, so a second call with no movement in between writes nothing.
    moved_ = false;
    WinLayout* layout = layout_ ? layout_() : nullptr;
    if (layout != nullptr) {
        const QRect bar = geometry();
        const int barLeft = bar.left();
        const int barTop = bar.top();
        const int barRight = bar.left() + bar.width();
        const int barBottom = bar.top() + bar.height();
        // Horizontal bars end panes at sites 0 and 1 at the bar's top and start panes at sites 2
        // and 3 at its bottom. Vertical bars set the right edge of the before-side panes to the
        // bar's left and of the after-side panes to its right. Panes at other sites are left
        // alone.
        auto apply = [&](const std::vector<QPointer<QWidget>>& side, bool first) {
            for (const auto& window : side) {
                // A destroyed window leaves a null QPointer, and the cast of null yields null, so
                // it is skipped.
                auto* pane = qobject_cast<CConsoleWndBase*>(window.data());
                if (pane == nullptr) {
                    continue;
                }
                const int kind = pane->Kind();
                const int site = layout->GetPaneSite(kind);
                Rect r;
                layout->GetPaneRect(kind, r);
                const Rect before = r;
                if (orientation_ == kHorizontal) {
                    if (site == 0 || site == 1) {
                        r.bottom = barTop;
                    } else if (site == 2 || site == 3) {
                        r.top = barBottom;
                    }
                } else if (site >= 0 && site <= 3) {
                    r.right = first ? barLeft : barRight;
                }
                if (!(r == before)) {
                    layout->SetPaneRect(kind, r);
                }
            }
        };
        apply(before_, true);
        apply(after_, false);
    }
    // The relayout is requested even when no layout was available to write.
    if (relayout_) {
        relayout_();
    }
}
