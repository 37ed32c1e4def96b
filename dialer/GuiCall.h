#pragma once

#include <cstdint>
#include <string>

#include "store/Rect.h"

// 0 none, 1 listen in ("*91"), 2 whisper ("*92"), 3 barge in ("*93"); each code is followed by
// the extension.
enum BargeinKind : int32_t {
    kBargeinNone = 0,
    kBargeinListen = 1,
    kBargeinWhisper = 2,
    kBargeinBargeIn = 3,
};

// One slot of the phone-control pane: slots 0-5 each show one call, slot 6 is the envelope shown
// while new voice mail waits. The pane draws a slot from these flags; the call table's records
// name their slot by id.
struct GuiCall {
    // Where the slot is drawn and clicked (pane client coordinates).
    Rect rect;
    int32_t inUse = 0;     // the in-use icon is drawn
    int32_t shown = 1;     // the slot is drawn and clickable at all
    int32_t freeIcon = 1;  // the free icon is drawn
    int32_t visible = 1;
    int32_t id = 0;
    std::string tipText;
    // The party a call's tip names, as it came: the pane draws the name and the number apart.
    std::string tipName;
    std::string tipNumber;

    // No call occupies the slot; a new call may take it.
    int32_t free = 1;
    // Button states: 0 disabled, 1 enabled, 3 enabled and shown pressed (under way).
    int32_t transferState = 0;
    int32_t voiceMailTransferState = 0;
    int32_t parkState = 0;
    int32_t nameFlag = 0;    // the name label shows displayName
    int32_t numberFlag = 0;  // the number label shows number
    int32_t clockFlag = 0;   // the duration clock is shown
    int32_t editing = 0;     // the address box is shown and focused for this slot
    std::string statusText;
    std::string number;
    std::string displayName;
    // Put back into the address box when the slot becomes active while editing.
    std::string inputText;
    // 0 not blinking, 1 the next tick shows the free icon, 2 the next tick the in-use icon.
    int32_t blinkPhase = 0;
    int32_t blinking = 0;
    int32_t bargeinKind = kBargeinNone;
    // The slot shows the party the operator holds aside while he consults another: it names the
    // party, but no action of the pane applies to it.
    int32_t heldAside = 0;
    // The slot's call comes in to the operator's telephone: a reader hears which way a ringing
    // call goes, where the pane shows the same "Ringing..." for both.
    int32_t incoming = 0;

    // Back to a slot without a call.
    void MarkFree() {
        inUse = 0;
        freeIcon = 1;
        free = 1;
        transferState = 0;
        voiceMailTransferState = 0;
        parkState = 0;
        heldAside = 0;
        incoming = 0;
    }
    // Taken by a call or by the operator's typing.
    void MarkInUse() {
        inUse = 1;
        freeIcon = 0;
        free = 0;
        transferState = 0;
        voiceMailTransferState = 0;
        parkState = 0;
        heldAside = 0;
        incoming = 0;
    }
};
