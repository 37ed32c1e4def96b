// halyx as the operator's desktop starts it: a process of its own, its folders in a throwaway
// place, offscreen (or with no display at all), against the test exchange on loopback. What only
// the whole process shows is tested here: the command line, the exit codes of the early ends,
// and a number handed to the console from its command line or from a second start.
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SignedInProfile.h"
#include "store/SQLiteDatabase.h"
#include "support/CallRecordNotice.h"
#include "support/ProfileDamage.h"
#include "support/RefusingPort.h"
#include "support/TestExchange.h"
#include "support/TextCount.h"
#include "support/qt/QtTestApp.h"

namespace {

using nlohmann::json;

constexpr int kOperator = 200;
// Only a hung program reaches these.
constexpr int kEndBoundMs = 60000;
constexpr std::chrono::seconds kLogBound{60};

// One run of halyx with the test's folders: its data, configuration and runtime folders all lie
// below root, no desktop session bus is reachable (the profile keeps its key in a file), and the
// windows are offscreen unless the run takes the display away.
class HalyxRun {
public:
    // runtime: the runtime folder, below root.
    explicit HalyxRun(const std::string& root, const std::string& runtime = "/run") {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"}) {
            environment.remove(name);
        }
        environment.insert("XDG_DATA_HOME", QString::fromStdString(root + "/data"));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(root + "/config"));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(root + runtime));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process_.setProcessEnvironment(environment);
    }
    ~HalyxRun() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kEndBoundMs);
        }
    }
    HalyxRun(const HalyxRun&) = delete;
    HalyxRun& operator=(const HalyxRun&) = delete;

    // As on a machine without any display: the X11 platform is asked for, and nothing says where
    // a display would be.
    void WithoutDisplay() {
        QProcessEnvironment environment = process_.processEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        process_.setProcessEnvironment(environment);
    }

    // A value of its environment (the failing disk's settings).
    void Environment(const std::string& name, const std::string& value) {
        QProcessEnvironment environment = process_.processEnvironment();
        environment.insert(QString::fromStdString(name), QString::fromStdString(value));
        process_.setProcessEnvironment(environment);
    }

    // Without a value of its environment.
    void Unset(const std::string& name) {
        QProcessEnvironment environment = process_.processEnvironment();
        environment.remove(QString::fromStdString(name));
        process_.setProcessEnvironment(environment);
    }
    // The folder it is started from.
    void StartedFrom(const std::string& folder) {
        process_.setWorkingDirectory(QString::fromStdString(folder));
    }

    bool Start(const std::vector<std::string>& arguments) {
        QStringList list;
        for (const std::string& argument : arguments) {
            list << QString::fromStdString(argument);
        }
        process_.start(HALYX_PROGRAM, list);
        return process_.waitForStarted(kEndBoundMs);
    }
    // Waits for the end (a hung program is killed at the bound): true when it ended by itself.
    bool WaitEnded() {
        if (process_.waitForFinished(kEndBoundMs)) {
            return true;
        }
        process_.kill();
        process_.waitForFinished(kEndBoundMs);
        return false;
    }
    // Asks it to end as the desktop does at logout.
    bool Terminate() {
        AskToEnd();
        return WaitEnded();
    }
    void AskToEnd() { process_.terminate(); }
    bool Running() const { return process_.state() != QProcess::NotRunning; }
    bool EndedNormally() const { return process_.exitStatus() == QProcess::NormalExit; }
    int ExitCode() const { return process_.exitCode(); }
    // What it wrote so far.
    const std::string& Out() {
        out_ += process_.readAllStandardOutput().toStdString();
        return out_;
    }
    const std::string& Err() {
        err_ += process_.readAllStandardError().toStdString();
        return err_;
    }

private:
    QProcess process_;
    std::string out_;
    std::string err_;
};

json ExtensionEntry(const std::string& number, const std::string& display) {
    return {{"Ext", number},
            {"Display", display},
            {"SipAddress", number + "@127.0.0.1"},
            {"Type", 1},
            {"Line", 0}};
}

class ConsoleProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        for (const char* folder :
             {"/data/Quorvel Technologies/Halyx", "/config", "/run", "/run-elsewhere"}) {
            std::filesystem::create_directories(root + folder);
        }
        for (const char* runtime : {"/run", "/run-elsewhere"}) {
            std::filesystem::permissions(root + runtime, std::filesystem::perms::owner_all);
        }
    }

    std::string DataFolder() const { return root + "/data/Quorvel Technologies/Halyx/"; }
    std::string Log() const {
        std::ifstream file(DataFolder() + "Logs/halyx.log");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // The log once it holds the text; empty when only a hang would bring it.
    bool LogGains(const std::string& text) {
        return QtTestApp::ProcessUntil([&] { return Log().find(text) != std::string::npos; },
                                       kLogBound);
    }

    // The exchange knows the operator and lists the operator's own extension to the console's
    // first subscription; every other subscription is granted.
    void StartExchange() {
        const json granted = {
            {"method", "subscribe"}, {"action", "answer"}, {"values", json::array({true, 0})}};
        json extensionList = granted;
        extensionList["times"] = 1;
        extensionList["then"] = json::array(
            {{{"method", kCallService + "extlistarrived"},
              {"params", json::array({"$id", json::array({ExtensionEntry("200", "Operator"),
                                                          ExtensionEntry("201", "Ann")})})}}});
        TestExchangeOptions options;
        options.scenario = {{"users", {{std::to_string(kOperator), "secret"}}},
                            {"rules", json::array({extensionList, granted})}};
        ASSERT_TRUE(exchange.Start(options)) << exchange.LastError();
    }
    void WriteProfile(int port) {
        SignedInProfile profile;
        profile.dataFolder = DataFolder();
        profile.port = port;
        profile.user = std::to_string(kOperator);
        profile.password = "secret";
        profile.watched = {"201"};
        // The update check goes to a closed loopback port: nothing leaves this machine.
        profile.updateServer = "http://127.0.0.1:" + std::to_string(closedPort.Port());
        std::string error;
        ASSERT_TRUE(WriteSignedInProfile(profile, error)) << error;
    }
    // The exchange tells the console its own telephone is online: the phone pane takes calls.
    void OwnPhoneOnline() {
        std::optional<RecordedDocument> own;
        for (int since = 0; !own;) {
            std::optional<RecordedDocument> next =
                exchange.WaitDocument({{"method", "subscribe"}}, since, kEndBoundMs);
            ASSERT_TRUE(next.has_value()) << "the console never asked for its own presence";
            since = next->index + 1;
            if (next->params.size() > 2 && next->params[1] == 9 &&
                next->params[2].value("extension", "") == std::to_string(kOperator)) {
                own = std::move(next);
            }
        }
        SendOptions options;
        options.link = own->link;
        ASSERT_TRUE(exchange.Notify(kCallService + "prslistarrived",
                                    json::array({{{"Status", "Online"}, {"DND", 0}}, own->id}),
                                    options))
            << exchange.LastError();
    }

    // The console's subscription of the given kind (2: call records), as the exchange got it.
    std::optional<RecordedDocument> Subscription(int kind) {
        for (int since = 0;;) {
            std::optional<RecordedDocument> next =
                exchange.WaitDocument({{"method", "subscribe"}}, since, kEndBoundMs);
            if (!next || (next->params.size() > 1 && next->params[1] == kind)) {
                return next;
            }
            since = next->index + 1;
        }
    }

    QTemporaryDir dir;
    std::string root;
    TestExchange exchange;
    // A loopback port held closed while the test runs, whatever else the machine runs: the
    // update server's, and the exchange's where none answers.
    RefusingPort closedPort;
};

TEST_F(ConsoleProcess, OptionsAnswerWithoutADisplayAndEndWithTheirCodes) {
    struct Row {
        std::vector<std::string> arguments;
        int exitCode;
        std::vector<std::string> out;  // what standard output holds
        std::vector<std::string> err;  // what standard error holds
    };
    const Row rows[] = {
        {{"--help"}, 0, {"Usage:", "--version", "tel:", "sip:", "callto:", "Exit codes:"}, {}},
        {{"-h"}, 0, {"Usage:"}, {}},
        // The version the package is made with, whole.
        {{"--version"}, 0, {"Halyx Console " HALYX_PACKAGE_VERSION "\n"}, {}},
        {{"-v"}, 0, {"Halyx Console " HALYX_PACKAGE_VERSION "\n"}, {}},
        {{"--bogus"}, 2, {}, {"Unknown option 'bogus'", "--help"}},
        {{"--version", "--no-such"}, 2, {}, {"Unknown option 'no-such'"}},
        {{"sip:alice@example.com"}, 2, {}, {"sip:alice@example.com", "no number"}},
        {{"tel:201", "202"}, 2, {}, {"one number"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.front());
        HalyxRun halyx(root);
        halyx.WithoutDisplay();
        ASSERT_TRUE(halyx.Start(row.arguments));
        ASSERT_TRUE(halyx.WaitEnded()) << "it ran on instead of answering";
        ASSERT_TRUE(halyx.EndedNormally()) << halyx.Err();
        EXPECT_EQ(row.exitCode, halyx.ExitCode());
        const std::string out = halyx.Out();
        const std::string err = halyx.Err();
        for (const std::string& part : row.out) {
            EXPECT_NE(std::string::npos, out.find(part)) << part << " in:\n" << out;
        }
        for (const std::string& part : row.err) {
            EXPECT_NE(std::string::npos, err.find(part)) << part << " in:\n" << err;
        }
        if (row.exitCode == 0) {
            EXPECT_EQ("", err);
        }
    }
    // None of them started a console.
    EXPECT_FALSE(std::filesystem::exists(DataFolder() + "Logs"));
}

TEST_F(ConsoleProcess, NoDisplayIsToldOnStandardErrorAndEndsWithItsCode) {
    WriteProfile(closedPort.Port());
    HalyxRun halyx(root);
    halyx.WithoutDisplay();
    ASSERT_TRUE(halyx.Start({}));
    ASSERT_TRUE(halyx.WaitEnded());
    ASSERT_TRUE(halyx.EndedNormally()) << "it aborted:\n" << halyx.Err();
    EXPECT_EQ(5, halyx.ExitCode());
    const std::string err = halyx.Err();
    EXPECT_NE(std::string::npos, err.find("no display")) << err;
    EXPECT_EQ(std::string::npos, err.find("Reinstalling")) << err;
}

TEST_F(ConsoleProcess, ALogThatCannotBeMadeIsToldOnceOnStandardError) {
    WriteProfile(closedPort.Port());
    // A profile the console cannot write its log in: "Logs" is no folder.
    std::ofstream(DataFolder() + "Logs") << "in the way";
    HalyxRun halyx(root);
    ASSERT_TRUE(halyx.Start({}));
    // The console runs; its lines go to standard error once the log has said so. Its first
    // attempt to connect (to a closed port) comes once its window is up and it listens for the
    // end of the session.
    ASSERT_TRUE(QtTestApp::ProcessUntil(
        [&] {
            return !halyx.Running() ||
                   halyx.Err().find("[CM] Device disconnected") != std::string::npos;
        },
        kLogBound));
    ASSERT_TRUE(halyx.Running());
    ASSERT_TRUE(halyx.Terminate());
    EXPECT_EQ(0, halyx.ExitCode());
    const std::string err = halyx.Err();
    EXPECT_EQ(1u, CountOccurrences(err, "halyx.log")) << err;
    EXPECT_NE(std::string::npos, err.find("Running on")) << err;
}

// With neither HOME nor XDG_DATA_HOME there is no folder for the profile: the console says why
// before its box, and writes nothing into the folder it was started from (no log there).
TEST_F(ConsoleProcess, NoDataFolderIsToldAndNothingIsWrittenWhereItStarted) {
    const std::string startedFrom = root + "/started-from";
    std::filesystem::create_directories(startedFrom);
    HalyxRun halyx(root);
    halyx.Unset("HOME");
    halyx.Unset("XDG_DATA_HOME");
    halyx.StartedFrom(startedFrom);
    ASSERT_TRUE(halyx.Start({}));
    // Its box waits for an answer nobody gives here: what it said before is what counts.
    ASSERT_TRUE(QtTestApp::ProcessUntil(
        [&] {
            return !halyx.Running() ||
                   halyx.Err().find("Can't create profile") != std::string::npos;
        },
        kLogBound));
    const std::string err = halyx.Err();
    EXPECT_NE(std::string::npos, err.find("neither XDG_DATA_HOME nor HOME")) << err;
    EXPECT_TRUE(std::filesystem::is_empty(startedFrom));
    if (!halyx.Running()) {
        EXPECT_EQ(6, halyx.ExitCode());
    }
}

TEST_F(ConsoleProcess, ASecondStartHandsItsNumberToTheRunningConsole) {
    StartExchange();
    WriteProfile(exchange.Port());
    HalyxRun first(root);
    ASSERT_TRUE(first.Start({}));
    // Once the console subscribes, it holds the profile and listens for second starts.
    OwnPhoneOnline();

    struct Row {
        std::vector<std::string> arguments;
        std::string logged;   // what the running console's log gains
        const char* runtime;  // the second start's runtime folder
    };
    const std::string forward = "[MAIN] A second start brings the console forward";
    const Row rows[] = {
        {{"tel:201"}, "[DIALER] SetPhoneNumber UN: 201.", "/run"},
        {{"sip:202@exchange.example.com"}, "[DIALER] SetPhoneNumber UN: 202.", "/run"},
        {{"callto:203"}, "[DIALER] SetPhoneNumber UN: 203.", "/run"},
        {{"204"}, "[DIALER] SetPhoneNumber UN: 204.", "/run"},
        {{"tel:+1-555-0100"}, "[DIALER] SetPhoneNumber UN: +15550100.", "/run"},
        // Another login session on the same profile finds the console through its lock.
        {{"tel:206"}, "[DIALER] SetPhoneNumber UN: 206.", "/run-elsewhere"},
        // A start from the desktop's menu: no number, the console comes forward, no box.
        {{}, forward, "/run"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.logged);
        HalyxRun second(root, row.runtime);
        ASSERT_TRUE(second.Start(row.arguments));
        ASSERT_TRUE(second.WaitEnded()) << "the second start stayed";
        EXPECT_TRUE(second.EndedNormally());
        EXPECT_EQ(0, second.ExitCode()) << second.Err();
        EXPECT_TRUE(LogGains(row.logged));
        ASSERT_TRUE(first.Running());
    }
    ASSERT_TRUE(first.Terminate());
    EXPECT_EQ(0, first.ExitCode());
}

// A runtime folder whose socket path a socket's address cannot hold, or that the marker's
// one-line note cannot carry, still lets a second start hand its number over.
TEST_F(ConsoleProcess, ANumberIsHandedOverWhateverTheRuntimeFolderIsCalled) {
    struct Row {
        const char* name;
        std::string runtime;
        const char* number;
    };
    const Row rows[] = {
        {"a line break in its name", "/run\nsecond line", "211"},
        {"deeper than a socket's address holds", "/run-" + std::string(120, 'd'), "212"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each console meets an exchange of its own, which tells it its own phone is online.
        exchange.Stop();
        StartExchange();
        WriteProfile(exchange.Port());
        std::filesystem::create_directories(root + row.runtime);
        std::filesystem::permissions(root + row.runtime, std::filesystem::perms::owner_all);
        HalyxRun first(root, row.runtime);
        ASSERT_TRUE(first.Start({}));
        OwnPhoneOnline();
        HalyxRun second(root, row.runtime);
        ASSERT_TRUE(second.Start({std::string("tel:") + row.number}));
        ASSERT_TRUE(second.WaitEnded()) << "the second start stayed";
        EXPECT_EQ(0, second.ExitCode()) << second.Err();
        EXPECT_TRUE(LogGains(std::string("[DIALER] SetPhoneNumber UN: ") + row.number + "."))
            << Log();
        ASSERT_TRUE(first.Terminate());
    }
}

TEST_F(ConsoleProcess, OneProcessCannotKeepSecondStartsOut) {
    StartExchange();
    WriteProfile(exchange.Port());
    HalyxRun first(root);
    ASSERT_TRUE(first.Start({}));
    OwnPhoneOnline();
    std::string socketPath;
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] {
        for (const auto& entry : std::filesystem::directory_iterator(root + "/run")) {
            if (entry.path().extension() == ".socket") {
                socketPath = entry.path().string();
            }
        }
        return !socketPath.empty();
    }));

    // This process keeps every door it can get open and silent, and opens again each one the
    // console closes, while a second start hands its number over.
    std::vector<std::unique_ptr<QLocalSocket>> held(4);
    const auto holdAll = [&] {
        for (auto& socket : held) {
            if (!socket || socket->state() == QLocalSocket::UnconnectedState) {
                socket = std::make_unique<QLocalSocket>();
                socket->connectToServer(QString::fromStdString(socketPath));
            }
        }
    };
    holdAll();
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] {
        holdAll();
        return std::all_of(held.begin(), held.end(), [](const auto& socket) {
            return socket->state() == QLocalSocket::ConnectedState;
        });
    }));
    HalyxRun second(root);
    ASSERT_TRUE(second.Start({"207"}));
    ASSERT_TRUE(QtTestApp::ProcessUntil(
        [&] {
            holdAll();
            return !second.Running();
        },
        std::chrono::milliseconds(kEndBoundMs)))
        << "the second start stayed";
    EXPECT_EQ(0, second.ExitCode()) << second.Err();
    EXPECT_TRUE(LogGains("[DIALER] SetPhoneNumber UN: 207."));
    held.clear();
    ASSERT_TRUE(first.Terminate());
    EXPECT_EQ(0, first.ExitCode());
}

TEST_F(ConsoleProcess, ANumberOnTheFirstStartWaitsForThePhonePane) {
    StartExchange();
    WriteProfile(exchange.Port());
    HalyxRun halyx(root);
    ASSERT_TRUE(halyx.Start({"callto:201"}));
    OwnPhoneOnline();
    EXPECT_TRUE(LogGains("[DIALER] SetPhoneNumber UN: 201."));
    ASSERT_TRUE(halyx.Terminate());
    EXPECT_EQ(0, halyx.ExitCode());
}

// SIGTERM at the end of the session while history could not be saved (another process holds
// history.db): nobody is there to answer a box, so the console asks nothing, says on standard
// error what it drops and ends by itself with the code that says so.
TEST_F(ConsoleProcess, AnEndNobodyAttendsTellsWhatItDropsAndEndsWithItsCode) {
    StartExchange();
    WriteProfile(exchange.Port());
    HalyxRun halyx(root);
    ASSERT_TRUE(halyx.Start({}));
    const std::optional<RecordedDocument> records = Subscription(2);
    ASSERT_TRUE(records.has_value()) << "the call records were never subscribed to";
    SQLiteDatabase holder(DataFolder() + std::to_string(kOperator) + "/history.db");
    holder.Execute("BEGIN EXCLUSIVE;");
    SendOptions onItsLink;
    onItsLink.link = records->link;
    ASSERT_TRUE(exchange.Send(nlohmann::json::array({CallRecordNotice(records->id, 1)}), onItsLink))
        << exchange.LastError();
    ASSERT_TRUE(LogGains("[HISTORY] 1 calls and 0 messages could not be saved"));

    ASSERT_TRUE(halyx.Terminate()) << "the console waited for an answer nobody gives";
    EXPECT_TRUE(halyx.EndedNormally());
    EXPECT_EQ(7, halyx.ExitCode()) << halyx.Err();
    EXPECT_NE(halyx.Err().find("(calls: 1, messages: 0)"), std::string::npos) << halyx.Err();
    EXPECT_NE(Log().find("history rows that could not be saved are dropped at exit"),
              std::string::npos);
}

// SIGTERM while the start still waits for the OK of its notice that the profile's application.db
// could not be read: nobody is there to press it, so the notice goes, what it said goes to
// standard error, and the console ends by itself with its code instead of dying of the signal.
TEST_F(ConsoleProcess, AnEndNobodyAttendsDuringAStartUpNoticeEndsWithItsCode) {
    WriteProfile(closedPort.Port());
    FillWithRandomBytes(DataFolder() + "application.db", 8192, 11);
    HalyxRun halyx(root);
    ASSERT_TRUE(halyx.Start({}));
    ASSERT_TRUE(LogGains("[PROFILE] " + DataFolder() + "application.db could not be read"));

    ASSERT_TRUE(halyx.Terminate()) << "the console waited for an answer nobody gives";
    ASSERT_TRUE(halyx.EndedNormally()) << "it died of the signal";
    EXPECT_EQ(0, halyx.ExitCode()) << halyx.Err();
    EXPECT_NE(halyx.Err().find("application.db could not be read"), std::string::npos)
        << halyx.Err();
    EXPECT_NE(Log().find("[MAIN] Signal 15: the console ends"), std::string::npos);
}

// An end on a disk that refuses every write from some moment on: the settings and the layout
// are not saved, and the console says so on standard error and ends with the code for it.
TEST_F(ConsoleProcess, SettingsThatCouldNotBeSavedAtTheEndAreToldWithItsCode) {
    WriteProfile(closedPort.Port());
    HalyxRun halyx(root);
    const std::string failing = root + "/disk-fails";
    halyx.Environment("LD_PRELOAD", HALYX_DISK_FAULTS);
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    halyx.Environment("ASAN_OPTIONS", std::string(sanitizer != nullptr ? sanitizer : "") +
                                          ":verify_asan_link_order=0");
    halyx.Environment("HALYX_FAULT_DIR", DataFolder());
    halyx.Environment("HALYX_FAULT_EIO_WHEN", failing);
    ASSERT_TRUE(halyx.Start({}));
    // Up and running: its first attempt to connect comes once its window is up.
    ASSERT_TRUE(LogGains("[CM] Device disconnected"));
    std::ofstream(failing) << "from now on\n";

    ASSERT_TRUE(halyx.Terminate());
    EXPECT_TRUE(halyx.EndedNormally());
    EXPECT_EQ(7, halyx.ExitCode()) << halyx.Err();
    EXPECT_NE(halyx.Err().find("The settings or the layout of this run could not be saved"),
              std::string::npos)
        << halyx.Err();
}

// The same end on a disk that takes minutes to sync (a failing disk, a hung network home folder):
// the saves are cut at their bound, and the console still says what it drops and ends with its
// code, long before the session would kill it without a word. Where the log's writes hang too,
// standard error hears it all the same and the end does not wait for the log.
TEST_F(ConsoleProcess, AnEndNobodyAttendsOnADiskThatDoesNotSyncEndsWithinItsBound) {
    struct Row {
        const char* name;
        bool writesHang;
    };
    const Row rows[] = {{"the syncs hang", false}, {"the syncs and the log's writes hang", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        exchange.Stop();
        StartExchange();
        WriteProfile(exchange.Port());
        HalyxRun halyx(root);
        const std::string slow = root + "/slow-disk";
        const std::string held = root + "/sync-held";
        const std::string hung = root + "/writes-hang";
        // Each run's log of its own: the lines it waits for are this run's.
        for (const std::string& mark : {slow, held, hung, DataFolder() + "Logs/halyx.log"}) {
            std::filesystem::remove(mark);
        }
        halyx.Environment("LD_PRELOAD", HALYX_DISK_FAULTS);
        // A sanitizer build's program takes a library loaded before its runtime.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        halyx.Environment("ASAN_OPTIONS", std::string(sanitizer != nullptr ? sanitizer : "") +
                                              ":verify_asan_link_order=0");
        halyx.Environment("HALYX_FAULT_DIR", DataFolder());
        halyx.Environment("HALYX_FAULT_SYNC_MS", "600000");
        halyx.Environment("HALYX_FAULT_SLOW_WHEN", slow);
        halyx.Environment("HALYX_FAULT_SYNC_SEEN", held);
        halyx.Environment("HALYX_FAULT_HANG_WHEN", hung);
        ASSERT_TRUE(halyx.Start({}));
        const std::optional<RecordedDocument> records = Subscription(2);
        ASSERT_TRUE(records.has_value()) << "the call records were never subscribed to";
        std::ofstream(slow) << "from now on\n";
        SendOptions onItsLink;
        onItsLink.link = records->link;
        ASSERT_TRUE(
            exchange.Send(nlohmann::json::array({CallRecordNotice(records->id, 1)}), onItsLink))
            << exchange.LastError();
        ASSERT_TRUE(
            QtTestApp::ProcessUntil([&] { return std::filesystem::exists(held); }, kLogBound))
            << "the call's row never reached the disk";

        halyx.AskToEnd();
        if (row.writesHang) {
            // Once the exit's bound runs, the log's disk stops answering too.
            ASSERT_TRUE(LogGains("the exit ends within"));
            std::ofstream(hung) << "from now on\n";
        }
        ASSERT_TRUE(halyx.WaitEnded()) << "the console waited for a disk that does not answer";
        EXPECT_TRUE(halyx.EndedNormally());
        EXPECT_EQ(7, halyx.ExitCode()) << halyx.Err();
        EXPECT_NE(halyx.Err().find("(calls: 1, messages: 0)"), std::string::npos) << halyx.Err();
        if (!row.writesHang) {
            EXPECT_NE(Log().find("did not end within"), std::string::npos) << Log();
        }
        std::filesystem::remove(hung);
    }
}

}  // namespace
