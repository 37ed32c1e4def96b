// The call manager signed in to the test exchange on loopback: its file workers, voice mail,
// instant messages and the call events whose handling sends further requests on the link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CallManagerDoubles.h"
#include "CallsTestSupport.h"
#include "base/LogStream.h"
#include "base/WriteLog.h"
#include "callcontrol/CallControlCodes.h"
#include "calls/CCallManager.h"
#include "calls/CallTable.h"
#include "calls/FileViewServices.h"
#include "calls/VoiceMailFile.h"
#include "contacts/CContactStore.h"
#include "platform/FileOpener.h"
#include "platform/HeadlessLoop.h"
#include "platform/HeadlessSoundPlayer.h"
#include "platform/ManualClock.h"
#include "platform/MessageTarget.h"
#include "platform/SoundPlayer.h"
#include "profile/ProfileAccount.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "support/TestExchange.h"
#include "support/WaveBytes.h"
#include "tests/support/PumpUntil.h"

using calls_test::Json;
using calls_test::ReadFile;

namespace fs = std::filesystem;

namespace {

constexpr int kConsoleWaitMs = 15000;

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class FileViews : public FileViewServices {
public:
    void OnVMListArrived(std::vector<VoiceMailInfo> messages,
                         std::vector<std::unique_ptr<VoiceMailRow>> prepared) override {
        shown.push_back(std::move(prepared));
        lists.push_back(std::move(messages));
    }
    void SetActiveRow(int flag, int32_t id) override {
        rows.push_back(std::to_string(flag) + " " + std::to_string(id));
    }
    void OnVoiceMailNotPlayed(int32_t id, const std::string& reason) override {
        notPlayed.push_back(std::to_string(id) + " " + reason);
    }
    bool IsSpeedDialPaneOn() const override { return true; }
    void RebuildContactRows(int flag) override { rebuilt.push_back(flag); }

    std::vector<std::vector<VoiceMailInfo>> lists;
    // The rows the pane shows, made where each list arrived.
    std::vector<std::vector<std::unique_ptr<VoiceMailRow>>> shown;
    std::vector<std::string> rows;
    std::vector<std::string> notPlayed;
    std::vector<int> rebuilt;
};

// Keeps every message it is given, as the messenger does with those it stores.
class ImListener : public CallManagerListener {
public:
    void StoreIms(const std::vector<ImEvent>& ims,
                  const std::shared_ptr<ImTakeAnswer>& answer) override {
        std::vector<bool>& taken = answer->Taken();
        for (const ImEvent& im : ims) {
            arrived.push_back(im.From + ": " + im.MsgBody);
        }
        taken.assign(ims.size(), true);
    }
    void OnImResponse(const uint64_t* id, const IntPairEvent& result) override {
        responses.push_back(std::to_string(*id) + " " + std::to_string(result.first) + " " +
                            std::to_string(result.second));
    }
    void OnCallJoined(CallRecord& record) override { joined.push_back(record.callId); }

    std::vector<std::string> arrived;
    std::vector<std::string> responses;
    std::vector<uint64_t> joined;
};

std::string MakeFolder() {
    char pattern[] = "/tmp/halyx-cm-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? made : "/tmp/halyx-cm-unmade";
}

// One console: a signed-in profile of user 200 in a folder of its own, the GUI loop, the panes'
// doubles and the call manager pointed at the exchange. Members are built in this order and
// the manager, which joins its workers, goes first.
struct Console {
    explicit Console(uint16_t port, Clock& managerClock = Clock::Steady())
        : clock(managerClock), manager(clock) {
        profile = std::make_unique<WinProfile>(folder + "/data/", &log);
        profile->SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
        profile->GetAccounts();
        ProfileAccount account;
        account.user = "200";
        account.password = "secret";
        account.logged = 1;
        profile->CreateProfile(account);
        profile->GetAccounts();
        if (!profile->LoadProfile()) {
            return;
        }
        HudConfig& hud = Config().GetHudConfig();
        hud.serverAddress = "127.0.0.1";
        hud.serverPort = port;
        hud.username = "200";
        hud.password = "secret";
        hud.requestTimeout = 10;
        hud.secureConnection = 0;
        hud.queueSipPhone = "200";
        hud.ownDisplayName = "Operator";
        fs::create_directories(MediaFolder());
        ready = manager.Create(loop, shell, Config());
        manager.SetFileViews(&views);
        manager.SetMediaFolder(MediaFolder());
        manager.SetMainWindow(mainWindow.Handle());
        manager.SetSoundPlayer(&player);
        manager.AddListener(listener);
    }
    ~Console() { manager.DestroyAllCalls(); }

    WinConfig& Config() { return *profile->GetConfig(); }
    CContactStore& Contacts() { return *profile->GetContactStore(); }
    std::string MediaFolder() const { return folder + "/Media/"; }
    std::string Log() {
        log.Drain(std::chrono::seconds(30));
        return ReadFile(log.Path());
    }

    // Serves the loop until the condition holds; false when it did not within the time.
    bool Until(const std::function<bool()>& condition, int timeoutMs = kConsoleWaitMs) {
        return test_support::PumpUntil(loop, condition, timeoutMs);
    }
    // Serves the loop until no worker runs and nothing is left to deliver: a worker posts its
    // result before it counts as ended.
    bool Settle() {
        return Until([this] { return manager.WaitForCommands(0) && loop.RunUntilIdle() == 0; });
    }
    bool Connect() {
        manager.Connect();
        return Until(
                   [this] { return manager.Connection().State() == ConnectionState::Connected; }) &&
               Settle();
    }

    const std::string folder = MakeFolder();
    LogStream log{folder + "/halyx.log", false, false, 0, 0, 2048, true};
    HeadlessLoop loop;
    std::unique_ptr<WinProfile> profile;
    std::vector<std::pair<uint64_t, int64_t>> downloads;
    MessageTarget mainWindow{loop, [this](Message& message) -> int64_t {
                                 if (message.code == WM_MF_VOICEMAIL_DOWNLOADED) {
                                     downloads.emplace_back(message.wParam, message.lParam);
                                 }
                                 return 0;
                             }};
    RecordingShell shell;
    FileViews views;
    ImListener listener;
    HeadlessSoundPlayer player{loop};
    bool ready = false;
    Clock& clock;
    CCallManager manager;
};

class CallManagerLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestExchangeOptions options;
        options.scenario = Json(R"({"users": {"200": "secret"}})");
        ASSERT_TRUE(exchange.Start(options)) << exchange.LastError();
    }
    void TearDown() override {
        console.reset();
        std::error_code ignored;
        for (const std::string& folder : folders) {
            fs::remove_all(folder, ignored);
        }
    }
    // A new console, signed in unless told otherwise.
    Console& Open(bool connect = true) {
        console.reset();
        console = std::make_unique<Console>(exchange.Port());
        folders.push_back(console->folder);
        EXPECT_TRUE(console->ready);
        if (connect) {
            const int since = exchange.NextIndex();
            EXPECT_TRUE(console->Connect());
            // The media list goes out on the manager's own link; the workers' links come and go.
            const auto list =
                exchange.Documents({{"kind", "call"}, {"method", "getfileslist"}}, since);
            ownLink = list.empty() ? 0 : list.front().link;
        }
        return *console;
    }
    // Writes a notification on the manager's own link.
    bool Notify(const std::string& verb, const nlohmann::json& params) {
        SendOptions options;
        options.link = ownLink;
        return exchange.Notify("Services.CallProcessingService." + verb, params, options);
    }
    size_t Count(const nlohmann::json& match, int since = 0) {
        return exchange.Documents(match, since).size();
    }

    TestExchange exchange;
    // A clock for a manager whose waits only an event may end; it outlives the console.
    ManualClock standingClock;
    std::unique_ptr<Console> console;
    std::vector<std::string> folders;
    int ownLink = 0;
};

// After signing in the console asks for its media files and uploads the ring-back sound only
// when the exchange lacks it; names with a folder part are no file of the extension's folder.
TEST_F(CallManagerLinkTest, RingBackIsUploadedWhenMissingAndNotWhenPresent) {
    struct Row {
        const char* name;
        nlohmann::json stored;
        bool localFile;
        bool upload;
        int ringBack;
    } rows[] = {
        {"stored on the exchange", Json(R"(["holdmusic.wav", "Halyx_us_ring_back.wav"])"), true,
         false, 1},
        {"missing", Json(R"(["holdmusic.wav"])"), true, true, 1},
        {"only under another folder", Json(R"(["../Halyx_us_ring_back.wav"])"), true, true, 1},
        {"missing here too", Json("[]"), false, false, 0},
    };
    const std::string sound = WaveBytes(20) + std::string(2000, 'x');
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(exchange.Configure({{"files", {{"stored", row.stored}}}}));
        const int since = exchange.NextIndex();
        Console& c = Open(false);
        if (row.localFile) {
            WriteFile(c.MediaFolder() + "Halyx_us_ring_back.wav", sound);
        }
        ASSERT_TRUE(c.Connect());
        auto list = exchange.Documents({{"method", "getfileslist"}}, since);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].params[1], "200");
        const auto uploads = exchange.Documents({{"kind", "upload"}}, since);
        EXPECT_EQ(uploads.size(), row.upload ? 1u : 0u);
        if (row.upload && uploads.size() == 1) {
            EXPECT_EQ(uploads[0].record["name"], "Halyx_us_ring_back.wav");
            EXPECT_EQ(uploads[0].Data(), sound);
            // The upload ran on a second link, not on the manager's own.
            EXPECT_NE(uploads[0].link, list[0].link);
        }
        EXPECT_EQ(c.manager.RingBackOnExchange(), row.ringBack);
        if (!row.localFile) {
            EXPECT_NE(
                c.Log().find("[CM] File not found: " + c.MediaFolder() + "Halyx_us_ring_back.wav"),
                std::string::npos);
        }
    }
}

TEST_F(CallManagerLinkTest, FailedUploadLeavesTheCallsWithoutRingBack) {
    ASSERT_TRUE(exchange.Configure(Json(R"({"upload": {"start": "NO"}})")));
    Console& c = Open(false);
    WriteFile(c.MediaFolder() + "Halyx_us_ring_back.wav", WaveBytes(10));
    ASSERT_TRUE(c.Connect());
    EXPECT_EQ(c.manager.RingBackOnExchange(), 0);
    EXPECT_NE(c.Log().find("[CM] File transfer failed. "), std::string::npos);
}

// Each sign-in downloads the speed-dial file and the presence-status list on second links; the
// stores read and delete them.
TEST_F(CallManagerLinkTest, SpeedDialAndPresenceFilesArriveAfterSignIn) {
    ASSERT_TRUE(exchange.Configure(Json(R"({"files": {
        "speeddial": "1,300,Bob\n2,301,Ann\n",
        "presence": "[s1]\nsecion_id=3\nstatus=Available\naliases=Online\n[s2]\nstatus=Lunch\n"}})")));
    Console& c = Open();
    EXPECT_EQ(Count({{"kind", "call"}, {"method", "transferglobalsd"}}), 1u);
    EXPECT_EQ(Count({{"kind", "call"}, {"method", "xferprslist"}}), 1u);
    EXPECT_EQ(c.Contacts().LoadSpeedDial(), 2u);
    EXPECT_FALSE(fs::exists(c.Contacts().GetSpeedDialPath()));
    EXPECT_EQ(c.views.rebuilt, std::vector<int>{1});
    EXPECT_EQ(c.manager.SpeedDialBusy(), 0);
    const auto& statuses = c.Config().GetPresenceStatusList().statuses;
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0].status, "Available");
    EXPECT_EQ(statuses[1].status, "Lunch");
    EXPECT_FALSE(fs::exists(c.profile->GetPresenceFilePath()));
}

// A download that fails must not keep the next one from starting.
TEST_F(CallManagerLinkTest, FailedDownloadsAreFollowedByOnesThatSucceed) {
    struct Row {
        const char* name;
        const char* verb;
        const char* failure;
    } rows[] = {
        {"speed dial: no start signal", "transferglobalsd",
         R"({"method": "transferglobalsd", "action": "download", "file": "speeddial",
             "start": "NO", "times": 1})"},
        {"speed dial: link lost in the middle", "transferglobalsd",
         R"({"method": "transferglobalsd", "action": "download", "file": "speeddial",
             "close_after_bytes": 3, "times": 1})"},
        {"presence: no start signal", "xferprslist",
         R"({"method": "xferprslist", "action": "download", "file": "presence",
             "start": "NO", "times": 1})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        nlohmann::json scenario = Json(R"({"files": {"speeddial": "1,300,Bob\n",
                                                     "presence": "[s]\nstatus=Away\n"}})");
        scenario["rules"] = nlohmann::json::array({Json(row.failure)});
        ASSERT_TRUE(exchange.Configure(scenario));
        Console& c = Open();
        const bool speedDial = std::string(row.verb) != "xferprslist";
        if (speedDial) {
            EXPECT_EQ(c.Contacts().LoadSpeedDial(), 0u);
            EXPECT_EQ(c.manager.SpeedDialBusy(), 0);
            EXPECT_NE(c.Log().find("[CM] SD File download failed. "), std::string::npos);
            EXPECT_EQ(c.manager.DownloadSpeedDialFile(), 1);
            ASSERT_TRUE(c.Settle());
            EXPECT_EQ(c.Contacts().LoadSpeedDial(), 1u);
        } else {
            EXPECT_TRUE(c.Config().GetPresenceStatusList().statuses.empty());
            EXPECT_NE(c.Log().find("[CM] Presence File download failed. "), std::string::npos);
            EXPECT_EQ(c.manager.DownloadPresenceFile(), 1);
            ASSERT_TRUE(c.Settle());
            ASSERT_EQ(c.Config().GetPresenceStatusList().statuses.size(), 1u);
        }
    }
}

// The exchange announces a large presence-status list, sends ten bytes of it and stalls. The
// manager's clock stands still, so only the shut-down can end the download: it does at once,
// the workers end, and the list from before is untouched.
TEST_F(CallManagerLinkTest, AStalledDownloadNeverHoldsUpTheExit) {
    ASSERT_TRUE(exchange.Configure(Json(R"({
        "files": {"presence": {"text": "0123456789", "announce": 1000000}},
        "download": {"stall_after_bytes": 10}})")));
    console = std::make_unique<Console>(exchange.Port(), standingClock);
    folders.push_back(console->folder);
    Console& c = *console;
    ASSERT_TRUE(c.ready);
    const std::string previous = "[s1]\nstatus=Available\n";
    WriteFile(c.profile->GetPresenceFilePath(), previous);
    const int since = exchange.NextIndex();
    c.manager.Connect();
    const nlohmann::json stalled = {{"kind", "download"}, {"method", "xferprslist"}};
    ASSERT_TRUE(c.Until([&] { return !exchange.Documents(stalled, since).empty(); }));
    const RecordedDocument download = exchange.Documents(stalled, since).front();
    ASSERT_TRUE(exchange.WaitUnread(2, download.link));
    EXPECT_FALSE(c.manager.WaitForCommands(0));

    c.manager.BeginShutDown();
    EXPECT_TRUE(c.Until([&] { return c.manager.WaitForCommands(0); }))
        << "a worker still holds the exit";
    EXPECT_EQ(ReadFile(c.profile->GetPresenceFilePath()), previous);
    EXPECT_TRUE(exchange.WaitLink("closed", download.link).has_value());
}

// The speed-dial list is downloaded one at a time: asked for again while the sign-in's download
// runs (as the speed-dial pane's reload asks), or while the console is not connected, nothing goes
// to the exchange; once the running one has ended, the next one goes and arrives.
TEST_F(CallManagerLinkTest, SpeedDialIsDownloadedOneAtATimeAndOnlyWhileConnected) {
    nlohmann::json scenario = Json(R"({"files": {"speeddial": "1,300,Bob\n"}})");
    // The sign-in's download stalls after a few bytes; the manager's clock stands, so only the end
    // of its link ends it.
    scenario["rules"] = nlohmann::json::array({Json(R"({"method": "transferglobalsd",
        "action": "download", "file": "speeddial", "stall_after_bytes": 4, "times": 1})")});
    ASSERT_TRUE(exchange.Configure(scenario));
    console = std::make_unique<Console>(exchange.Port(), standingClock);
    folders.push_back(console->folder);
    Console& c = *console;
    ASSERT_TRUE(c.ready);
    c.manager.Connect();
    const nlohmann::json stalled = {{"kind", "download"}, {"method", "transferglobalsd"}};
    ASSERT_TRUE(c.Until([&] { return !exchange.Documents(stalled).empty(); }));
    ASSERT_TRUE(c.manager.SpeedDialBusy());
    const nlohmann::json sizeRequests = {{"kind", "call"}, {"method", "getglobalsd"}};

    EXPECT_EQ(c.manager.DownloadSpeedDialFile(), 1);
    ASSERT_TRUE(exchange.CloseLink(exchange.Documents(stalled).front().link));
    ASSERT_TRUE(c.Settle());
    EXPECT_EQ(Count(sizeRequests), 1u) << "a second download ran beside the first";
    EXPECT_FALSE(c.manager.SpeedDialBusy());

    EXPECT_EQ(c.manager.DownloadSpeedDialFile(), 1);
    ASSERT_TRUE(c.Settle());
    EXPECT_EQ(Count(sizeRequests), 2u);
    EXPECT_EQ(c.views.rebuilt, std::vector<int>{1});

    c.manager.Disconnect(true, false);
    ASSERT_TRUE(c.Until([&c] { return c.manager.Connection().IsDisconnected(); }));
    EXPECT_EQ(c.manager.DownloadSpeedDialFile(), 1);
    ASSERT_TRUE(c.Settle());
    EXPECT_EQ(Count(sizeRequests), 2u) << "a download went out while not connected";
    EXPECT_FALSE(c.manager.SpeedDialBusy());
}

TEST_F(CallManagerLinkTest, VoiceMailListOfTheMailSubscriptionReachesThePane) {
    Console& c = Open();
    // Registering the watch list subscribes the operator's voice mail.
    ASSERT_EQ(c.manager.RegisterWatchExtensions(), 1);
    const uint64_t mail = c.manager.VoiceMailSubscription();
    ASSERT_NE(mail, 0u);
    const auto list = Json(R"([{"MsgID": 7, "Type": 1, "State": 258, "StartTime": 1797101978,
                                 "Duration": 12, "Size": 4000,
                                 "Owner": "\"Ann &amp; Co\" 201@pbx"}])");
    ASSERT_TRUE(Notify("vmlistarrived", nlohmann::json::array({std::to_string(mail + 1), list})));
    ASSERT_TRUE(Notify("vmlistarrived", nlohmann::json::array({std::to_string(mail), list})));
    ASSERT_TRUE(c.Until([&] { return !c.views.lists.empty(); }));
    ASSERT_TRUE(c.Settle());
    ASSERT_EQ(c.views.lists.size(), 1u);
    ASSERT_EQ(c.views.lists[0].size(), 1u);
    EXPECT_EQ(c.views.lists[0][0].msgId, 7);
    EXPECT_EQ(c.views.lists[0][0].state, 2u);
    EXPECT_EQ(c.views.lists[0][0].size, 4000);
    ASSERT_EQ(c.views.shown.at(0).size(), 1u);
    const VoiceMessage& shown = c.views.shown[0][0]->message;
    EXPECT_EQ(shown.id, 7);
    EXPECT_EQ(shown.state, 2);
    EXPECT_EQ(shown.caller.name, "Ann & Co");
    EXPECT_EQ(shown.caller.userPart, "201");
}

// Asking to play a message that is not here downloads it in a raw phase on a second link and
// tells the main window; playing then takes a new request.
TEST_F(CallManagerLinkTest, VoiceMailIsDownloadedPlayedAndDeleted) {
    const std::string wave = WaveBytes(40);
    ASSERT_TRUE(exchange.Configure(
        {{"files", {{"voicemail", {{"$base64", TestExchange::Base64Encode(wave)}}}}}}));
    Console& c = Open();
    const int32_t id = 7;
    const int64_t time = 1797101978;
    std::string path;
    ASSERT_TRUE(
        BuildVoiceMailFilePath(c.profile->GetVoiceMailFolder(), id, time, kVoiceMailVoice, path));
    const int since = exchange.NextIndex();
    EXPECT_TRUE(c.manager.PlayVoiceMailFile(id, time, kVoiceMailVoice));
    ASSERT_TRUE(c.Until([&] { return !c.downloads.empty(); }));
    EXPECT_EQ(c.downloads[0], (std::pair<uint64_t, int64_t>{7, 0}));
    EXPECT_EQ(ReadFile(path), wave);
    EXPECT_FALSE(c.manager.PlayingVoiceMail());
    auto size = exchange.WaitDocument({{"method", "getvoicemailsize"}}, since);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->params[1], "200");
    EXPECT_EQ(size->params[2], 7);
    auto phase = exchange.WaitDocument({{"kind", "download"}}, since);
    ASSERT_TRUE(phase.has_value());
    EXPECT_EQ(phase->record["ready"], "READY");
    EXPECT_EQ(phase->record["complete"], true);

    // Now it plays, a second request for it stops it, and a played message ends by itself.
    EXPECT_TRUE(c.manager.PlayVoiceMailFile(id, time, kVoiceMailVoice));
    EXPECT_TRUE(c.manager.PlayingVoiceMail());
    EXPECT_EQ(c.manager.PlayingMessageId(), 7);
    EXPECT_TRUE(c.manager.PlayVoiceMailFile(id, time, kVoiceMailVoice));
    EXPECT_FALSE(c.manager.PlayingVoiceMail());
    EXPECT_TRUE(c.manager.PlayVoiceMailFile(id, time, kVoiceMailVoice));
    ASSERT_TRUE(c.Until([&] { return !c.manager.PlayingVoiceMail(); }));
    EXPECT_EQ(c.views.rows, (std::vector<std::string>{"1 7", "0 7", "1 7", "0 7"}));

    // Deleting a playing message stops it, removes the file and asks the exchange.
    EXPECT_TRUE(c.manager.PlayVoiceMailFile(id, time, kVoiceMailVoice));
    EXPECT_TRUE(c.manager.PlayingVoiceMail());
    const int before = exchange.NextIndex();
    EXPECT_EQ(c.manager.DeleteVoiceMailFile(id, time, kVoiceMailVoice), 1);
    EXPECT_FALSE(c.manager.PlayingVoiceMail());
    EXPECT_FALSE(fs::exists(path));
    auto deleted = exchange.WaitDocument({{"method", "deletevmlist"}}, before);
    ASSERT_TRUE(deleted.has_value());
    EXPECT_EQ(deleted->params[1], "200");
    EXPECT_EQ(deleted->params[2], "7");
}

TEST_F(CallManagerLinkTest, FailedVoiceMailDownloadIsReported) {
    ASSERT_TRUE(exchange.Configure(Json(R"({"files": {"voicemail": {"size": 3000}},
        "rules": [{"method": "transfervoicemail", "action": "download", "file": "voicemail",
                   "close_after_bytes": 1500}]})")));
    Console& c = Open();
    std::string path;
    ASSERT_TRUE(BuildVoiceMailFilePath(c.profile->GetVoiceMailFolder(), 8, 1797101978,
                                       kVoiceMailVoice, path));
    EXPECT_TRUE(c.manager.PlayVoiceMailFile(8, 1797101978, kVoiceMailVoice));
    ASSERT_TRUE(c.Until([&] { return !c.downloads.empty(); }));
    EXPECT_EQ(c.downloads[0], (std::pair<uint64_t, int64_t>{8, 1}));
    EXPECT_NE(c.Log().find("[CM] VoiceMail File download failed. "), std::string::npos);
    // The half that came is not kept as the message: the next request downloads it whole.
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(exchange.Configure(Json(R"({"rules": []})")));
    EXPECT_TRUE(c.manager.PlayVoiceMailFile(8, 1797101978, kVoiceMailVoice));
    ASSERT_TRUE(c.Until([&] { return c.downloads.size() == 2; }));
    EXPECT_EQ(c.downloads[1], (std::pair<uint64_t, int64_t>{8, 0}));
    EXPECT_EQ(fs::file_size(path), 3000u);
}

// A finished sound whose notice is still on its way must not stop the message played next.
TEST_F(CallManagerLinkTest, LateEndOfAStoppedSoundLeavesTheNextOnePlaying) {
    Console& c = Open(false);
    std::string first, second;
    ASSERT_TRUE(BuildVoiceMailFilePath(c.profile->GetVoiceMailFolder(), 1, 100, 1, first));
    ASSERT_TRUE(BuildVoiceMailFilePath(c.profile->GetVoiceMailFolder(), 2, 100, 1, second));
    WriteFile(first, WaveBytes(5000));
    WriteFile(second, WaveBytes(5000));
    ASSERT_TRUE(c.manager.PlayVoiceMailFile(1, 100, kVoiceMailVoice));
    ASSERT_TRUE(c.player.Finish(c.manager.MciDevice(), kSoundSuccessful));
    ASSERT_TRUE(c.manager.PlayVoiceMailFile(2, 100, kVoiceMailVoice));
    c.loop.RunUntilIdle();
    EXPECT_EQ(c.manager.PlayingMessageId(), 2);
    EXPECT_TRUE(c.manager.PlayingVoiceMail());
    c.manager.StopWave();
}

// A wave the player cannot play, and one whose device fails while it plays, are each logged and
// handed to the voice-mail pane with the reason; nothing stays marked as playing, so the next
// request plays again.
TEST_F(CallManagerLinkTest, AWaveThatCannotBePlayedIsReportedAndTheNextRequestTriesAgain) {
    Console& c = Open(false);
    std::string broken, voice;
    ASSERT_TRUE(BuildVoiceMailFilePath(c.profile->GetVoiceMailFolder(), 5, 100, 1, broken));
    ASSERT_TRUE(BuildVoiceMailFilePath(c.profile->GetVoiceMailFolder(), 6, 100, 1, voice));
    WriteFile(broken, "not a sound");
    WriteFile(voice, WaveBytes(5000));

    EXPECT_TRUE(c.manager.PlayVoiceMailFile(5, 100, kVoiceMailVoice));
    EXPECT_FALSE(c.manager.PlayingVoiceMail());
    ASSERT_EQ(c.views.notPlayed.size(), 1u);
    EXPECT_EQ(c.views.notPlayed[0], "5 " + c.player.LastError());
    EXPECT_NE(c.Log().find("[CM] Voice mail 5 was not played: " + c.player.LastError()),
              std::string::npos);
    EXPECT_TRUE(c.views.rows.empty()) << "no row was ever marked as playing";

    ASSERT_TRUE(c.manager.PlayVoiceMailFile(6, 100, kVoiceMailVoice));
    ASSERT_TRUE(c.player.Finish(c.manager.MciDevice(), kSoundFailure));
    ASSERT_TRUE(c.Until([&] { return c.views.notPlayed.size() == 2; }));
    EXPECT_FALSE(c.manager.PlayingVoiceMail());
    EXPECT_EQ(c.views.rows, (std::vector<std::string>{"1 6", "0 6"}));
    EXPECT_NE(c.Log().find("[CM] Voice mail 6 was not played: "), std::string::npos);
    // The next request plays it again instead of stopping a sound that no longer plays.
    EXPECT_TRUE(c.manager.PlayVoiceMailFile(6, 100, kVoiceMailVoice));
    EXPECT_TRUE(c.manager.PlayingVoiceMail());
    c.manager.StopWave();
}

// Stored messages: a fax goes to the desktop's opener as one argument, a voice message plays
// (another request switches to another message), one of neither kind is left alone.
TEST_F(CallManagerLinkTest, StoredMessagesAreOpenedPlayedOrLeftAlone) {
    Console& c = Open(false);
    const std::string opener = c.folder + "/opener";
    WriteFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" >> \"$(dirname \"$0\")/opened\"\n");
    fs::permissions(opener, fs::perms::owner_all);
    FileOpener desktop(opener);
    c.manager.SetFileOpener(&desktop);
    const std::string folder = c.profile->GetVoiceMailFolder();
    std::string fax, neither, voice3, voice4;
    ASSERT_TRUE(BuildVoiceMailFilePath(folder, 1, 100, kVoiceMailFax, fax));
    ASSERT_TRUE(BuildVoiceMailFilePath(folder, 2, 100, 0, neither));
    ASSERT_TRUE(BuildVoiceMailFilePath(folder, 3, 100, kVoiceMailVoice, voice3));
    ASSERT_TRUE(BuildVoiceMailFilePath(folder, 4, 100, kVoiceMailVoice, voice4));
    EXPECT_EQ(fax.substr(fax.size() - 4), ".tif");
    EXPECT_EQ(neither.back(), '.');
    for (const std::string& path : {fax, neither, voice3, voice4}) {
        WriteFile(path, WaveBytes(5000));
    }

    EXPECT_TRUE(c.manager.PlayVoiceMailFile(1, 100, kVoiceMailFax));
    ASSERT_TRUE(c.Until([&] { return ReadFile(c.folder + "/opened") == fax; }));
    EXPECT_TRUE(c.manager.PlayVoiceMailFile(2, 100, 0));
    EXPECT_FALSE(c.manager.PlayingVoiceMail());
    EXPECT_TRUE(c.manager.PlayVoiceMailFile(3, 100, kVoiceMailVoice));
    EXPECT_EQ(c.manager.PlayingMessageId(), 3);
    EXPECT_TRUE(c.manager.PlayVoiceMailFile(4, 100, kVoiceMailVoice));
    EXPECT_EQ(c.manager.PlayingMessageId(), 4);
    EXPECT_EQ(c.views.rows, (std::vector<std::string>{"1 3", "0 3", "1 4"}));
    c.manager.StopWave();
    ASSERT_TRUE(c.Settle());
    EXPECT_TRUE(c.downloads.empty());
    EXPECT_EQ(ReadFile(c.folder + "/opened"), fax);

    FileOpener missing(c.folder + "/no-such-opener");
    c.manager.SetFileOpener(&missing);
    EXPECT_TRUE(c.manager.PlayVoiceMailFile(1, 100, kVoiceMailFax));
    EXPECT_NE(c.Log().find("Failed to open file. " + fax + " . LastError: "), std::string::npos);
    c.manager.SetFileOpener(nullptr);
}

TEST_F(CallManagerLinkTest, InstantMessagesBothWaysWithDeliveryReportsAndRefusals) {
    Console& c = Open();
    const int since = exchange.NextIndex();
    const uint64_t sent = c.manager.SendIM("301", "hello", "text", "plain");
    ASSERT_NE(sent, 0u);
    auto sendim = exchange.WaitDocument({{"method", "sendim"}}, since);
    ASSERT_TRUE(sendim.has_value());
    EXPECT_EQ(sendim->params, nlohmann::json::array({Json(R"({"From": "200", "To": "tel:301",
                                            "DisplayName": "Operator", "MsgType": "text",
                                            "MsgSubType": "plain", "MsgBody": "hello"})"),
                                                     std::to_string(sent)}));
    const uint64_t refused = c.manager.SendIM("302", "are you there", "text", "plain");
    ASSERT_NE(refused, 0u);
    // Nothing to send is not sent.
    EXPECT_EQ(c.manager.SendIM("303", "", "text", "plain"), 0u);

    ASSERT_TRUE(Notify("responseim", nlohmann::json::array({std::to_string(sent), true})));
    ASSERT_TRUE(Notify("responseim", nlohmann::json::array({std::to_string(refused), false, 6})));
    ASSERT_TRUE(c.Until([&] { return c.listener.responses.size() == 2; }));
    EXPECT_EQ(c.listener.responses, (std::vector<std::string>{std::to_string(sent) + " 1 0",
                                                              std::to_string(refused) + " 0 6"}));

    // Arriving messages are taken and reach the panes; one whose sender cannot be shown is
    // refused by the link and reaches nobody.
    const int before = exchange.NextIndex();
    ASSERT_TRUE(
        Notify("imarrived", Json(R"([{"From": "301", "Contact": "sip:pbx.example", "To": "tel:200",
                  "MsgType": "text", "MsgSubType": "plain", "MsgBody": "spam"}, "8802"])")));
    ASSERT_TRUE(
        Notify("imarrived", Json(R"([{"From": "301", "Contact": "\"Ann\"<pbx:301>", "To": "tel:200",
                  "MsgType": "text", "MsgSubType": "plain", "MsgBody": "lunch?"}, "8801"])")));
    ASSERT_TRUE(c.Until([&] { return !c.listener.arrived.empty(); }));
    EXPECT_EQ(c.listener.arrived, std::vector<std::string>{"301: lunch?"});
    auto taken = exchange.WaitDocument({{"method", "responseim"}, {"id", "8801"}}, before);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->params, Json(R"(["8801", true])"));
    auto refusal = exchange.WaitDocument({{"method", "responseim"}, {"id", "8802"}}, before);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->params, Json(R"(["8802", false, 4])"));
}

// The calls list is sent from the network thread, which waits while the manager asks on the
// same link for the split; the split answer then makes the two legs.
TEST_F(CallManagerLinkTest, CallsListSplitsADirectCallOverTheLink) {
    ASSERT_TRUE(exchange.Configure(Json(R"({"rules": [
        {"method": "getcallslist", "action": "answer", "then": [
            {"method": "Services.CallProcessingService.callslistarrived", "params": ["$id", "",
                [{"CallID": "5", "Caller": "pbx:200", "Callee": "\"Bob\"<pbx:300>",
                  "CallGUID": "g-5", "StartTime": "0", "OnHold": 0},
                 {"CallID": "6", "Caller": "tel:301", "Callee": "pbx:200",
                  "CallGUID": "g-6", "StartTime": "0", "OnHold": 1}]]}]},
        {"method": "splitcall", "action": "answer", "then": [
            {"method": "Services.CallProcessingService.callissplit", "params": ["$id",
                {"CallID1": "21", "UserInfo1": "pbx:300", "CallID2": "22",
                 "UserInfo2": "pbx:200"}]}]}]})")));
    Console& c = Open();
    for (uint64_t id : {5u, 6u}) {
        CallLock record(c.manager.CreateCallRecord(id));
        record->viaExchange = 0;
        record->guiId = static_cast<int32_t>(id) - 4;
        record->holdState = id == 6 ? HoldState::AcceptOn : 0;
    }
    const int since = exchange.NextIndex();
    ASSERT_TRUE(c.manager.GetActiveCalls());
    ASSERT_TRUE(c.Until([&] { return !c.listener.joined.empty(); }));
    EXPECT_EQ(c.listener.joined, std::vector<uint64_t>{22});
    const auto splits = exchange.Documents({{"method", "splitcall"}}, since);
    ASSERT_EQ(splits.size(), 1u);
    EXPECT_EQ(splits[0].id, "5");
    CallLock local(c.manager.FindCallRecord(22));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->peerId, 21u);
    EXPECT_EQ(local->target, "300");
    EXPECT_EQ(local->displayName, "Bob");
    EXPECT_EQ(local->guiId, 1);
    CallLock held(c.manager.FindCallRecord(6));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->target, "301");
    EXPECT_EQ(held->splitRequested, 0);
}

// A parked call goes hold, park; a refused park brings the operator back with a new leg.
TEST_F(CallManagerLinkTest, RefusedParkReconnectsTheOperatorOverTheLink) {
    ASSERT_TRUE(exchange.Configure(Json(R"({"rules": [
        {"method": "parkcall", "action": "answer", "then": [
            {"method": "Services.CallProcessingService.callparked",
             "params": ["$id", "$p2", false]}]}]})")));
    Console& c = Open();
    {
        CallLock remote(c.manager.CreateCallRecord(12));
        remote->kind = LegKind::Remote;
        remote->state = LegState::Unjoined;
        remote->guiId = 2;
        remote->target = "300";
        remote->holdPhase = 2;
        remote->holdState = HoldState::RequestOn;
        remote->parkState = ParkState::RequestOn;
        remote->parkTarget = "700";
    }
    const int since = exchange.NextIndex();
    ASSERT_TRUE(Notify("callheld", Json(R"(["12", true, true])")));
    // The manager's handlers run on this thread: the loop is served while waiting.
    ASSERT_TRUE(c.Until([&] { return Count({{"method", "createcall"}}, since) == 1; }));
    const auto park = exchange.Documents({{"method", "parkcall"}}, since);
    ASSERT_EQ(park.size(), 1u);
    EXPECT_EQ(park[0].params, Json(R"(["12", "700"])"));
    const auto call = exchange.Documents({{"method", "createcall"}}, since);
    EXPECT_EQ(call[0].params[2], "pbx:200");
    EXPECT_EQ(c.shell.dialer.holdResults, std::vector<int>{1});
    CallLock remote(c.manager.FindCallRecord(12));
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->parkState, 0);
    EXPECT_EQ(remote->holdState, HoldState::AcceptOn);
    CallLock leg(c.manager.FindCallRecord(c.manager.ActiveCall()));
    ASSERT_TRUE(leg);
    EXPECT_EQ(leg->peerId, 12u);
    EXPECT_EQ(leg->guiId, 2);
}

}  // namespace
