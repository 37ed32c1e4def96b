// What the operator must not miss reaches the desktop's notification service where the console
// has no tray to show a balloon in, or while its window is hidden: a message, a missed call and
// new voice mail, each once, and a click on the notice brings the console forward.
#include <string>

#include "ProgramFixture.h"
#include "frame/CMainFrame.h"
#include "panes/CHalyxMessengerWnd.h"
#include "support/CallRecordNotice.h"
#include "support/qt/RecordingNotifier.h"
#include "support/qt/RecordingTray.h"
#include "support/qt/ShownAlerts.h"

namespace {

using nlohmann::json;

class DesktopNotice : public SignedInWithMailbox {
protected:
    void SetUp() override {
        SignedInWithMailbox::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        records = WaitSubscription(2);
        ASSERT_TRUE(records.has_value()) << "the call records were never subscribed to";
        desktop = dynamic_cast<RecordingNotifier*>(Frame().Notifier());
        ASSERT_NE(desktop, nullptr);
    }

    // On the link the subscription came on: the console's own.
    bool Notify(const std::optional<RecordedDocument>& on, const std::string& verb,
                const json& params) {
        SendOptions options;
        options.link = on->link;
        return exchange.Notify(kCallService + verb, params, options);
    }
    bool Message(const std::string& from, const std::string& body, const std::string& id) {
        return Notify(records, "imarrived", ArrivedIm(from, body, id));
    }
    // A call record of the operator's: kind 2 missed, 1 answered.
    bool CallRecord(int kind, const std::string& from, int n) {
        json notice = CallRecordNotice(records->id, n);
        notice["params"][1] = kind;
        notice["params"][2]["From"] = from;
        SendOptions options;
        options.link = records->link;
        return exchange.Send(json::array({notice}), options);
    }
    bool NewVoiceMessages(int count) {
        return Mailbox("mwilistarrived", json::array({{{"Type", 0},
                                                       {"NewMsg", count},
                                                       {"OldMsg", 1},
                                                       {"NewUrgentMsg", 0},
                                                       {"OldUrgentMsg", 0}}}));
    }
    bool NoticeCount(size_t count) {
        return ProcessUntil([&] { return desktop->notices.size() >= count; });
    }
    const RecordingNotifier::Notice& Newest() const { return desktop->notices.back(); }

    std::optional<RecordedDocument> records;
    RecordingNotifier* desktop = nullptr;
};

TEST_F(DesktopNotice, WithoutATrayAMessageAMissedCallAndNewVoiceMailReachTheDesktop) {
    ASSERT_FALSE(Frame().TrayIcon() != nullptr && Frame().TrayIcon()->IsInTray())
        << "the test's desktop has no tray";

    ASSERT_TRUE(Message("\"Ann Baker\" <sip:201@127.0.0.1>", "Are you there?", "7001"));
    ASSERT_TRUE(NoticeCount(1));
    EXPECT_EQ(Newest().kind, DesktopNotifier::Kind::Message);
    EXPECT_EQ(Newest().title.toStdString(), "New message from Ann Baker 201");
    EXPECT_EQ(Newest().text.toStdString(), "Are you there?");

    // An answered call is no notice; a missed one names its caller.
    ASSERT_TRUE(CallRecord(1, "\"Bob Carter\" 202@127.0.0.1", 1));
    ASSERT_TRUE(CallRecord(2, "\"Jon King\" 210@127.0.0.1", 2));
    ASSERT_TRUE(NoticeCount(2));
    EXPECT_EQ(Newest().kind, DesktopNotifier::Kind::MissedCall);
    EXPECT_EQ(Newest().title.toStdString(), "Missed call from Jon King 210");
    EXPECT_TRUE(Newest().text.isEmpty()) << "the title names the one caller already";

    // Waiting voice messages are news when there are more of them than before, not again when
    // the exchange repeats the count.
    ASSERT_TRUE(NewVoiceMessages(2));
    ASSERT_TRUE(NoticeCount(3));
    EXPECT_EQ(Newest().kind, DesktopNotifier::Kind::VoiceMail);
    EXPECT_EQ(Newest().title.toStdString(), "New voice mail");
    EXPECT_NE(Newest().text.indexOf("2"), -1) << Newest().text.toStdString();
    ASSERT_TRUE(NewVoiceMessages(2));
    ASSERT_TRUE(NewVoiceMessages(3));
    ASSERT_TRUE(NoticeCount(4));
    EXPECT_EQ(Newest().kind, DesktopNotifier::Kind::VoiceMail);
    EXPECT_NE(Newest().text.indexOf("3"), -1) << Newest().text.toStdString();
    EXPECT_EQ(desktop->notices.size(), 4u);

    // The operator opens the notice of a minimised console: it comes forward.
    Frame().showMinimized();
    ASSERT_TRUE(ProcessUntil([&] { return Frame().isMinimized(); }));
    desktop->Open(DesktopNotifier::Kind::Message);
    ASSERT_TRUE(ProcessUntil([&] { return !Frame().isMinimized(); }));
}

TEST_F(DesktopNotice, ABurstOfMessagesIsANoticePerPieceThatCountsThem) {
    json burst = json::array();
    for (int n = 1; n <= 5; ++n) {
        burst.push_back(
            {{"method", kCallService + "imarrived"},
             {"params", ArrivedIm("\"Ann Baker\" <sip:201@127.0.0.1>", "note " + std::to_string(n),
                                  std::to_string(7100 + n))}});
    }
    SendOptions options;
    options.link = records->link;
    ASSERT_TRUE(exchange.Send(burst, options));
    ASSERT_TRUE(NoticeCount(1));
    // However the burst was cut into pieces, the newest notice names the newest message, and the
    // notices count every message once: one notice per piece, which tells how many it holds.
    ASSERT_TRUE(ProcessUntil([&] { return Newest().text.endsWith("note 5"); }));
    size_t counted = 0;
    for (const RecordingNotifier::Notice& notice : desktop->notices) {
        EXPECT_EQ(notice.kind, DesktopNotifier::Kind::Message);
        const QString title = notice.title;
        if (title.startsWith("New message from ")) {
            counted += 1;
        } else {
            ASSERT_TRUE(title.endsWith(" new messages")) << title.toStdString();
            counted += title.section(' ', 0, 0).toULong();
        }
    }
    EXPECT_EQ(counted, 5u);
}

// With a tray and the window in sight the console keeps to its own balloons and alerts; once the
// window is minimised, the desktop hears again.
TEST_F(DesktopNotice, WithATrayOnlyAHiddenWindowSendsNotices) {
    RecordingTray tray;
    Frame().SetTrayHooks(&tray);
    const int since = exchange.NextIndex();
    ASSERT_TRUE(Message("\"Ann Baker\" <sip:201@127.0.0.1>", "In sight", "7201"));
    // Taken (and stored, and shown) before the console answers.
    ASSERT_TRUE(WaitDocument({{"method", "responseim"}, {"id", "7201"}}, since).has_value());
    ASSERT_TRUE(ProcessUntil([&] { return !ShownAlerts().empty(); }));
    EXPECT_EQ(ShownAlerts().back()->Record().body, "In sight");
    EXPECT_TRUE(desktop->notices.empty());

    Frame().showMinimized();
    ASSERT_TRUE(ProcessUntil([&] { return Frame().isMinimized(); }));
    ASSERT_TRUE(Message("\"Ann Baker\" <sip:201@127.0.0.1>", "Out of sight", "7202"));
    ASSERT_TRUE(NoticeCount(1));
    EXPECT_EQ(Newest().text.toStdString(), "Out of sight");
    Frame().SetTrayHooks(nullptr);
}

}  // namespace
