// In French and Spanish the running console's menus, tips and messages speak the operator's
// language wherever the string tables hold the text: the caption's and the tray's menu with the
// status submenu, the caption buttons' tips, the card menus, the voice-mail delete question with
// its buttons, and the phone pane's word for a link that ended.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "calls/ConnectionStatus.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "cards/CardMenus.h"
#include "controls/CLabel.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerCore.h"
#include "frame/CMainFrame.h"
#include "frame/CaptionButton.h"
#include "frame/FrameChrome.h"
#include "frame/FrameMenus.h"
#include "frame/SetupWindows.h"
#include "lists/CVoiceMailList.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "platform/StringTable.h"
#include "popups/HistoryInfoLines.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "setup/SetupDialogs.h"
#include "support/qt/MissingSoundOutput.h"
#include "watch/WatchedPhone.h"

namespace {

// What the message box the console opened showed, and its answer: No.
struct SeenBox {
    // The message box's window title, as the watch read it when the box became the active modal
    // widget.
    QString title;
    QString text;
    // The text of the box's Yes button, or an empty string when the box has no Yes button; the No
    // text below follows the same rule.
    QString yes;
    QString no;
};

// What a dialog the console opened shows: its title, and the texts of its labels and buttons in
// the order they were made.
struct SeenDialogTexts {
    QString title;
    // Only labels with text are kept, so a label that shows nothing leaves no empty entry to break
    // an exact comparison of lists.
    std::vector<QString> labels;
    // Every push button found under the dialog, with its text as shown, so an OK-only dialog
    // yields exactly one entry.
    std::vector<QString> buttons;
    bool titleFits = false;  // the dialog is at least as wide as its title in a bold caption
};

// Reads a dialog the setup hook was handed and fills a SeenDialogTexts; titleFits is judged on the
// dialog's minimum width, not its current width, so a dialog that is only wide by chance does not
// count as fitting.
SeenDialogTexts DialogTextsOf(const QDialog& dialog) {
    // The title is measured in the dialog's own font made bold, so a title wider than the minimum
    // width in that font sets titleFits to false.
    QFont caption = dialog.font();
    caption.setBold(true);
    SeenDialogTexts seen{
        dialog.windowTitle(),
        {},
        {},
        dialog.minimumWidth() >= QFontMetrics(caption).horizontalAdvance(dialog.windowTitle())};
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            seen.labels.push_back(label->text());
        }
    }
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
        seen.buttons.push_back(button->text());
    }
    return seen;
}

// Joins texts for a failure message, each in double quotes and followed by a space: {"A", "B"}
// gives "A" "B" with a trailing space, and an empty vector gives an empty string.
std::string QuotedTexts(const std::vector<QString>& texts) {
    std::string joined;
    for (const QString& text : texts) {
        joined += "\"" + text.toStdString() + "\" ";
    }
    return joined;
}

// Each test runs once per Language parameter; its locale is set before the console starts and its
// string-table id picks the expected texts.
class ConsoleLanguage : public WholeProgram, public ::testing::WithParamInterface<Language> {
protected:
    // The UI language is set back to English only after the whole program is torn down, so tests
    // that run after this one load English texts.
    void TearDown() override {
        WholeProgram::TearDown();
        strings::SetUiLanguage(strings::kEnglish);
    }

    // The expected text of an id in the parameter's language, loaded from the string tables and
    // turned into a QString from UTF-8.
    QString Text(StringId id) const {
        return QString::fromStdString(strings::Load(id, GetParam().id));
    }

    // The texts of those ids, each of which the language must have itself.
    std::set<QString> Translated(const std::vector<StringId>& ids) const {
        // A set, so ids that share one text collapse into a single allowed entry.
        std::set<QString> texts;
        for (StringId id : ids) {
            // EXPECT rather than ASSERT: every untranslated id is reported in one run, and
            // whatever Load returns for it still goes into the set.
            EXPECT_TRUE(strings::Has(id, GetParam().id))
                << static_cast<uint32_t>(id) << " is not translated";
            texts.insert(Text(id));
        }
        return texts;
    }

    // Every text of the menu and its submenus is one of the expected ones; the statuses the
    // exchange names and the colour swatches are not the console's words.
    static void ExpectTexts(const std::vector<MenuItemModel>& items,
                            const std::set<QString>& expected, const std::string& menu) {
        // Walks the tree depth first; the recursion below runs for every item, so a skipped status
        // or swatch entry still has its submenu checked.
        for (const MenuItemModel& item : items) {
            const bool status = item.id >= kCmdStatusFirst && item.id <= kCmdStatusLast;
            const bool swatch = item.id >= kCmdColourFirst && item.id <= kCmdColourLast;
            if (!item.IsSeparator() && !status && !swatch) {
                // Each item's text must be one of the expected texts; which id it came from is not
                // matched, so two entries swapped between ids would still pass.
                EXPECT_EQ(expected.count(item.text), 1u)
                    << menu << ": \"" << item.text.toStdString() << "\" is not translated";
            }
            ExpectTexts(item.submenu, expected, menu);
        }
    }

    // The status submenu's last entry, which opens the status-text dialog.
    static QString StatusTextEntry(const std::vector<MenuItemModel>& items) {
        // Only the top level is searched; the first status entry with a non-empty submenu wins,
        // and an empty QString comes back when there is none, which then fails the comparison.
        for (const MenuItemModel& item : items) {
            if (item.id == kCmdStatusMenu && !item.submenu.empty()) {
                return item.submenu.back().text;
            }
        }
        return {};
    }

    CHalyxCard* Card(const std::string& extension) const {
        // Null when the extension is not a watched phone; otherwise the card the watch view's list
        // holds for that phone, which may itself be null.
        WatchedPhone* phone = Phone(extension);
        return phone != nullptr ? WatchView().List().FindCard(*phone) : nullptr;
    }

    // The first message box the console opens from now on, answered with No.
    void AnswerTheNextBoxWithNo(std::optional<SeenBox>& seen) {
        // The box is modal and blocks the caller in its own event loop, so it is found by polling
        // every 10 ms from a timer that runs inside that loop; the timer is parented to the frame,
        // which owns it.
        auto* watch = new QTimer(&Frame());
        watch->setInterval(10);
        QObject::connect(watch, &QTimer::timeout, watch, [watch, &seen] {
            // Any modal widget that is not a QMessageBox, or no modal widget at all, leaves the
            // timer polling.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            // The texts are read before the box is answered, because answering closes it.
            seen = SeenBox{
                box->windowTitle(), box->text(),
                box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->text() : QString(),
                box->button(QMessageBox::No) ? box->button(QMessageBox::No)->text() : QString()};
            // Stopped so only one box is answered; deleteLater rather than delete, since this
            // lambda is running on the timer itself.
            watch->deleteLater();
            watch->stop();
            if (QAbstractButton* no = box->button(QMessageBox::No)) {
                no->click();
            } else {
                // A box without a No button is rejected instead, so the caller never stays
                // blocked.
                box->reject();
            }
        });
        watch->start();
    }
};

TEST_P(ConsoleLanguage, MenusTipsAndMessagesFollowTheOperatorsLanguage) {
    localeName = GetParam().locale;
    StartExchange();
    StartConsole();
    SignIn();
    // The operator's statuses are given before the exchange reports presence, so the status
    // submenu has entries when it appears.
    app->GetProfile()->GetConfig()->GetPresenceStatusList().statuses = {{"Online", "", 0},
                                                                        {"Away", "", 1}};
    const std::optional<RecordedDocument> presence = WaitSubscription(9, std::to_string(kOperator));
    ASSERT_TRUE(presence.has_value());
    SendOptions onItsLink;
    onItsLink.link = presence->link;
    // The presence notice goes on the subscription's own link, carrying the status document and
    // then the subscription id.
    ASSERT_TRUE(exchange.Notify(
        "Services.CallProcessingService.prslistarrived",
        nlohmann::json::array({nlohmann::json{{"Status", "Online"}, {"DND", 0}}, presence->id}),
        onItsLink));
    // The caption menu is polled until its status submenu appears, since the notice is taken
    // asynchronously.
    ASSERT_TRUE(ProcessUntil([&] {
        for (const MenuItemModel& item : Frame().FrameMenu(false)) {
            if (item.id == kCmdStatusMenu) {
                return true;
            }
        }
        return false;
    })) << "the status submenu never came";

    {
        SCOPED_TRACE("the caption's and the tray's menu");
        const std::set<QString> frameTexts = Translated({StringId::kShowMenu,
                                                         StringId::kHideMenu,
                                                         StringId::kStatusMenu,
                                                         StringId::kClearHistory,
                                                         StringId::kIncomingCallsMenu,
                                                         StringId::kOutgoingCallsMenu,
                                                         StringId::kMissedCallsMenu,
                                                         StringId::kAllCallsMenu,
                                                         StringId::kSettings,
                                                         StringId::kCheckForUpdates,
                                                         StringId::kAbout,
                                                         StringId::kExit,
                                                         StringId::kPanes,
                                                         StringId::kSpeedDialHover,
                                                         StringId::kContactsHover,
                                                         StringId::kLdapHover,
                                                         StringId::kHistoryHover,
                                                         StringId::kVoicemailHover,
                                                         StringId::kSendImHover,
                                                         StringId::kPhoneControlHover,
                                                         StringId::kKeyList});
        // The update-status entry is checked by its place, the status submenu's last entry, rather
        // than through the set.
        Translated({StringId::kUpdateStatus});
        for (const bool tray : {false, true}) {
            SCOPED_TRACE(tray ? "tray" : "caption");
            ExpectTexts(Frame().FrameMenu(tray), frameTexts, tray ? "tray" : "caption");
            // The same menu is built for the caption and for the tray, with the flag choosing
            // which, and each must end its status submenu with the update-status text.
            EXPECT_EQ(StatusTextEntry(Frame().FrameMenu(tray)), Text(StringId::kUpdateStatus));
        }
    }
    {
        SCOPED_TRACE("the caption buttons' tips");
        const FrameChrome& chrome = Frame().Chrome();
        EXPECT_EQ(chrome.Button(CaptionButton::kClose).ToolTip(false), Text(StringId::kClose));
        EXPECT_EQ(chrome.Button(CaptionButton::kMaximize).ToolTip(false),
                  Text(StringId::kMaximize));
        // With true the maximize button's tip is the restore-down text.
        EXPECT_EQ(chrome.Button(CaptionButton::kMaximize).ToolTip(true),
                  Text(StringId::kRestoreDown));
        EXPECT_EQ(chrome.Button(CaptionButton::kMinimize).ToolTip(false),
                  Text(StringId::kMinimize));
        EXPECT_EQ(chrome.Button(CaptionButton::kHideInTray).ToolTip(false),
                  Text(StringId::kHideInTray));
        Translated({StringId::kClose, StringId::kMaximize, StringId::kRestoreDown,
                    StringId::kMinimize, StringId::kHideInTray});
    }
    {
        SCOPED_TRACE("the card menus");
        const std::set<QString> cardTexts = Translated(
            {StringId::kPictureMenu, StringId::kUpdatePictureMenu, StringId::kRemovePictureMenu,
             StringId::kDesignMenu, StringId::kFrameStyleMenu, StringId::kStyle1Menu,
             StringId::kStyle2Menu, StringId::kRenameCardMenu, StringId::kChangeExistingMenu,
             StringId::kRestoreDefaultMenu, StringId::kRemoveCardMenu, StringId::kListenInMenu,
             StringId::kWhisperMenu, StringId::kBargeInMenu, StringId::kSendMessageMenu});
        // A watched user's card: its menu at a point just inside its top-left corner must use only
        // the card texts.
        CHalyxCard* user = Card("201");
        ASSERT_NE(user, nullptr);
        ExpectTexts(user->MenuAt(QPoint(2, 2)), cardTexts, "user card");
        CHalyxCard* own = Card(std::to_string(kOperator));
        ASSERT_NE(own, nullptr);
        // On the own card the presence area's centre opens the status menu, whose last entry must
        // be the update-status text.
        const std::vector<MenuItemModel> status = own->MenuAt(own->Layout().presenceArea.center());
        ASSERT_FALSE(status.empty());
        EXPECT_EQ(status.back().text, Text(StringId::kUpdateStatus))
            << "the own card's status menu";
    }
    {
        SCOPED_TRACE("the voice-mail delete question");
        CVoiceMailList& list = ListOneVoiceMessage();
        ASSERT_EQ(list.Rows().size(), 1u);
        const Rect row = list.MailRows().Find(7)->rect;
        // A click 5 pixels in from the row's right edge, at its vertical middle, only starts the
        // confirm timer; the question comes when that timer fires.
        QTest::mouseClick(&list, Qt::LeftButton, {},
                          QPoint(row.right - 5, (row.top + row.bottom) / 2));
        ASSERT_TRUE(list.Timers().IsRunning(CVoiceMailList::kTimerConfirm));
        std::optional<SeenBox> seen;
        // Armed before the timer fires by hand, because the firing opens the modal box and does
        // not return until the box is answered.
        AnswerTheNextBoxWithNo(seen);
        list.OnTimer(CVoiceMailList::kTimerConfirm);
        ASSERT_TRUE(seen.has_value()) << "no question was asked";
        // Only the question's first line is compared; section gives the text up to the first
        // newline, or the whole text if there is none, and the rest must name the caller, Ann 201.
        const QString firstLine =
            Text(StringId::kDeleteVoiceMailQuestion).section(QChar('\n'), 0, 0);
        EXPECT_TRUE(seen->text.startsWith(firstLine)) << seen->text.toStdString();
        EXPECT_NE(seen->text.indexOf(QStringLiteral("Ann 201")), -1) << seen->text.toStdString();
        EXPECT_EQ(seen->yes, Text(StringId::kYes));
        EXPECT_EQ(seen->no, Text(StringId::kNo));
        Translated({StringId::kYes, StringId::kNo, StringId::kDeleteVoiceMailQuestion});
        EXPECT_EQ(list.Rows().size(), 1u) << "No keeps the message";
    }
    {
        SCOPED_TRACE("the phone pane when the link ends");
        // Once the link is closed the active phone slot's status text must become the translated
        // word for disconnected.
        ASSERT_TRUE(CloseConsoleLink());
        const DialerCore& core = Dialer().Core();
        ASSERT_TRUE(ProcessUntil([&] {
            return core.Slot(core.GetActiveGuiID()).statusText ==
                   strings::Load(StringId::kDisconnected, GetParam().id);
        })) << core.Slot(core.GetActiveGuiID()).statusText;
        Translated({StringId::kDisconnected});
    }
    {
        SCOPED_TRACE("the phone pane when the operator disconnects");
        const std::string disconnected = strings::Load(StringId::kDisconnected, GetParam().id);
        // Connected again now, not after the half minute the console waits by itself.
        Frame().StopFrameTimer(CMainFrame::kTimerConnect);
        Frame().OnTimer(CMainFrame::kTimerConnect);
        ASSERT_TRUE(ProcessUntil([&] {
            return Frame().CallManager()->Connection().State() == ConnectionState::Connected;
        })) << "the console never connected again";
        // A disconnect the operator asks for must bring the same translated word to the status
        // line and to the log, and never the English word.
        Frame().CallManager()->DisconnectByUser();
        // Without a tray the notice shows on the phone pane's status line.
        const DialerCore& core = Dialer().Core();
        ASSERT_TRUE(ProcessUntil([&] {
            return Frame().CallManager()->Connection().State() == ConnectionState::Disconnected &&
                   core.Slot(core.GetActiveGuiID()).statusText == disconnected &&
                   Log().find("Halyx: " + disconnected) != std::string::npos;
        })) << core.Slot(core.GetActiveGuiID()).statusText;
        EXPECT_EQ(Log().find("Halyx: Disconnected"), std::string::npos);
    }
}

TEST_P(ConsoleLanguage, DialogsNoticesAndPopUpsFollowTheOperatorsLanguage) {
    localeName = GetParam().locale;
    // Static so the output outlives the program that keeps this pointer until it is torn down; it
    // is the kind that plays no sound at all.
    static const MissingSoundOutput kNoSound(MissingSoundOutput::Kind::kNone);
    soundOutput = &kNoSound;
    StartExchange();
    StartConsole();
    SignIn();

    // Each dialog is shown to the hook, which reads it and cancels it.
    std::optional<SeenDialogTexts> seen;
    // The hook cancels every dialog, so each Ask call below returns false and changes nothing.
    const SetupDialogs::HookGuard hook(SetupDialogsOf(), [&seen](QDialog& dialog) {
        seen = DialogTextsOf(dialog);
        return static_cast<int>(QDialog::Rejected);
    });
    const auto contains = [](const std::vector<QString>& texts, const QString& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    {
        SCOPED_TRACE("the about box");
        Frame().OnAbout();
        ASSERT_TRUE(seen.has_value()) << "no about box";
        EXPECT_EQ(seen->title, Text(StringId::kAboutTitle));
        EXPECT_TRUE(seen->titleFits) << "the desktop cuts the title";
        // The version line is filled as the console fills it, the module's version first and then
        // 64.
        const QString version = Text(StringId::kAboutVersion)
                                    .arg(QString::fromStdString(app->GetModuleVersion()))
                                    .arg(64);
        for (const QString& text :
             {version, Text(StringId::kAboutProduct), Text(StringId::kAboutRights)}) {
            EXPECT_TRUE(contains(seen->labels, text))
                << text.toStdString() << " not in " << QuotedTexts(seen->labels);
        }
        // The about box must have exactly one button, OK in the test's language.
        EXPECT_EQ(seen->buttons, std::vector<QString>{Text(StringId::kOk)});
        Translated({StringId::kAboutTitle, StringId::kAboutVersion, StringId::kAboutProduct,
                    StringId::kAboutRights, StringId::kOk});
    }
    {
        SCOPED_TRACE("the status-text dialog");
        seen.reset();
        std::string note = "Back at two";
        EXPECT_FALSE(Frame().Setup()->AskStatusText("Online", note));
        ASSERT_TRUE(seen.has_value()) << "no status-text dialog";
        // The status-text title carries the status's name in its placeholder.
        EXPECT_EQ(seen->title, Text(StringId::kStatusTitle).arg(QStringLiteral("Online")));
        EXPECT_TRUE(seen->titleFits) << "the desktop cuts the title";
        // Exactly two labels, the old text before the new, in the language's words.
        EXPECT_EQ(seen->labels,
                  (std::vector<QString>{Text(StringId::kStatusOld), Text(StringId::kStatusNew)}));
        EXPECT_EQ(seen->buttons,
                  (std::vector<QString>{Text(StringId::kOk), Text(StringId::kCancel)}));
        Translated({StringId::kStatusTitle, StringId::kStatusOld, StringId::kStatusNew,
                    StringId::kCancel});
    }
    {
        SCOPED_TRACE("the card's rename dialog");
        seen.reset();
        std::string name = "Ann";
        EXPECT_FALSE(Frame().Setup()->AskCardName("201", name));
        ASSERT_TRUE(seen.has_value()) << "no rename dialog";
        EXPECT_EQ(seen->title, Text(StringId::kRenameTitle));
        EXPECT_TRUE(seen->titleFits) << "the desktop cuts the title";
        EXPECT_EQ(seen->labels, (std::vector<QString>{Text(StringId::kRenameExtension),
                                                      Text(StringId::kRenameName)}));
        EXPECT_EQ(seen->buttons,
                  (std::vector<QString>{Text(StringId::kOk), Text(StringId::kCancel)}));
        Translated({StringId::kRenameTitle, StringId::kRenameExtension, StringId::kRenameName});
    }
    {
        SCOPED_TRACE("why a voice message did not play");
        CVoiceMailList& list = ListOneVoiceMessage();
        ASSERT_EQ(list.Rows().size(), 1u);
        // The message's file is stored first so playing gets as far as the sound output, which
        // this test leaves without one; the notice is then the not-played text followed by the
        // no-output reason.
        StoreVoiceMessageFile(7, kVoiceMessageStart);
        ClickPlay(list, 7);
        // The notice is looked up by its object name under the voice-mail pane.
        const auto* notice = VoiceMail().findChild<const CLabel*>("voiceMailNotice");
        ASSERT_NE(notice, nullptr);
        ASSERT_TRUE(ProcessUntil([&] { return notice->isVisible(); })) << "nothing was said";
        EXPECT_EQ(notice->Text(), Text(StringId::kVoiceMailNotPlayed) + Text(StringId::kNoOutput));
        Translated({StringId::kVoiceMailNotPlayed, StringId::kNoOutput});
    }
    {
        SCOPED_TRACE("the voice-mail pop-up");
        VoiceMessage message;
        // The pop-up's lines come from the listed message with id 7: type first, then state.
        ASSERT_TRUE(VoiceMail().List()->FindRow(7, message));
        const std::vector<HistoryInfoLine> lines = VoiceMailInfoLines(message);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(QString::fromStdString(lines[0].value), Text(StringId::kVoice)) << "the type";
        EXPECT_EQ(QString::fromStdString(lines[1].value), Text(StringId::kNew)) << "the state";
        // The message came on 12 December 2026, wherever the test runs.
        QString date;
        for (const HistoryInfoLine& line : lines) {
            // The date is found by its label, the fifth of the voice-mail labels; if none matches
            // the date stays empty and the check below fails.
            if (line.label == VoiceMailLabels()[4]) {
                date = QString::fromStdString(line.value);
            }
        }
        EXPECT_NE(date.indexOf("-" + Text(StringId::kDecember) + "-2026"), -1)
            << date.toStdString();
        Translated({StringId::kVoice, StringId::kNew, StringId::kDecember});
    }
}

// The parameter's name becomes each test's suffix, French or Spanish.
INSTANTIATE_TEST_SUITE_P(Languages, ConsoleLanguage,
                         ::testing::Values(Language{"French", "fr_FR.UTF-8", strings::kFrench},
                                           Language{"Spanish", "es_ES.UTF-8", strings::kSpanish}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
