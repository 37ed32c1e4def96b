/*
 * Resets a message to its defaults with id -1, marking no message.
 */
#include "calls/VoiceMessage.h"

void VoiceMessage::Clear() {
    *this = VoiceMessage();
    id = -1;
}
