/*
 * Records which voice-mail message plays on which player device, setting and clearing the three
 * fields together.
 */
#include "calls/VoiceMailPlayback.h"

#include "platform/SoundPlayer.h"

bool VoiceMailPlayback::Start(SoundPlayer* player, const std::string& path, int32_t messageId,
                              const TargetHandle& notify) {
    // A device of 0 from Play, or no player, means nothing plays, and the id is then -1.
    mciDevice_ = player != nullptr ? player->Play(path, notify) : 0;
    playingVoiceMail_ = mciDevice_ != 0;
    playingMessageId_ = playingVoiceMail_ ? messageId : -1;
    return playingVoiceMail_;
}

int32_t VoiceMailPlayback::Stop(SoundPlayer* player) {
    // The id is taken before the reset; the state clears even without a player.
    const int32_t stopped = playingMessageId_;
    playingVoiceMail_ = false;
    playingMessageId_ = -1;
    if (player != nullptr && mciDevice_ != 0) {
        player->Close(mciDevice_);
    }
    mciDevice_ = 0;
    return stopped;
}
