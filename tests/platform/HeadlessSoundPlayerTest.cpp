/*
 * Tests HeadlessSoundPlayer on a HeadlessLoop that takes its time from a ManualClock, so a sound
 * ends only when the test advances the clock. Each device's end reaches the target as one
 * MM_MCINOTIFY message, with the result code in wParam and the device number in lParam. Fixture
 * records these notices. After moves time forward, runs the loop dry and returns what arrived in
 * that step. The tests cover a normal end at the sound's length, closing, failing, the player's
 * destruction, and files that are refused without any notice.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/HeadlessLoop.h"
#include "platform/HeadlessSoundPlayer.h"
#include "platform/ManualClock.h"
#include "platform/MessageTarget.h"
#include "support/TempDir.h"
#include "support/WaveBytes.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Writes `seconds` of silence as 8 kHz mono wave data in the given sample encoding.
std::string WriteWave(const std::string& path, int seconds, int encoding) {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | encoding;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // An empty string tells the caller that libsndfile could not create the file.
    if (file == nullptr) {
        return {};
    }
    // There are 8000 zero samples per second, so 2 seconds gives 16000 samples and a 2000 ms
    // sound.
    const std::vector<short> silence(8000 * seconds, 0);
    sf_write_short(file, silence.data(), static_cast<sf_count_t>(silence.size()));
    sf_close(file);
    return path;
}

struct Notice {
    uint64_t code;
    int64_t device;
    bool operator==(const Notice&) const = default;
};

struct Fixture {
    ManualClock clock;
    HeadlessLoop loop{clock};
    HeadlessSoundPlayer player{loop};
    std::vector<Notice> notices;
    // Only sound notices are kept; any other message is answered 0 and ignored.
    MessageTarget manager{loop, [this](Message& m) {
                              if (m.code == MM_MCINOTIFY) {
                                  notices.push_back({m.wParam, m.lParam});
                              }
                              return 0;
                          }};

    // The clock is advanced first so timers due by then fire when the loop runs. The notices are
    // cleared so each call returns only what that step produced.
    std::vector<Notice> After(std::chrono::milliseconds step) {
        clock.Advance(step);
        loop.RunUntilIdle();
        return std::exchange(notices, {});
    }
};

}  // namespace

TEST(HeadlessSoundPlayerTest, PlaysForTheSoundsLengthOnTheLoopsClock) {
    TempDir dir;
    Fixture f;
    const std::string wave = WriteWave(dir.path + "/message.wav", 2, SF_FORMAT_ULAW);
    ASSERT_FALSE(wave.empty());

    const uint32_t device = f.player.Play(wave, f.manager.Handle());
    ASSERT_NE(device, 0u) << f.player.LastError();
    // The file is 2 seconds long, so no notice comes at 1999 ms and success comes at exactly 2000
    // ms.
    EXPECT_EQ(f.player.Duration(device), 2000ms);
    EXPECT_EQ(f.After(1999ms), std::vector<Notice>{});
    EXPECT_EQ(f.After(1ms), (std::vector<Notice>{{kSoundSuccessful, device}}));
    EXPECT_FALSE(f.player.Close(device)) << "a device that has finished is closed already";
    EXPECT_EQ(f.After(10000ms), std::vector<Notice>{});
}

TEST(HeadlessSoundPlayerTest, ClosingOrFailingEndsADeviceWithOneNotice) {
    TempDir dir;
    Fixture f;
    const std::string wave = WriteWave(dir.path + "/message.wav", 5, SF_FORMAT_PCM_16);
    const uint32_t first = f.player.Play(wave, f.manager.Handle());
    const uint32_t second = f.player.Play(wave, f.manager.Handle());
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    ASSERT_NE(first, second);

    // Close and Finish each end a device at once. Their notices are delivered only when the loop
    // runs, in the order the ends happened.
    EXPECT_TRUE(f.player.Close(first));
    EXPECT_TRUE(f.player.Finish(second, kSoundFailure));
    EXPECT_EQ(f.After(0ms), (std::vector<Notice>{{kSoundAborted, first}, {kSoundFailure, second}}));
    EXPECT_EQ(f.After(5000ms), std::vector<Notice>{}) << "an ended device must not complete later";
}

TEST(HeadlessSoundPlayerTest, ADeviceStillPlayingWhenThePlayerGoesIsReportedAborted) {
    TempDir dir;
    ManualClock clock;
    HeadlessLoop loop(clock);
    std::vector<Notice> notices;
    // Unlike Fixture, this target records every message it gets, so any extra message would show
    // up.
    MessageTarget manager(loop, [&](Message& m) {
        notices.push_back({m.wParam, m.lParam});
        return 0;
    });
    uint32_t device;
    {
        HeadlessSoundPlayer player(loop);
        device = player.Play(WriteWave(dir.path + "/message.wav", 1, SF_FORMAT_PCM_16),
                             manager.Handle());
        ASSERT_NE(device, 0u);
    }
    // The player was destroyed while the device was still playing. Its single notice is aborted,
    // and no success follows once the sound's 1 second has passed.
    clock.Advance(5000ms);
    loop.RunUntilIdle();
    EXPECT_EQ(notices, (std::vector<Notice>{{kSoundAborted, device}}));
}

TEST(HeadlessSoundPlayerTest, FilesAWaveDeviceCannotOpenAreRefused) {
    TempDir dir;
    Fixture f;
    const std::string text = dir.path + "/notes.wav";
    std::ofstream(text) << "not a sound at all";
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_AU | SF_FORMAT_PCM_16;
    const std::string au = dir.path + "/other.au";
    SNDFILE* file = sf_open(au.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_close(file);

    // A message whose header promises 100,000,000 bytes of sound and that holds 400.
    const std::string lying = dir.path + "/lying.wav";
    std::ofstream(lying, std::ios::binary) << WaveBytes(50, 100'000'000);

    // Four files are tried: a missing one, a text file, an AU file, and a wave whose header
    // overstates its data. Each is refused with device 0 and an error text.
    for (const std::string& path : {dir.path + "/missing.wav", text, au, lying}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(f.player.Play(path, f.manager.Handle()), 0u);
        EXPECT_FALSE(f.player.LastError().empty());
    }
    // A whole minute of clock time brings no notice from any refused play.
    EXPECT_EQ(f.After(60000ms), std::vector<Notice>{});
}
