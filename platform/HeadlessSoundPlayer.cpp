/*
 * Plays sounds without audio. Play checks the file with libsndfile, records a device under the
 * lock and arms a one-shot timer for its duration; the timer's WM_TIMER reaches OnMessage, which
 * ends the device with kSoundSuccessful. Close and Finish end it sooner with another notice. End
 * takes the device out under the lock, kills its timer and posts outside the lock.
 */
#include "platform/HeadlessSoundPlayer.h"

#include <sndfile.h>

#include "platform/MessageLoop.h"
#include "platform/WaveHeader.h"

namespace {

// The files a wave-audio device takes: RIFF wave files, whatever their sample encoding.
bool IsWave(int format) {
    // Only the container bits count, so WAV or WAVEX of any sample encoding passes.
    const int container = format & SF_FORMAT_TYPEMASK;
    return container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX;
}

}  // namespace

HeadlessSoundPlayer::HeadlessSoundPlayer(MessageLoop& loop)
    : timers_(loop, [this](Message& message) { return OnMessage(message); }) {}

HeadlessSoundPlayer::~HeadlessSoundPlayer() {
    // Stop the timers before the devices go, so no expiry runs against a half-destroyed player.
    timers_.Destroy();
    // Every device gets its one notice, also when the player goes first.
    std::map<uint32_t, Device> open;
    {
        std::lock_guard lock(mutex_);
        // Devices are taken out under the lock and notified after it, so posting holds no lock.
        open.swap(devices_);
    }
    for (const auto& [device, state] : open) {
        state.notify.Post(MM_MCINOTIFY, kSoundAborted, device);
    }
}

uint32_t HeadlessSoundPlayer::Play(const std::string& path, const TargetHandle& notify) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        std::lock_guard lock(mutex_);
        // With no file handle, sf_strerror reports why the last open failed.
        lastError_ = sf_strerror(nullptr);
        return 0;
    }
    sf_close(file);
    // A header that claims more than the file holds is refused as a real player refuses it.
    if (!IsWave(info.format) || info.samplerate <= 0 || !WaveBytesToPlay(path)) {
        std::lock_guard lock(mutex_);
        lastError_ = "not a wave file: " + path;
        return 0;
    }
    // Rounds up to whole milliseconds: 44100 frames at 44100 Hz give 1000 ms, one frame gives 1
    // ms.
    const std::chrono::milliseconds duration((info.frames * 1000 + info.samplerate - 1) /
                                             info.samplerate);
    uint32_t device;
    {
        std::lock_guard lock(mutex_);
        device = nextDevice_++;
        // Zero is the failure return, so the counter skips it when it wraps.
        if (nextDevice_ == 0) {
            nextDevice_ = 1;
        }
        devices_[device] = Device{notify, duration};
    }
    // When arming fails, the device is removed again so no entry is left without a timer.
    if (!timers_.SetTimer(device, duration, TimerMode::Once)) {
        std::lock_guard lock(mutex_);
        devices_.erase(device);
        lastError_ = "the player's loop has closed";
        return 0;
    }
    return device;
}

bool HeadlessSoundPlayer::Close(uint32_t device) {
    return End(device, kSoundAborted);
}

bool HeadlessSoundPlayer::Finish(uint32_t device, SoundNotice notice) {
    return End(device, notice);
}

std::string HeadlessSoundPlayer::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

std::chrono::milliseconds HeadlessSoundPlayer::Duration(uint32_t device) const {
    std::lock_guard lock(mutex_);
    auto found = devices_.find(device);
    return found == devices_.end() ? std::chrono::milliseconds::zero() : found->second.duration;
}

int64_t HeadlessSoundPlayer::OnMessage(Message& message) {
    if (message.code == WM_TIMER) {
        // The timer id is the device number, so each expiry ends its own device.
        End(static_cast<uint32_t>(message.wParam), kSoundSuccessful);
    }
    return 0;
}

bool HeadlessSoundPlayer::End(uint32_t device, SoundNotice notice) {
    TargetHandle notify;
    {
        std::lock_guard lock(mutex_);
        auto found = devices_.find(device);
        if (found == devices_.end()) {
            return false;
        }
        notify = found->second.notify;
        // Erasing before posting means a later Close or expiry finds nothing and returns false, so
        // each device gets at most one notice.
        devices_.erase(found);
    }
    timers_.KillTimer(device);
    notify.Post(MM_MCINOTIFY, notice, device);
    return true;
}
