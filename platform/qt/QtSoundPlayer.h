#pragma once

#include <QObject>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/SoundPlayer.h"
#include "platform/qt/SoundOutput.h"

class QSoundEffect;

// Plays sound files on an audio output (the system's default unless another is handed in). Without
// an output device every Play fails at once and LastError says so; a sound whose device goes or
// fails before it ends is reported as a failure with the reason in LastError. Play and Close may be
// called from any thread: the player itself lives on the thread that made it (the GUI thread) and
// plays there; the end of a sound is posted to the target given to Play.
class QtSoundPlayer final : public QObject, public SoundPlayer {
    Q_OBJECT

public:
    explicit QtSoundPlayer(const SoundOutput& output = SoundOutput::System(),
                           QObject* parent = nullptr);
    ~QtSoundPlayer() override;

    uint32_t Play(const std::string& path, const TargetHandle& notify) override;
    bool Close(uint32_t device) override;
    std::string LastError() const override;

    // True when the output reports a device to play on.
    bool HasOutputDevice() const { return output_.Reported(); }

private:
    struct Device {
        TargetHandle notify;
        std::unique_ptr<QSoundEffect> effect;  // made on the player's thread
        bool started = false;
    };

    void StartOnOwnThread(uint32_t device, const std::string& path);
    // Ends a device whose sound cannot be played, with the reason.
    void Fail(uint32_t device, const std::string& reason);
    void OnPlayingChanged(uint32_t device);
    // Removes the device and posts its notice; false when it is not open.
    bool End(uint32_t device, SoundNotice notice);

    const SoundOutput& output_;
    mutable std::mutex mutex_;
    uint32_t nextDevice_ = 1;
    std::map<uint32_t, Device> devices_;
    std::string lastError_;
};
