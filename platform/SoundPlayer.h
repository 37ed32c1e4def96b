#pragma once

#include <cstdint>
#include <string>

#include "platform/Message.h"
#include "platform/TargetHandle.h"

// The end-of-playing notice: posted to the target given to Play, with the notice code in
// wParam and the device in lParam. The numbers are the desktop's, so handlers written against
// them read the same.
inline constexpr MessageCode MM_MCINOTIFY = 0x03B9;

enum SoundNotice : uint64_t {
    kSoundSuccessful = 1,  // played to the end
    kSoundSuperseded = 2,
    kSoundAborted = 4,  // closed while playing
    kSoundFailure = 8,  // the device failed while playing
};

// Plays one sound file at a time per device. Play and Close may be called from any thread;
// notices arrive through the message layer on the notified target's thread.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    // Opens the file and starts playing it; returns the device (never 0), or 0 when the file
    // cannot be opened or played (LastError says why). Exactly one notice follows for every
    // device returned.
    virtual uint32_t Play(const std::string& path, const TargetHandle& notify) = 0;

    // Stops the device and closes it; a sound still playing is reported as aborted. False for
    // a device that is not open.
    virtual bool Close(uint32_t device) = 0;

    virtual std::string LastError() const = 0;
};
