#pragma once

#include <QAudioDevice>

#include "platform/qt/SoundOutput.h"

// A machine without a usable sound device, whatever this one has: none at all, or one the system
// reports that cannot be had when a sound starts.
class MissingSoundOutput final : public SoundOutput {
public:
    enum class Kind { kNone, kUnusable };

    explicit MissingSoundOutput(Kind kind) : kind_(kind) {}

    bool Reported() const override { return kind_ == Kind::kUnusable; }
    QAudioDevice Device() const override { return QAudioDevice(); }

private:
    Kind kind_;
};
