// A voice message that cannot sound (the console runs without a sound device) says why, gives
// its cell back and can be played again; what it said goes with the list when the operator signs
// out.
#include <QAccessible>
#include <QAccessibleEvent>
#include <QTest>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "controls/AccessibleEvents.h"
#include "controls/CHalyxButton.h"
#include "controls/CLabel.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerControls.h"
#include "frame/CMainFrame.h"
#include "lists/CVoiceMailList.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "platform/StringTable.h"
#include "profile/WinProfile.h"
#include "support/qt/LooseLines.h"
#include "support/qt/MissingSoundOutput.h"
#include "support/qt/SpokenNotices.h"

// The test list names the kind of missing sound device (found by argument lookup, hence outside
// the unnamed namespace).
static const char* OutputName(MissingSoundOutput::Kind output) {
    return output == MissingSoundOutput::Kind::kNone ? "NoDevice" : "UnusableDevice";
}
static void PrintTo(MissingSoundOutput::Kind output, std::ostream* out) {
    *out << OutputName(output);
}

namespace {

// What the band under the voice-mail list tells the operator; empty while it says nothing.
QString Notice(const QWidget& pane) {
    const auto* notice = pane.findChild<const CLabel*>("voiceMailNotice");
    return notice != nullptr && notice->isVisible() ? notice->Text() : QString();
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The console without a sound device: none at all, or one the system reports but that cannot be
// had when the sound starts.
class VoiceMailSound : public WholeProgram,
                       public ::testing::WithParamInterface<MissingSoundOutput::Kind> {
protected:
    void SetUp() override { soundOutput = &output_; }

private:
    const MissingSoundOutput output_{GetParam()};
};

TEST_P(VoiceMailSound, APlayThatCannotSoundSaysWhyAndTheNextClickTriesAgain) {
    const SpokenNotices spoken;
    StartExchange();
    StartConsole();
    SignIn();
    CVoiceMailList& list = ListOneVoiceMessage();
    ASSERT_EQ(list.Rows().size(), 1u);
    StoreVoiceMessageFile(7, kVoiceMessageStart);

    const std::string said = "[CM] Voice mail 7 was not played: ";
    for (size_t click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        ClickPlay(list, 7);
        ASSERT_TRUE(ProcessUntil([&] { return Count(Log(), said) == click; })) << Log();
        EXPECT_NE(Log().find(said + "There is no audio output device"), std::string::npos) << Log();
        const QString notice = Notice(VoiceMail());
        EXPECT_TRUE(notice.startsWith("Voice mail not played: ")) << notice.toStdString();
        EXPECT_NE(notice.indexOf("no audio output device"), -1) << notice.toStdString();
        // Said where the operator may not look, a screen reader speaks it wherever the focus is.
        EXPECT_EQ(std::count(spoken.said.begin(), spoken.said.end(), notice),
                  static_cast<std::ptrdiff_t>(click));
        // The cell is up again: no download runs, nothing is marked as playing.
        EXPECT_FALSE(list.MailRows().Downloading());
        EXPECT_EQ(list.MailRows().Find(7)->playing, 0);
        EXPECT_FALSE(Frame().CallManager()->PlayingVoiceMail());
    }
}

// The operator signs out after a message could not play, and in again: the notice goes with the
// list it was about and does not come back with the list of the next sign-in.
class VoiceMailNotice : public WholeProgram {
protected:
    void SetUp() override { soundOutput = &output_; }
    // The exchange lists the mailbox (message 7, and those of ids) on the mail subscription of
    // the link signed in from since on.
    void ListMailbox(int since, const std::vector<int>& ids = {7}) {
        std::optional<RecordedDocument> mail;
        ASSERT_TRUE(ProcessUntil([&] {
            for (RecordedDocument& doc : exchange.Documents({{"method", "subscribe"}}, since)) {
                if (doc.params.size() > 1 && doc.params[1] == 10) {
                    mail = std::move(doc);
                    return true;
                }
            }
            return false;
        })) << "the mailbox was never subscribed to";
        SendVoiceMessages(*mail, ids);
        ASSERT_TRUE(ProcessUntil([&] { return VoiceMail().List()->Rows().size() == ids.size(); }));
    }
    // Message 7 is on disk; a click on its play cell plays it at once, and it cannot sound.
    void PlayMessageSeven() {
        StoreVoiceMessageFile(7, kVoiceMessageStart);
        ClickPlay(*VoiceMail().List(), 7);
        ASSERT_TRUE(ProcessUntil([&] { return !Notice(VoiceMail()).isEmpty(); }));
    }
    void ClickConnection() {
        auto* button =
            Dialer().findChild<CHalyxButton*>(QString("dialerButton%1").arg(DialerId::kConnection));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    int32_t Link() const { return Frame().CallManager()->Connection().State(); }

private:
    const MissingSoundOutput output_{MissingSoundOutput::Kind::kNone};
};

TEST_F(VoiceMailNotice, GoesWithTheListAtASignOutAndStaysAwayAfterTheNextSignIn) {
    StartExchange();
    StartConsole();
    const int signedIn = exchange.NextIndex();
    SignIn();
    ListMailbox(signedIn);
    PlayMessageSeven();
    CVoiceMailList& list = *VoiceMail().List();

    ClickConnection();
    ASSERT_TRUE(ProcessUntil([&] { return Link() == ConnectionState::Disconnected; }));
    EXPECT_TRUE(list.Rows().empty());
    EXPECT_EQ(Notice(VoiceMail()).toStdString(), "");

    const int since = exchange.NextIndex();
    ClickConnection();
    FinishSignIn(since);
    ListMailbox(since);
    EXPECT_EQ(Notice(VoiceMail()).toStdString(), "");
}

// The notice is about one message: it stays while that message is listed and goes with it when
// the message is deleted, while the mailbox still holds others.
TEST_F(VoiceMailNotice, GoesWhenTheMessageItWasAboutIsDeleted) {
    StartExchange();
    StartConsole();
    const int signedIn = exchange.NextIndex();
    SignIn();
    ListMailbox(signedIn, {7, 8});
    PlayMessageSeven();
    const QString said = Notice(VoiceMail());

    ListMailbox(signedIn, {8, 7});
    EXPECT_EQ(Notice(VoiceMail()), said) << "message 7 is still there";
    ListMailbox(signedIn, {8});
    EXPECT_EQ(Notice(VoiceMail()).toStdString(), "") << "message 7 is gone";
}

INSTANTIATE_TEST_SUITE_P(WithoutSound, VoiceMailSound,
                         ::testing::Values(MissingSoundOutput::Kind::kNone,
                                           MissingSoundOutput::Kind::kUnusable),
                         [](const ::testing::TestParamInfo<MissingSoundOutput::Kind>& info) {
                             return std::string(OutputName(info.param));
                         });

// Why a message did not play is news once: told as it comes, it stays drawn under the list but is
// no loose line of the pane, which a reader would say again with the pane's name each time the
// keyboard comes back to it.
class VoiceMailNoticeHeard : public WholeProgram, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        soundOutput = &output_;
        localeName = GetParam().locale;
    }

private:
    const MissingSoundOutput output_{MissingSoundOutput::Kind::kNone};
};

TEST_P(VoiceMailNoticeHeard, IsToldOnceAndNotReadAgainAsThePanesText) {
    const SpokenNotices spoken;
    StartExchange();
    StartConsole();
    SignIn();
    CVoiceMailList& list = ListOneVoiceMessage();
    StoreVoiceMessageFile(7, kVoiceMessageStart);
    ClickPlay(list, 7);
    ASSERT_TRUE(ProcessUntil([&] { return !Notice(VoiceMail()).isEmpty(); }));
    const QString notice = Notice(VoiceMail());
    EXPECT_TRUE(
        notice.startsWith(QString::fromStdString(strings::Load(StringId::kVoiceMailNotPlayed))))
        << notice.toStdString();
    EXPECT_EQ(std::count(spoken.said.begin(), spoken.said.end(), notice), 1);
    // The keyboard leaves the pane and comes back, as around a question box.
    Dialer().setFocus();
    list.setFocus();
    QCoreApplication::processEvents();
    const std::vector<QString> read = DialogReading(VoiceMail());
    EXPECT_EQ(std::count(read.begin(), read.end(), notice), 0)
        << "the pane's loose text says it again";
    EXPECT_EQ(Notice(VoiceMail()), notice) << "the notice no longer shows";
    const auto* label = VoiceMail().findChild<const CLabel*>("voiceMailNotice");
    ASSERT_NE(label, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<CLabel*>(label));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), notice) << "a reader can no longer review it";
}

INSTANTIATE_TEST_SUITE_P(Languages, VoiceMailNoticeHeard,
                         ::testing::Values(Language{"English", "en_US.UTF-8", 1033},
                                           Language{"French", "fr_FR.UTF-8", 1036}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
