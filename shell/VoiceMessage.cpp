/*
 * Clear resets every field to its default, then sets the id to -1.
 */
#include "shell/VoiceMessage.h"

void VoiceMessage::Clear() {
    *this = VoiceMessage();
    id = -1;
}
