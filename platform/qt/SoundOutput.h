#pragma once

#include <QAudioDevice>

// The audio output the sound players play on: the system's default output, or the one a test
// hands in (tests run without a sound device, and must show what a missing or failing one does).
// Any thread.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // True when the system reports an output to play on.
    virtual bool Reported() const = 0;
    // The device a sound starts on now; a null device when none can be had (even one that was
    // reported).
    virtual QAudioDevice Device() const = 0;

    // The system's default audio output, asked afresh each time.
    static const SoundOutput& System();
};
