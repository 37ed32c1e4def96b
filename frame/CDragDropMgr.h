#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <map>
#include <memory>
#include <vector>

#include "frame/CDragDropData.h"
#include "frame/DragDropMessages.h"

class QMouseEvent;
class QWidget;

// Drag and drop inside the console, without the system's modal drag: an application event filter
// watches the mouse over the registered source windows, turns a press into a drag once the
// pointer passes the system drag distance, shows the payload's image near the cursor, asks the
// window under it whether it takes the payload and reports the drop to the frame. Escape, another
// key with Alt, or the application losing the mouse abort the drag. GUI thread only.
class CDragDropMgr : public QObject {
    Q_OBJECT

public:
    enum Flags : int { kSource = 1, kTarget = 2 };
    enum State : int { kIdle = 0, kPressed = 1, kDragging = 2 };

    CDragDropMgr();
    ~CDragDropMgr() override;

    // The frame that hears about drags (a DragDropWindow) and in whose coordinates the cursor is
    // reported; the drag image is its child.
    void SetFrame(QWidget* frame) { frame_ = frame; }
    void Register(QWidget* window, int flags);
    int GetWindowFlags(const QWidget* window) const;
    // The registered windows that carry the flag.
    std::vector<QWidget*> WindowsWith(int flag) const;

    // Finishes a press or a drag and returns its argument.
    int EndDrag(int result);

    State GetState() const { return state_; }
    bool IsAllowedCursor() const { return allowed_; }
    // The drag image while dragging (null otherwise), a child of the frame.
    QWidget* DragImage() const { return image_.data(); }
    const DragRecord& Record() const { return record_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual bool OnLButtonDown(QWidget* window, QMouseEvent* event);
    virtual bool OnMouseMove(QWidget* window, QMouseEvent* event);
    virtual bool OnLButtonUp(QWidget* window, QMouseEvent* event);

private:
    void Abort();
    void DragStep(QWidget* window, QPoint global);
    void SetCursorShape(bool allowed);
    QWidget* WindowAt(QPoint framePoint) const;

    QPointer<QWidget> frame_;
    std::map<const QWidget*, int> windows_;
    CDragDropText textProbe_;
    CDragDropPicture pictureProbe_;
    DragRecord record_;
    State state_ = kIdle;
    QPointer<QWidget> pressed_;
    QPoint pressPoint_;
    QPointer<QWidget> image_;
    bool cursorSet_ = false;
    bool allowed_ = false;
    bool delivering_ = false;
};
