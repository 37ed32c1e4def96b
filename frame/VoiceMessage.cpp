/*
 * Clearing a voice message replaces every field with a default-built one.
 */
#include "frame/VoiceMessage.h"

void VoiceMessage::Clear() {
    *this = VoiceMessage();
    // Whatever id the default gives, a cleared message ends with -1.
    id = -1;
}
