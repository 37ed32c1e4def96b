// Every picture button of the running console says what it does, as a tool tip and as its
// accessible name, in the console's language.
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QList>
#include <QTextDocumentFragment>
#include <map>
#include <ostream>
#include <string>

#include "ProgramFixture.h"
#include "controls/CHalyxButton.h"
#include "frame/CMainFrame.h"
#include "platform/StringTable.h"

namespace {

// Runs the whole program once for each language parameter; TearDown puts the string table back to
// English only after the base teardown has exited the program, so the next test starts with
// English strings whichever language this one chose.
class PictureButtons : public WholeProgram, public ::testing::WithParamInterface<Language> {
protected:
    void TearDown() override {
        WholeProgram::TearDown();
        strings::SetUiLanguage(strings::kEnglish);
    }
};

TEST_P(PictureButtons, EveryButtonNamesItsActionInTheConsolesLanguage) {
    const Language language = GetParam();
    // ConsoleSetup copies localeName into the setup only when it is not empty, so it must be set
    // before StartConsole builds that setup.
    localeName = language.locale;
    StartExchange();
    StartConsole();
    SignIn();

    // The buttons of the phone, messenger, contacts and history panes, by object name, and the
    // text each shows; the connection button names the link's state.
    const std::map<QString, StringId> expected = {
        {"dialerButton1042", StringId::kCall},
        {"dialerButton1043", StringId::kHangUp},
        {"dialerButton1053", StringId::kParkCall},
        {"dialerButton1054", StringId::kTransferCall},
        {"dialerButton1044", StringId::kTransferToVoiceMail},
        {"dialerButton1056", StringId::kDoNotDisturb},
        {"dialerButton1050", StringId::kDialPad},
        {"dialerButton1102", StringId::kConnected},
        {"messengerDialPad", StringId::kDialPad},
        {"messengerSend", StringId::kSendMessageTip},
        {"searchButton", StringId::kSearchTip},
        {"incomingButton", StringId::kIncomingCallsTip},
        {"outgoingButton", StringId::kOutgoingCallsTip},
        {"missedButton", StringId::kMissedCallsTip},
        {"allButton", StringId::kAllCallsTip},
    };
    // The connection button's text changes once the link is up. The check waits for it to read the
    // translated kConnected text before any button is checked; on timeout the text it showed is
    // printed.
    CHalyxButton* connection = Frame().findChild<CHalyxButton*>("dialerButton1102");
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(ProcessUntil([&] {
        return connection->Text() ==
               QString::fromStdString(strings::Load(StringId::kConnected, language.id));
    })) << connection->Text().toStdString();

    // Each picture button under the frame is checked, including those not in the table, and so is
    // each of its descendants; seen records which table entries were met.
    const QList<CHalyxButton*> buttons = Frame().findChildren<CHalyxButton*>();
    std::map<QString, bool> seen;
    for (CHalyxButton* button : buttons) {
        const QString name = button->objectName();
        SCOPED_TRACE(name.toStdString());
        // No picture button goes without its words.
        EXPECT_FALSE(button->Text().isEmpty());
        EXPECT_EQ(button->accessibleName(), button->Text());
        // A button that is not in the table is only checked for having words and for an accessible
        // name equal to them.
        const auto row = expected.find(name);
        if (row == expected.end()) {
            continue;
        }
        seen[name] = true;
        // For a language other than English, strings::Has must report its own entry for the id
        // before the loaded text is compared.
        if (language.id != strings::kEnglish) {
            EXPECT_TRUE(strings::Has(row->second, language.id)) << "not translated";
        }
        EXPECT_EQ(button->Text().toStdString(), strings::Load(row->second, language.id));
        // Resting on the button shows the words as a plain-text tip, on one line, with the key
        // that presses the button.
        const QString key = button->shortcut().toString(QKeySequence::NativeText);
        // TipMarkup is markup; its plain text must be the button's text alone, or "T (K)" when the
        // button has a key K in its native form.
        EXPECT_EQ(QTextDocumentFragment::fromHtml(button->TipMarkup()).toPlainText(),
                  key.isEmpty() ? button->Text() : button->Text() + " (" + key + ")");
        // Only a shown button is hovered. Entering at its point (2, 2) and firing the show timer
        // directly opens the tip without waiting; the tip window must show exactly the markup. The
        // leave ends the hover before the next button is entered.
        if (button->isVisible()) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)));
            QApplication::sendEvent(button, &enter);
            button->OnTimer(CHalyxButton::kTipShowTimer);
            ASSERT_NE(ShownTipWindow(), nullptr);
            EXPECT_EQ(ShownTipWindow()->text(), button->TipMarkup());
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(button, &leave);
        }
    }
    // A table entry that no button of the frame carries fails here, with its object name.
    for (const auto& [name, id] : expected) {
        EXPECT_TRUE(seen.count(name)) << name.toStdString() << " not found";
    }
}

// The name generator turns each parameter's name into the test's suffix, such as
// Languages/PictureButtons.EveryButtonNamesItsActionInTheConsolesLanguage/French.
INSTANTIATE_TEST_SUITE_P(Languages, PictureButtons,
                         ::testing::Values(Language{"English", "en_US.UTF-8", strings::kEnglish},
                                           Language{"French", "fr_FR.UTF-8", strings::kFrench},
                                           Language{"Spanish", "es_ES.UTF-8", strings::kSpanish}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
