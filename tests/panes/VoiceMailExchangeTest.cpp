/*
 * Drives the voice mail pane end to end against a local test exchange. The exchange serves one
 * user and one voice mail file, and the profile is pointed at it. A click on the message's row
 * must download the file and then play it. A MessageTarget plays the main frame's part: it routes
 * the list's play request to CCallManager and the download's end back to the pane. RecordingPlayer
 * keeps every path it is given, so the test can check two things: the played file is the one
 * BuildVoiceMailFilePath names, and it holds exactly the bytes the exchange served.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/LogStream.h"
#include "calls/CCallManager.h"
#include "calls/FileViewServices.h"
#include "calls/VoiceMailFile.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "platform/MessageTarget.h"
#include "platform/SoundPlayer.h"
#include "platform/qt/QtMessageLoop.h"
#include "profile/HudConfig.h"
#include "profile/ProfileAccount.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "router/MainFrameMessages.h"
#include "support/TestExchange.h"
#include "support/WaveBytes.h"
#include "support/qt/QtTestApp.h"

#include "calls/CallManagerDoubles.h"

namespace fs = std::filesystem;

namespace {

// A player that keeps what it was asked to play and never ends by itself.
class RecordingPlayer : public SoundPlayer {
public:
    // The count of paths played so far is used as the device number, so the first play gets 1 and
    // no play ever gets 0.
    uint32_t Play(const std::string& path, const TargetHandle&) override {
        played.push_back(path);
        return static_cast<uint32_t>(played.size());
    }
    bool Close(uint32_t) override { return true; }
    std::string LastError() const override { return {}; }
    std::vector<std::string> played;
};

std::string MakeFolder() {
    // mkdtemp fills in the X's in the buffer and returns it, or returns null on failure; in that
    // case the fixed name is used.
    char pattern[] = "/tmp/halyx-vm-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? made : "/tmp/halyx-vm-unmade";
}

TEST(VoiceMailAgainstExchange, PlayClickDownloadsThenPlays) {
    TestExchange exchange;
    const std::string wave = WaveBytes(40);
    TestExchangeOptions options;
    // One user, 200, with its password, and one file named voicemail whose content is the wave,
    // given to the exchange base64-encoded.
    options.scenario = {
        {"users", {{"200", "secret"}}},
        {"files", {{"voicemail", {{"$base64", TestExchange::Base64Encode(wave)}}}}}};
    ASSERT_TRUE(exchange.Start(options)) << exchange.LastError();

    const std::string folder = MakeFolder();
    {
        // Everything that uses the folder lives in this block, so all of it is destroyed before
        // the folder is removed at the end.
        LogStream log{folder + "/halyx.log", false, false, 0, 0, 2048, true};
        WinProfile profile(folder + "/data/", &log);
        profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
        profile.GetAccounts();
        ProfileAccount account;
        account.user = "200";
        account.password = "secret";
        account.logged = 1;
        profile.CreateProfile(account);
        profile.GetAccounts();
        ASSERT_TRUE(profile.LoadProfile());
        HudConfig& hud = profile.GetConfig()->GetHudConfig();
        // The profile's connection is pointed at the exchange just started, with the same
        // credentials the exchange was given.
        hud.serverAddress = "127.0.0.1";
        hud.serverPort = exchange.Port();
        hud.username = "200";
        hud.password = "secret";
        hud.requestTimeout = 10;
        hud.queueSipPhone = "200";

        QtMessageLoop loop;
        RecordingShell shell;
        RecordingPlayer player;
        CHalyxVoiceMailWnd pane(profile.GetVoiceMailFolder());
        CCallManager manager;
        // The main frame's part: the list's play request to the call manager, the worker's
        // end to the pane.
        MessageTarget mainWindow(loop, [&](Message& message) -> int64_t {
            if (message.code == WM_MF_PLAY_VOICEMAIL) {
                const VoiceMessage* voiceMail = message.payload.Get<VoiceMessage>();
                // A message without a VoiceMessage payload is answered 0; any other gets
                // PlayVoiceMailFile's result as 0 or 1.
                return voiceMail != nullptr &&
                       manager.PlayVoiceMailFile(static_cast<int32_t>(voiceMail->id),
                                                 voiceMail->startTime,
                                                 static_cast<uint32_t>(voiceMail->type));
            }
            if (message.code == WM_MF_VOICEMAIL_DOWNLOADED) {
                const std::string* failure = message.payload.Get<std::string>();
                // An lParam of 0 marks a successful download. The failure text comes from a string
                // payload when there is one, and is empty otherwise.
                return pane.OnVoiceMailDownloaded(static_cast<int64_t>(message.wParam),
                                                  message.lParam == 0,
                                                  failure != nullptr ? *failure : std::string());
            }
            return 0;
        });
        ASSERT_TRUE(manager.Create(loop, shell, *profile.GetConfig()));
        manager.SetFileViews(&pane);
        manager.SetSoundPlayer(&player);
        manager.SetMainWindow(mainWindow.Handle());
        manager.SetMediaFolder(folder + "/Media/");
        fs::create_directories(folder + "/Media/");
        ASSERT_TRUE(pane.Create(mainWindow.Handle()));
        pane.resize(320, 300);
        pane.show();

        manager.Connect();
        // Qt events are processed until the connection reports Connected, and the test fails if it
        // never does.
        ASSERT_TRUE(QtTestApp::ProcessUntil(
            [&] { return manager.Connection().State() == ConnectionState::Connected; }));

        VoiceMailInfo info;
        info.msgId = 7;
        info.type = 1;
        info.startTime = 1797101978;
        info.owner = "\"Ann\" 101@pbx";
        // The pane is handed a one-message list directly; message 7 is the row the click below
        // targets.
        pane.OnVMListArrived({info});
        ASSERT_EQ(1u, pane.List()->Rows().size());
        const Rect row = pane.List()->MailRows().Find(7)->rect;
        // The click lands 20 pixels in from the row's right edge, halfway down. Right after it,
        // message 7 must be the row being downloaded.
        QTest::mouseClick(pane.List(), Qt::LeftButton, {},
                          QPoint(row.right - 20, (row.top + row.bottom) / 2));
        EXPECT_EQ(7, pane.List()->MailRows().Downloading());

        // Downloaded on a second link, then played at once; the row shows it playing.
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return !player.played.empty(); }));
        // The file must land where BuildVoiceMailFilePath puts message 7 with this start time, and
        // must be the path the player received.
        std::string path;
        ASSERT_TRUE(BuildVoiceMailFilePath(profile.GetVoiceMailFolder(), 7, info.startTime,
                                           kVoiceMailVoice, path));
        EXPECT_EQ(path, player.played[0]);
        std::ifstream file(path, std::ios::binary);
        EXPECT_EQ(wave, std::string(std::istreambuf_iterator<char>(file), {}));
        // Once played, the row is no longer downloading and is marked as playing.
        EXPECT_FALSE(pane.List()->MailRows().Downloading());
        EXPECT_EQ(1, pane.List()->MailRows().Find(7)->playing);

        // The test disconnects and waits for the link to close before destroying calls, so nothing
        // is still running when the block's objects go.
        manager.Disconnect(true, true);
        QtTestApp::ProcessUntil([&] { return manager.Connection().IsDisconnected(); });
        manager.DestroyAllCalls();
    }
    // The error_code overload keeps removal from throwing if part of the folder cannot be deleted.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
