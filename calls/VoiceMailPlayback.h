#pragma once

#include <cstdint>
#include <string>

class SoundPlayer;
class TargetHandle;

// The voice-mail message being played here: which one, on which device of the player. One at a
// time; the GUI thread only.
class VoiceMailPlayback {
public:
    bool IsPlaying() const { return playingVoiceMail_; }
    // The message being played; -1 when none.
    int32_t MessageId() const { return playingMessageId_; }
    // The device of the wave being played; 0 none.
    uint32_t Device() const { return mciDevice_; }
    bool IsPlayingMessage(int32_t messageId) const {
        return playingVoiceMail_ && playingMessageId_ == messageId;
    }
    // A notice about another device than the playing one (say one stopped while its end was on
    // the way) concerns this playback no longer; 0 stands for any.
    bool IsAboutOtherDevice(uint32_t device) const { return device != 0 && device != mciDevice_; }

    // Plays the file on the player (none: nothing plays), its end told to notify. False when
    // nothing plays.
    bool Start(SoundPlayer* player, const std::string& path, int32_t messageId,
               const TargetHandle& notify);
    // Stops what plays and closes its device; the message that was playing (-1 none).
    int32_t Stop(SoundPlayer* player);

private:
    bool playingVoiceMail_ = false;
    int32_t playingMessageId_ = -1;
    uint32_t mciDevice_ = 0;
};
