#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "frame/CDragDropData.h"
#include "platform/Message.h"

// The conversation of a drag, registered once per process: the manager asks a pressed source
// whether it has a text (then a picture) to drag, tells the frame that a drag begins, asks over
// every move whether the window under the cursor takes the payload, and reports the drop or the
// abort. All are sent, never posted; the record and its payload stay the manager's. After a drop
// or an abort the frame passes an abort (without a record) to every source, which then forgets
// the drag it offered and shows its pop-ups again.
extern const MessageCode UM_DD_DRAGENTER;
extern const MessageCode UM_DD_DRAGOVER;
extern const MessageCode UM_DD_DRAGDROP;
extern const MessageCode UM_DD_DRAGABORT;
extern const MessageCode UM_DD_DRAGTEXTALLOW;
extern const MessageCode UM_DD_DRAGPICTUREALLOW;

// The manager's record of one drag.
struct DragRecord {
    QPointer<QWidget> source;                // where the button went down
    QPointer<QWidget> target;                // the window under the cursor, none until known
    std::unique_ptr<CDragDropData> payload;  // the frame stores it on the drag's start
    QPoint point;  // the press point (source), the cursor (frame) or the drop point (target)
};

// One message of the conversation: probe for the two allow questions, record for the others.
struct DragDropMessage {
    MessageCode code = 0;
    uint64_t wParam = 0;  // a control id for the start and the drop
    DragRecord* record = nullptr;
    CDragDropData* probe = nullptr;
};

// A window that takes part in drag and drop: a source, a target or the frame.
class DragDropWindow {
public:
    virtual ~DragDropWindow() = default;
    virtual int64_t OnDragDropMessage(const DragDropMessage& message) = 0;
};

// Sends a message to a window; 0 when it takes no part in drag and drop.
int64_t SendDragDrop(QWidget* window, const DragDropMessage& message);
