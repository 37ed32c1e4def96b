/*
 * Registers the drag conversation's message codes once, during static setup. It delivers a drag
 * message as a direct call to a window that implements DragDropWindow.
 */
#include "frame/DragDropMessages.h"

#include "platform/RegisteredMessages.h"

const MessageCode UM_DD_DRAGENTER = RegisteredMessages::Register("UM_DD_DRAGENTER");
const MessageCode UM_DD_DRAGOVER = RegisteredMessages::Register("UM_DD_DRAGOVER");
const MessageCode UM_DD_DRAGDROP = RegisteredMessages::Register("UM_DD_DRAGDROP");
const MessageCode UM_DD_DRAGABORT = RegisteredMessages::Register("UM_DD_DRAGABORT");
const MessageCode UM_DD_DRAGTEXTALLOW = RegisteredMessages::Register("UM_DD_DRAGTEXTALLOW");
const MessageCode UM_DD_DRAGPICTUREALLOW = RegisteredMessages::Register("UM_DD_DRAGPICTUREALLOW");

int64_t SendDragDrop(QWidget* window, const DragDropMessage& message) {
    // A null window, or one that is not a DragDropWindow, gets nothing and the answer is 0.
    auto* party = dynamic_cast<DragDropWindow*>(window);
    return party != nullptr ? party->OnDragDropMessage(message) : 0;
}
