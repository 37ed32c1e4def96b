#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/MessageTarget.h"
#include "platform/SoundPlayer.h"

class MessageLoop;

// A player without an audio device: it opens the file as a real player would (an unreadable
// or non-sound file fails, and so does a wave file whose header claims more than it holds),
// "plays" it for the sound's duration measured on the loop's clock, and then posts
// kSoundSuccessful. Tests drive it with a ManualClock.
class HeadlessSoundPlayer final : public SoundPlayer {
public:
    // The player's timers run on `loop`, which must outlive the player.
    explicit HeadlessSoundPlayer(MessageLoop& loop);
    ~HeadlessSoundPlayer() override;

    uint32_t Play(const std::string& path, const TargetHandle& notify) override;
    bool Close(uint32_t device) override;
    std::string LastError() const override;

    // Ends a playing device now with the given notice (a device failing while it plays).
    bool Finish(uint32_t device, SoundNotice notice);

    // Playing time of a device still open; zero when it is not.
    std::chrono::milliseconds Duration(uint32_t device) const;

private:
    struct Device {
        TargetHandle notify;
        std::chrono::milliseconds duration;
    };

    int64_t OnMessage(Message& message);
    // Removes the device and posts its notice; false when it is not open.
    bool End(uint32_t device, SoundNotice notice);

    mutable std::mutex mutex_;
    uint32_t nextDevice_ = 1;
    std::map<uint32_t, Device> devices_;
    std::string lastError_;
    MessageTarget timers_;
};
