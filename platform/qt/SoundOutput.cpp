#include "platform/qt/SoundOutput.h"

#include <QMediaDevices>

// The system output is one function-local static whose methods ask QMediaDevices on every call, so
// a changed default is seen.
const SoundOutput& SoundOutput::System() {
    class SystemOutput final : public SoundOutput {
    public:
        bool Reported() const override { return !Device().isNull(); }
        QAudioDevice Device() const override { return QMediaDevices::defaultAudioOutput(); }
    };
    static const SystemOutput output;
    return output;
}
