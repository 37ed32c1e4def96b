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

// Plays sound files on an audio output (the system's default unless another is handed in). A file
// whose wave header claims more than the file holds is refused as unplayable; what plays is a
// private copy of the checked bytes, which nothing else writes, so ending a sound never waits on
// Qt's loader for bytes that do not come. Without an output device every Play fails at once and
// LastError says so; a sound whose device goes or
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
    // A private copy of a sound file, removed with it.
    class SoundCopy {
    public:
        explicit SoundCopy(std::string path) : path_(std::move(path)) {}
        ~SoundCopy();
        SoundCopy(const SoundCopy&) = delete;
        SoundCopy& operator=(const SoundCopy&) = delete;
        const std::string& Path() const { return path_; }

    private:
        std::string path_;
    };

    struct Device {
        TargetHandle notify;
        std::unique_ptr<SoundCopy> copy;       // outlives the effect that reads it
        std::unique_ptr<QSoundEffect> effect;  // made on the player's thread
        bool started = false;
    };

    // The first `length` bytes of the file, copied aside with the RIFF size fitted to them; none
    // when the copy cannot be made.
    static std::unique_ptr<SoundCopy> CopyAside(const std::string& path, uint64_t length);

    void StartOnOwnThread(uint32_t device, const std::string& path, const std::string& copy);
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
