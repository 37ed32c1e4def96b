#pragma once

#include <QObject>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/SoundPlayer.h"

class QSoundEffect;

// Plays sound files on the system's default audio output. Without an output device every Play
// fails at once and LastError says so; a sound whose device goes or fails before it ends is
// reported as a failure with the reason in LastError. Play and Close may be called from any thread:
// the player itself lives on the thread that made it (the GUI thread) and plays there; the end of a
// sound is posted to the target given to Play.
class QtSoundPlayer final : public QObject, public SoundPlayer {
    Q_OBJECT

public:
    explicit QtSoundPlayer(QObject* parent = nullptr);
    ~QtSoundPlayer() override;

    uint32_t Play(const std::string& path, const TargetHandle& notify) override;
    bool Close(uint32_t device) override;
    std::string LastError() const override;

    // True when the system has an audio output to play on.
    static bool HasOutputDevice();
    // What the players make of the system's audio output from now on, whatever the machine has;
    // none asks the system again. For tests, which run without a sound device.
    enum class TestOutput {
        kNone,      // no output device at all
        kUnusable,  // a device is reported, but none can be had when a sound starts
    };
    static void SetOutputForTests(std::optional<TestOutput> output);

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

    mutable std::mutex mutex_;
    uint32_t nextDevice_ = 1;
    std::map<uint32_t, Device> devices_;
    std::string lastError_;
};
