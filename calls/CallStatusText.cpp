/*
 * Gives a status's words by loading its value as a string id.
 */
#include "calls/CallStatusText.h"

#include "platform/StringTable.h"

std::string CallStatusText(CallStatus status) {
    return strings::Load(static_cast<StringId>(status));
}
