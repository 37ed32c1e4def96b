#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#ifdef HALYX_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "support/qt/PrivateBus.h"
#endif

#include "platform/MessageTarget.h"
#include "platform/qt/AppSettingsFile.h"
#include "platform/qt/PowerEvents.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/QtProcessLauncher.h"
#include "platform/qt/QtSoundPlayer.h"
#include "platform/qt/QuitSignals.h"
#include "platform/qt/Screens.h"
#include "support/WaveBytes.h"
#include "support/qt/MissingSoundOutput.h"
#include "support/qt/QtTestApp.h"

namespace {

TEST(AppSettingsFile, UpdateValuesReachTheFileAndReadBackWithDefaults) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Halyx Console.ini").toStdString();
    {
        AppSettingsFile settings(path);
        EXPECT_EQ(1, settings.GetInt("Update", "Restart", 1));
        EXPECT_TRUE(settings.SetInt("Update", "Pending", 1));
        EXPECT_TRUE(settings.SetInt("Update", "Restart", 0));
        EXPECT_TRUE(settings.SetString("Update", "LastUpdate", "2026-12-13"));
    }
    // Another process (the updater, the next start) sees what was written.
    AppSettingsFile later(path);
    EXPECT_EQ(1, later.GetInt("Update", "Pending", 0));
    EXPECT_EQ(0, later.GetInt("Update", "Restart", 1));
    EXPECT_EQ("2026-12-13", later.GetString("Update", "LastUpdate"));
    // Not a whole number: the default.
    EXPECT_EQ(5, later.GetInt("Update", "LastUpdate", 5));
}

// Every write replaces the whole file and waits for the disk on the GUI thread (seconds on a
// failing disk, at each start and each update check): a value the file holds already, also one
// another process wrote, leaves the file as it is.
TEST(AppSettingsFile, AValueTheFileAlreadyHoldsIsNotWrittenAgain) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Halyx Console.ini").toStdString();
    // A file written anew has a new time to the nanosecond (its inode number may come back).
    const auto written = [&path] {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0
                   ? std::pair(info.st_mtim.tv_sec, info.st_mtim.tv_nsec)
                   : std::pair(time_t{0}, long{0});
    };
    {
        AppSettingsFile earlier(path);
        ASSERT_TRUE(earlier.SetInt("Update", "Restart", 0));
        ASSERT_TRUE(earlier.SetString("Update", "LastUpdate", "2026-12-13"));
    }
    AppSettingsFile settings(path);
    const auto before = written();
    ASSERT_NE(before.first, time_t{0});
    EXPECT_TRUE(settings.SetInt("Update", "Restart", 0));
    EXPECT_TRUE(settings.SetString("Update", "LastUpdate", "2026-12-13"));
    EXPECT_EQ(before, written()) << "the file was written again with what it held";
    EXPECT_TRUE(settings.SetInt("Update", "Restart", 1));
    EXPECT_NE(before, written()) << "a changed value did not reach the file";
    EXPECT_EQ(1, AppSettingsFile(path).GetInt("Update", "Restart", 0));
}

TEST(QtSoundPlayer, WithoutAnOutputDevicePlayFailsAndSaysSo) {
    const MissingSoundOutput none(MissingSoundOutput::Kind::kNone);
    QtSoundPlayer player(none);
    EXPECT_FALSE(player.HasOutputDevice());
    QTemporaryDir dir;
    const std::string wav = dir.filePath("ring.wav").toStdString();
    std::ofstream(wav) << "RIFF";
    EXPECT_EQ(0u, player.Play(wav, TargetHandle()));
    EXPECT_NE(std::string::npos, player.LastError().find("no audio output device"));
    EXPECT_EQ(0u, player.Play(dir.filePath("missing.wav").toStdString(), TargetHandle()));
    EXPECT_NE(std::string::npos, player.LastError().find("cannot be opened"));
    EXPECT_FALSE(player.Close(1));
}

// A device the system reports that cannot be had once the sound starts: the sound does not
// "play" for ever, it ends as a failure that says why.
TEST(QtSoundPlayer, AnOutputThatCannotBeHadEndsTheSoundAsAFailure) {
    const MissingSoundOutput unusable(MissingSoundOutput::Kind::kUnusable);
    QTemporaryDir dir;
    const std::string wav = dir.filePath("message.wav").toStdString();
    std::ofstream(wav, std::ios::binary) << WaveBytes(40);
    QtMessageLoop loop;
    std::vector<std::pair<uint64_t, int64_t>> notices;
    MessageTarget owner(loop, [&](Message& m) -> int64_t {
        if (m.code == MM_MCINOTIFY) {
            notices.emplace_back(m.wParam, m.lParam);
        }
        return 0;
    });
    QtSoundPlayer player(unusable);
    EXPECT_TRUE(player.HasOutputDevice());
    const uint32_t device = player.Play(wav, owner.Handle());
    ASSERT_NE(device, 0u);
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return !notices.empty(); }));
    EXPECT_EQ(notices, (std::vector<std::pair<uint64_t, int64_t>>{{kSoundFailure, device}}));
    EXPECT_NE(std::string::npos, player.LastError().find("no audio output device"));
    EXPECT_FALSE(player.Close(device)) << "the failed device is closed already";
}

// A message whose header promises 100,000,000 bytes of sound and that holds 400 is refused
// before anything waits for the rest: Qt's loader would wait for it for good, and whoever ends
// the sound after it with it. An output is reported, so only the file stops it.
TEST(QtSoundPlayer, AFileWhoseHeaderClaimsMoreThanItHoldsIsRefusedAsUnplayable) {
    const MissingSoundOutput unusable(MissingSoundOutput::Kind::kUnusable);
    QTemporaryDir dir;
    const std::string wav = dir.filePath("message.wav").toStdString();
    std::ofstream(wav, std::ios::binary) << WaveBytes(50, 100'000'000);
    QtMessageLoop loop;
    std::vector<std::pair<uint64_t, int64_t>> notices;
    MessageTarget owner(loop, [&](Message& m) -> int64_t {
        if (m.code == MM_MCINOTIFY) {
            notices.emplace_back(m.wParam, m.lParam);
        }
        return 0;
    });
    QtSoundPlayer player(unusable);
    EXPECT_EQ(player.Play(wav, owner.Handle()), 0u);
    EXPECT_EQ(player.LastError(), "The sound device cannot play " + wav);
    // A whole file with the same output starts, and fails for the output alone.
    std::ofstream(wav, std::ios::binary | std::ios::trunc) << WaveBytes(50);
    const uint32_t device = player.Play(wav, owner.Handle());
    ASSERT_NE(device, 0u);
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return !notices.empty(); }));
    EXPECT_EQ(notices, (std::vector<std::pair<uint64_t, int64_t>>{{kSoundFailure, device}}));
}

#ifdef HALYX_HAVE_QTDBUS
QDBusMessage PrepareForSleep(bool sleeping) {
    QDBusMessage notice = QDBusMessage::createSignal(
        "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
    notice << sleeping;
    return notice;
}
#endif

// logind's notice reaches the power events over the bus, and only logind's does.
TEST(PowerEvents, LogindsSignalOnTheBusBecomesSuspendAndResume) {
#ifndef HALYX_HAVE_QTDBUS
    GTEST_SKIP() << "Qt has no bus module here: the console hears no power notices";
#else
    PrivateBus bus;
    const QString address = bus.Address();
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
    QDBusConnection logind = QDBusConnection::connectToBus(address, "test-logind");
    ASSERT_TRUE(logind.isConnected());
    ASSERT_TRUE(logind.registerService("org.freedesktop.login1"));
    QDBusConnection other = QDBusConnection::connectToBus(address, "test-other");
    ASSERT_TRUE(other.isConnected());
    {
        PowerEvents power(address, nullptr);
        ASSERT_TRUE(power.IsListening());
        QSignalSpy suspending(&power, &PowerEvents::suspending);
        QSignalSpy resumed(&power, &PowerEvents::resumed);

        // The same notice from another sender is not logind's. The call after it returns once
        // the bus has passed the notice on, so it arrives before logind's own.
        ASSERT_TRUE(other.send(PrepareForSleep(true)));
        ASSERT_TRUE(other.interface()->isServiceRegistered("org.freedesktop.login1").value());
        ASSERT_TRUE(logind.send(PrepareForSleep(true)));
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return suspending.count() > 0; }));
        ASSERT_TRUE(logind.send(PrepareForSleep(false)));
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return resumed.count() > 0; }));
        EXPECT_EQ(1, suspending.count());
        EXPECT_EQ(1, resumed.count());
    }
    QDBusConnection::disconnectFromBus("test-other");
    QDBusConnection::disconnectFromBus("test-logind");
#endif
}

TEST(QuitSignals, ARequestToEndArrivesOnTheLoopAndOnlyOneListenerAtATime) {
    QuitSignals quit;
    ASSERT_TRUE(quit.IsInstalled());
    EXPECT_FALSE(QuitSignals().IsInstalled());
    std::vector<int> received;
    QObject::connect(&quit, &QuitSignals::requested,
                     [&received](int number) { received.push_back(number); });
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_EQ(std::raise(SIGHUP), 0);
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGHUP}));
}

TEST(Screens, WorkAreaFallsBackToThePrimaryScreen) {
    const QRect primary = Screens::WorkAreaAt(QPoint(0, 0));
    ASSERT_FALSE(primary.isEmpty());
    EXPECT_EQ(primary, Screens::WorkAreaAt(QPoint(-100000, -100000)));
}

TEST(QtProcessLauncher, StartsWithAnArgumentVectorNeverAShell) {
    QTemporaryDir dir;
    // A shell would split this name and run the part after the semicolon.
    const std::string name = "made; touch injected";
    QtProcessLauncher launcher;
    std::string error;
    ASSERT_TRUE(launcher.Start("touch", {name}, dir.path().toStdString(), error)) << error;
    const std::string made = dir.filePath(QString::fromStdString(name)).toStdString();
    EXPECT_TRUE(QtTestApp::ProcessUntil([&] { return std::ifstream(made).good(); }));
    EXPECT_FALSE(std::ifstream(dir.filePath("injected").toStdString()).good());

    EXPECT_FALSE(launcher.Start(dir.filePath("no-such-program").toStdString(), {}, "", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
