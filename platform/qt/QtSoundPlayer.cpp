/*
 * Plays wave files through QSoundEffect, one numbered device per sound. Play checks the file, the
 * output and the header, then copies the bytes to play into a temporary file. It records a Device
 * under the mutex and queues StartOnOwnThread, so the effect is made and played on the player's
 * thread. Effect changes, Fail and Close from any thread all lead to End. End takes the device out
 * of the map under the lock, so a device is ended and notified only once. The copy file is removed
 * when its Device goes.
 */
#include "platform/qt/QtSoundPlayer.h"

#include <QAudioDevice>
#include <QMetaObject>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/StringTable.h"
#include "platform/WaveHeader.h"

namespace {}  // namespace

QtSoundPlayer::QtSoundPlayer(const SoundOutput& output, QObject* parent)
    : QObject(parent), output_(output) {}

QtSoundPlayer::~QtSoundPlayer() {
    // The map is taken out under the lock and the aborted notices are posted outside it; the
    // effects and copies go with the local map.
    std::map<uint32_t, Device> devices;
    {
        std::lock_guard lock(mutex_);
        devices.swap(devices_);
    }
    for (auto& [id, device] : devices) {
        device.notify.Post(Message(MM_MCINOTIFY, kSoundAborted, id));
    }
}

QtSoundPlayer::SoundCopy::~SoundCopy() {
    std::remove(path_.c_str());
}

std::unique_ptr<QtSoundPlayer::SoundCopy> QtSoundPlayer::CopyAside(const std::string& path,
                                                                   uint64_t length) {
    std::error_code error;
    std::string name =
        (std::filesystem::temp_directory_path(error) / "halyx-sound-XXXXXX.wav").string();
    // mkstemps keeps the last four characters, the .wav suffix, fills in the X's and creates the
    // file; when the temp folder cannot be found, no file is created.
    const int fd = error ? -1 : ::mkstemps(name.data(), 4);
    if (fd < 0) {
        return nullptr;
    }
    // The copy is made before any bytes are written, so every early return below removes the
    // half-written file through SoundCopy's destructor.
    auto copy = std::make_unique<SoundCopy>(name);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(::fdopen(fd, "wb"), &std::fclose);
    std::ifstream in(path, std::ios::binary);
    if (!out) {
        ::close(fd);
        return nullptr;
    }
    // Bytes past the sample data are left behind, so the RIFF size is made to end with them.
    const uint32_t riffSize = static_cast<uint32_t>(length - 8);
    char block[64 * 1024];
    for (uint64_t at = 0; at < length;) {
        const auto size =
            static_cast<std::streamsize>(std::min<uint64_t>(sizeof block, length - at));
        // A file shorter than length ends the copy with a failure rather than a truncated sound.
        if (!in.read(block, size)) {
            return nullptr;
        }
        if (at == 0) {
            for (int i = 0; i < 4; ++i) {
                block[4 + i] = static_cast<char>((riffSize >> (8 * i)) & 0xff);
            }
        }
        if (std::fwrite(block, 1, static_cast<size_t>(size), out.get()) !=
            static_cast<size_t>(size)) {
            return nullptr;
        }
        at += static_cast<uint64_t>(size);
    }
    // The bytes are flushed before Qt opens the copy; the stream itself closes when out goes.
    if (std::fflush(out.get()) != 0) {
        return nullptr;
    }
    return copy;
}

uint32_t QtSoundPlayer::Play(const std::string& path, const TargetHandle& notify) {
    if (!std::ifstream(path, std::ios::binary).good()) {
        std::lock_guard lock(mutex_);
        lastError_ = strings::Load(StringId::kCannotOpen, {path});
        return 0;
    }
    if (!HasOutputDevice()) {
        std::lock_guard lock(mutex_);
        lastError_ = strings::Load(StringId::kNoOutput);
        return 0;
    }
    const std::optional<uint64_t> length = WaveBytesToPlay(path);
    if (!length) {
        std::lock_guard lock(mutex_);
        lastError_ = strings::Load(StringId::kCannotPlay, {path});
        return 0;
    }
    std::unique_ptr<SoundCopy> copy = CopyAside(path, *length);
    if (!copy) {
        std::lock_guard lock(mutex_);
        lastError_ = strings::Load(StringId::kCannotPlay, {path});
        return 0;
    }
    std::lock_guard lock(mutex_);
    // Zero is Play's failure value, so the counter skips it when it wraps: after 4294967295 the
    // next id is 1.
    const uint32_t id = nextDevice_++;
    if (nextDevice_ == 0) {
        nextDevice_ = 1;
    }
    Device& device = devices_[id];
    device.notify = notify;
    const std::string copyPath = copy->Path();
    device.copy = std::move(copy);
    lastError_.clear();
    // The call is queued to the player's thread because the effect must be made there; path and
    // copyPath are captured by value because the call runs after Play returns.
    QMetaObject::invokeMethod(
        this, [this, id, path, copyPath] { StartOnOwnThread(id, path, copyPath); },
        Qt::QueuedConnection);
    return id;
}

void QtSoundPlayer::StartOnOwnThread(uint32_t id, const std::string& path,
                                     const std::string& copy) {
    // The output may have gone since Play looked; an effect without one "plays" for ever and
    // never ends.
    const QAudioDevice output = output_.Device();
    if (output.isNull()) {
        Fail(id, strings::Load(StringId::kNoOutput));
        return;
    }
    QSoundEffect* effect = nullptr;
    {
        std::lock_guard lock(mutex_);
        auto it = devices_.find(id);
        if (it == devices_.end()) {
            return;  // closed before it started
        }
        it->second.effect = std::make_unique<QSoundEffect>(output);
        effect = it->second.effect.get();
    }
    // The connections are made after the lock is released and before play(), so the effect's first
    // state change is seen.
    connect(effect, &QSoundEffect::playingChanged, this, [this, id] { OnPlayingChanged(id); });
    connect(effect, &QSoundEffect::statusChanged, this, [this, id, effect, path] {
        if (effect->status() == QSoundEffect::Error) {
            Fail(id, strings::Load(StringId::kCannotPlay, {path}));
        }
    });
    effect->setSource(QUrl::fromLocalFile(QString::fromStdString(copy)));
    effect->play();
}

void QtSoundPlayer::OnPlayingChanged(uint32_t id) {
    bool ended = false;
    {
        std::lock_guard lock(mutex_);
        auto it = devices_.find(id);
        if (it == devices_.end() || !it->second.effect) {
            return;
        }
        // started records that the effect has actually played, so a not-playing change before
        // playback begins is not taken for the sound's end.
        if (it->second.effect->isPlaying()) {
            it->second.started = true;
        } else {
            ended = it->second.started;
        }
    }
    if (ended) {
        End(id, kSoundSuccessful);
    }
}

void QtSoundPlayer::Fail(uint32_t id, const std::string& reason) {
    {
        std::lock_guard lock(mutex_);
        // A device already ended, for instance by Close, keeps its earlier notice, and LastError
        // is left untouched.
        if (devices_.count(id) == 0) {
            return;
        }
        lastError_ = reason;
    }
    End(id, kSoundFailure);
}

bool QtSoundPlayer::Close(uint32_t device) {
    return End(device, kSoundAborted);
}

bool QtSoundPlayer::End(uint32_t id, SoundNotice notice) {
    Device device;
    {
        std::lock_guard lock(mutex_);
        auto it = devices_.find(id);
        if (it == devices_.end()) {
            return false;
        }
        device = std::move(it->second);
        devices_.erase(it);
    }
    const TargetHandle notify = device.notify;
    if (device.effect) {
        // The effect is disconnected first, so stopping it calls none of the player's handlers for
        // a device already gone.
        device.effect->disconnect(this);
        // The effect belongs to the player's thread; a Close from elsewhere hands it back there,
        // and the copy it reads goes after it.
        if (QThread::currentThread() == thread()) {
            device.effect->stop();
            device.effect.reset();
        } else {
            // The whole Device moves into the queued call: the effect is stopped on the player's
            // thread. When the call is destroyed, the effect is deleted before the copy, because
            // members go in reverse order.
            QMetaObject::invokeMethod(
                this,
                [ended = std::make_shared<Device>(std::move(device))] { ended->effect->stop(); },
                Qt::QueuedConnection);
        }
    }
    notify.Post(Message(MM_MCINOTIFY, notice, id));
    return true;
}

std::string QtSoundPlayer::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}
