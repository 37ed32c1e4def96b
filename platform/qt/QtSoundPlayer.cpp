#include "platform/qt/QtSoundPlayer.h"

#include <QAudioDevice>
#include <QMetaObject>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>
#include <fstream>

#include "platform/StringTable.h"

namespace {

// Why a sound did not play, as the operator reads it.
constexpr uint32_t kNoOutputText = 4490;
constexpr uint32_t kCannotOpenText = 4491;  // "%s": the file
constexpr uint32_t kCannotPlayText = 4492;  // "%s": the file

}  // namespace

QtSoundPlayer::QtSoundPlayer(const SoundOutput& output, QObject* parent)
    : QObject(parent), output_(output) {}

QtSoundPlayer::~QtSoundPlayer() {
    std::map<uint32_t, Device> devices;
    {
        std::lock_guard lock(mutex_);
        devices.swap(devices_);
    }
    for (auto& [id, device] : devices) {
        device.notify.Post(Message(MM_MCINOTIFY, kSoundAborted, id));
    }
}

uint32_t QtSoundPlayer::Play(const std::string& path, const TargetHandle& notify) {
    std::lock_guard lock(mutex_);
    if (!std::ifstream(path, std::ios::binary).good()) {
        lastError_ = strings::Load(kCannotOpenText, {path});
        return 0;
    }
    if (!HasOutputDevice()) {
        lastError_ = strings::Load(kNoOutputText);
        return 0;
    }
    const uint32_t id = nextDevice_++;
    if (nextDevice_ == 0) {
        nextDevice_ = 1;
    }
    devices_[id].notify = notify;
    lastError_.clear();
    QMetaObject::invokeMethod(
        this, [this, id, path] { StartOnOwnThread(id, path); }, Qt::QueuedConnection);
    return id;
}

void QtSoundPlayer::StartOnOwnThread(uint32_t id, const std::string& path) {
    // The output may have gone since Play looked; an effect without one "plays" for ever and
    // never ends.
    const QAudioDevice output = output_.Device();
    if (output.isNull()) {
        Fail(id, strings::Load(kNoOutputText));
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
    connect(effect, &QSoundEffect::playingChanged, this, [this, id] { OnPlayingChanged(id); });
    connect(effect, &QSoundEffect::statusChanged, this, [this, id, effect, path] {
        if (effect->status() == QSoundEffect::Error) {
            Fail(id, strings::Load(kCannotPlayText, {path}));
        }
    });
    effect->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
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
    if (device.effect) {
        device.effect->disconnect(this);
        // The effect belongs to the player's thread; a Close from elsewhere hands it back there.
        if (QThread::currentThread() == thread()) {
            device.effect->stop();
            device.effect.reset();
        } else {
            QMetaObject::invokeMethod(
                this,
                [effect = std::shared_ptr<QSoundEffect>(std::move(device.effect))] {
                    effect->stop();
                },
                Qt::QueuedConnection);
        }
    }
    device.notify.Post(Message(MM_MCINOTIFY, notice, id));
    return true;
}

std::string QtSoundPlayer::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}
