/*
 * Resets a message record to a fresh unsaved one, and repairs its texts before they are stored or
 * shown.
 */
#include "history/MessageRecord.h"

#include "base/Utf8Text.h"

void MessageRecord::Clear() {
    id = 0;
    direction = 0;
    requestId = 0;
    time = 0;
    deliveryStatus = 0;
    sender.ClearParsed();
    recipient.ClearParsed();
    body.clear();
    type.clear();
    subtype.clear();
    errorCode = 0;
    exchangeId = 0;
    unsaved = 1;
}

void MessageRecord::MakeTextsValid() {
    sender.MakeTextsValid();
    recipient.MakeTextsValid();
    // The dialled number is repaired here too, although Clear leaves it as it was.
    for (std::string* text : {&dialledNumber, &body, &type, &subtype}) {
        MakeValidUtf8(*text);
    }
}
