/*
 * Runs the console's own drag and drop from an application-wide event filter. A left press on a
 * window registered with kSource is first delivered to that window. The window is then probed with
 * the text and picture allow messages, and a non-zero answer puts the manager in kPressed. Once
 * the pointer passes the drag distance, the frame fills record_.payload through UM_DD_DRAGENTER.
 * Each move then updates the target and cursor, and the release sends the drop or an abort to the
 * frame before EndDrag returns everything to kIdle.
 */
#include "frame/CDragDropMgr.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "paneids/FrameIds.h"

namespace {

// The payload's picture near the cursor; the mouse passes through it.
class DragImageWidget final : public QWidget {
public:
    DragImageWidget(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
        // The image ignores the mouse, so childAt in WindowAt finds the pane beneath it rather
        // than the image.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName("dragImage");
        resize(image_.size());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, image_);
    }

private:
    QImage image_;
};

constexpr QPoint kImageOffset(50, 25);

}  // namespace

CDragDropMgr::CDragDropMgr() {
    // On qApp the filter sees every widget's events before the widget does. Returning true from it
    // swallows the event.
    qApp->installEventFilter(this);
}

CDragDropMgr::~CDragDropMgr() {
    EndDrag(0);
}

void CDragDropMgr::Register(QWidget* window, int flags) {
    // Registering a window again replaces its flags.
    windows_[window] = flags;
    // A window that goes away leaves the table with it.
    connect(window, &QObject::destroyed, this,
            [this, window](QObject*) { windows_.erase(window); });
}

int CDragDropMgr::GetWindowFlags(const QWidget* window) const {
    const auto it = windows_.find(window);
    return it != windows_.end() ? it->second : 0;
}

std::vector<QWidget*> CDragDropMgr::WindowsWith(int flag) const {
    std::vector<QWidget*> found;
    for (const auto& [window, flags] : windows_) {
        if ((flags & flag) != 0) {
            found.push_back(const_cast<QWidget*>(window));
        }
    }
    return found;
}

bool CDragDropMgr::eventFilter(QObject* watched, QEvent* event) {
    // OnLButtonDown resends the press to the source while this flag is set. Without this check the
    // filter would catch its own copy and handle it again.
    if (delivering_) {
        return false;
    }
    const QEvent::Type type = event->type();
    if (state_ != kIdle) {
        const bool cancelKey =
            type == QEvent::KeyPress &&
            (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape ||
             (static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier) != 0);
        if (cancelKey || type == QEvent::ApplicationDeactivate) {
            Abort();
            // The cancelling key is swallowed. Deactivation still reaches the rest of the
            // application.
            return type == QEvent::KeyPress;
        }
    }
    auto* window = qobject_cast<QWidget*>(watched);
    // Flags are looked up by the exact widget pointer, so a child inside a source window does not
    // count as the source.
    if (window == nullptr || (GetWindowFlags(window) & kSource) == 0) {
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseMove) {
        return OnMouseMove(window, mouse);
    }
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    return type == QEvent::MouseButtonPress ? OnLButtonDown(window, mouse)
                                            : OnLButtonUp(window, mouse);
}

void CDragDropMgr::Abort() {
    SendDragDrop(frame_, DragDropMessage{UM_DD_DRAGABORT, 0, nullptr, nullptr});
    EndDrag(0);
    record_.payload.reset();
}

bool CDragDropMgr::OnLButtonDown(QWidget* window, QMouseEvent* event) {
    // The source sees its click first, so it selects what was clicked before it is asked.
    {
        // The original press is swallowed (true is returned), so the source sees the click only
        // through this copy.
        std::unique_ptr<QEvent> copy(event->clone());
        delivering_ = true;
        QApplication::sendEvent(window, copy.get());
        delivering_ = false;
    }
    // If both probes answer zero the window offers nothing to drag. The press is still swallowed
    // and the state stays as it was.
    if (SendDragDrop(window, {UM_DD_DRAGTEXTALLOW, 0, nullptr, &textProbe_}) == 0 &&
        SendDragDrop(window, {UM_DD_DRAGPICTUREALLOW, 0, nullptr, &pictureProbe_}) == 0) {
        return true;
    }
    pressed_ = window;
    pressPoint_ = event->position().toPoint();
    if (state_ != kPressed) {
        state_ = kPressed;
    }
    return true;
}

bool CDragDropMgr::OnMouseMove(QWidget* window, QMouseEvent* event) {
    if (state_ == kIdle) {
        return false;
    }
    const QPoint point = event->position().toPoint();
    if (state_ == kPressed) {
        const QPoint moved = point - pressPoint_;
        const int distance = QApplication::startDragDistance();
        // With a drag distance of 10, a move of (4, -6) from the press keeps waiting, while (12,
        // 0) starts the drag.
        if (std::abs(moved.x()) < distance && std::abs(moved.y()) <= distance) {
            return true;
        }
        record_.source = pressed_;
        record_.target = nullptr;
        record_.point = pressPoint_;
        record_.payload.reset();
        // The frame must place a payload in record_. The control id of the pressed window tells it
        // what was pressed.
        const int64_t answer = SendDragDrop(
            frame_,
            {UM_DD_DRAGENTER, static_cast<uint64_t>(ControlIdOf(pressed_)), &record_, nullptr});
        if (answer == 0 || !record_.payload || frame_ == nullptr) {
            EndDrag(0);
            record_.payload.reset();
            return true;
        }
        // The flag guards against pushing a second override cursor, since EndDrag pops only one.
        if (!cursorSet_) {
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            cursorSet_ = true;
        }
        state_ = kDragging;
        // This first step runs before the image exists, so it sets only the target and the cursor.
        DragStep(window, event->globalPosition().toPoint());
        QRect rect;
        const QImage picture = record_.payload->CreateDragImage(pressed_, rect);
        // The image is a child of the frame, so its position is in frame coordinates.
        auto* image = new DragImageWidget(picture, frame_);
        image_ = image;
        // The image's bottom-right corner sits at the offset from the cursor.
        image->move(frame_->mapFromGlobal(event->globalPosition().toPoint()) + kImageOffset -
                    QPoint(rect.width(), rect.height()));
        image->raise();
        image->show();
        return true;
    }
    DragStep(window, event->globalPosition().toPoint());
    return true;
}

QWidget* CDragDropMgr::WindowAt(QPoint framePoint) const {
    // childAt returns the deepest child. The walk up finds the closest ancestor that has any
    // registration.
    QWidget* child = frame_->childAt(framePoint);
    // The nearest registered window holding the point, else the window itself.
    for (QWidget* w = child; w != nullptr && w != frame_; w = w->parentWidget()) {
        if (GetWindowFlags(w) != 0) {
            return w;
        }
    }
    // A point over no child yields the frame itself, and the drop is never allowed there.
    return child != nullptr ? child : frame_.data();
}

void CDragDropMgr::DragStep(QWidget*, QPoint global) {
    const QPoint framePoint = frame_->mapFromGlobal(global);
    if (image_ != nullptr) {
        // The image's bottom-right corner sits at the cursor plus (50, 25). With an 84×20 image
        // and the cursor at (200, 100), its top-left is (166, 105).
        image_->move(framePoint + kImageOffset - QPoint(image_->width(), image_->height()));
    }
    record_.point = framePoint;
    record_.target = WindowAt(framePoint);
    bool allowed = false;
    if (record_.target != frame_) {
        // A drop is allowed only when the frame answers UM_DD_DRAGOVER with non-zero and the
        // window under the cursor is registered with kTarget.
        allowed = SendDragDrop(frame_, {UM_DD_DRAGOVER, 0, &record_, nullptr}) != 0 &&
                  (GetWindowFlags(record_.target) & kTarget) != 0;
    }
    SetCursorShape(allowed);
}

void CDragDropMgr::SetCursorShape(bool allowed) {
    allowed_ = allowed;
    if (cursorSet_) {
        QApplication::changeOverrideCursor(allowed ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    }
}

bool CDragDropMgr::OnLButtonUp(QWidget*, QMouseEvent* event) {
    // A release after a press that never became a drag returns false, so the release still reaches
    // the window.
    if (state_ != kDragging) {
        record_.payload.reset();
        return EndDrag(0) != 0;
    }
    QWidget* target = record_.target;
    if (target != nullptr && (GetWindowFlags(target) & kTarget) != 0) {
        // The drop point is given in the target's own coordinates, not the frame's coordinates
        // used during the drag.
        record_.point = target->mapFromGlobal(event->globalPosition().toPoint());
        SendDragDrop(frame_, {UM_DD_DRAGDROP, static_cast<uint64_t>(ControlIdOf(target)), &record_,
                              nullptr});
    } else {
        SendDragDrop(frame_, {UM_DD_DRAGABORT, 0, nullptr, nullptr});
    }
    record_.payload.reset();
    return EndDrag(1) != 0;
}

int CDragDropMgr::EndDrag(int result) {
    // When already idle, only the argument comes back. The destructor and Abort can call this at
    // any time.
    if (state_ != kIdle) {
        if (cursorSet_) {
            QApplication::restoreOverrideCursor();
            cursorSet_ = false;
        }
        if (image_ != nullptr) {
            // Deleting the widget clears the QPointer.
            delete image_.data();
        }
        pressed_ = nullptr;
        state_ = kIdle;
        allowed_ = false;
    }
    return result;
}
