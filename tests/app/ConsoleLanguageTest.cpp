// In French and Spanish the running console's menus, tips and messages speak the operator's
// language wherever the string tables hold the text: the caption's and the tray's menu with the
// status submenu, the caption buttons' tips, the card menus, the voice-mail delete question with
// its buttons, and the phone pane's word for a link that ended.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "calls/ConnectionStatus.h"
#include "calls/watch/WatchedPhone.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerCore.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "platform/StringTable.h"
#include "shell/CMainFrame.h"
#include "shell/CaptionButton.h"
#include "shell/FrameChrome.h"
#include "shell/FrameMenus.h"
#include "store/WinConfig.h"
#include "store/WinProfile.h"
#include "views/CCardListCtrl.h"
#include "views/CHalyxCard.h"
#include "views/CHalyxWatchView.h"
#include "views/CVoiceMailList.h"
#include "views/CardMenus.h"

namespace {

// What the message box the console opened showed, and its answer: No.
struct SeenBox {
    QString title;
    QString text;
    QString yes;
    QString no;
};

class ConsoleLanguage : public WholeProgram, public ::testing::WithParamInterface<Language> {
protected:
    void TearDown() override {
        WholeProgram::TearDown();
        strings::SetUiLanguage(strings::kEnglish);
    }

    QString Text(uint32_t id) const {
        return QString::fromStdString(strings::Load(id, GetParam().id));
    }

    // The texts of those ids, each of which the language must have itself.
    std::set<QString> Translated(const std::vector<uint32_t>& ids) const {
        std::set<QString> texts;
        for (uint32_t id : ids) {
            EXPECT_TRUE(strings::Has(id, GetParam().id)) << id << " is not translated";
            texts.insert(Text(id));
        }
        return texts;
    }

    // Every text of the menu and its submenus is one of the expected ones; the statuses the
    // exchange names and the colour swatches are not the console's words.
    static void ExpectTexts(const std::vector<MenuItemModel>& items,
                            const std::set<QString>& expected, const std::string& menu) {
        for (const MenuItemModel& item : items) {
            const bool status = item.id >= kCmdStatusFirst && item.id <= kCmdStatusLast;
            const bool swatch = item.id >= kCmdColourFirst && item.id <= kCmdColourLast;
            if (!item.IsSeparator() && !status && !swatch) {
                EXPECT_EQ(expected.count(item.text), 1u)
                    << menu << ": \"" << item.text.toStdString() << "\" is not translated";
            }
            ExpectTexts(item.submenu, expected, menu);
        }
    }

    // The status submenu's last entry, which opens the status-text dialog.
    static QString StatusTextEntry(const std::vector<MenuItemModel>& items) {
        for (const MenuItemModel& item : items) {
            if (item.id == kCmdStatusMenu && !item.submenu.empty()) {
                return item.submenu.back().text;
            }
        }
        return {};
    }

    CHalyxCard* Card(const std::string& extension) const {
        WatchedPhone* phone = Phone(extension);
        return phone != nullptr ? WatchView().List().FindCard(*phone) : nullptr;
    }

    // The first message box the console opens from now on, answered with No.
    void AnswerTheNextBoxWithNo(std::optional<SeenBox>& seen) {
        auto* watch = new QTimer(&Frame());
        watch->setInterval(10);
        QObject::connect(watch, &QTimer::timeout, watch, [watch, &seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            seen = SeenBox{
                box->windowTitle(), box->text(),
                box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->text() : QString(),
                box->button(QMessageBox::No) ? box->button(QMessageBox::No)->text() : QString()};
            watch->deleteLater();
            watch->stop();
            if (QAbstractButton* no = box->button(QMessageBox::No)) {
                no->click();
            } else {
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
    app->GetProfile()->GetConfig()->GetPresenceStatusList().statuses = {{"Online", "", 0},
                                                                        {"Away", "", 1}};
    const std::optional<RecordedDocument> presence = WaitSubscription(9, std::to_string(kOperator));
    ASSERT_TRUE(presence.has_value());
    SendOptions onItsLink;
    onItsLink.link = presence->link;
    ASSERT_TRUE(exchange.Notify(
        "Services.CallProcessingService.prslistarrived",
        nlohmann::json::array({nlohmann::json{{"Status", "Online"}, {"DND", 0}}, presence->id}),
        onItsLink));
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
        const std::set<QString> frameTexts =
            Translated({4101, 4102, 427, 4104, 4105, 4106, 4107, 4108, 367, 4109, 4110, 4111});
        Translated({4103});
        for (const bool tray : {false, true}) {
            SCOPED_TRACE(tray ? "tray" : "caption");
            ExpectTexts(Frame().FrameMenu(tray), frameTexts, tray ? "tray" : "caption");
            EXPECT_EQ(StatusTextEntry(Frame().FrameMenu(tray)), Text(4103));
        }
    }
    {
        SCOPED_TRACE("the caption buttons' tips");
        const FrameChrome& chrome = Frame().Chrome();
        EXPECT_EQ(chrome.Button(CaptionButton::kClose).ToolTip(false), Text(4140));
        EXPECT_EQ(chrome.Button(CaptionButton::kMaximize).ToolTip(false), Text(4141));
        EXPECT_EQ(chrome.Button(CaptionButton::kMaximize).ToolTip(true), Text(4142));
        EXPECT_EQ(chrome.Button(CaptionButton::kMinimize).ToolTip(false), Text(4143));
        EXPECT_EQ(chrome.Button(CaptionButton::kHideInTray).ToolTip(false), Text(4144));
        Translated({4140, 4141, 4142, 4143, 4144});
    }
    {
        SCOPED_TRACE("the card menus");
        const std::set<QString> cardTexts = Translated(
            {4120, 4121, 4122, 4123, 4124, 4125, 4126, 4127, 4128, 4129, 4130, 4131, 4132, 4133});
        CHalyxCard* user = Card("201");
        ASSERT_NE(user, nullptr);
        ExpectTexts(user->MenuAt(QPoint(2, 2)), cardTexts, "user card");
        CHalyxCard* own = Card(std::to_string(kOperator));
        ASSERT_NE(own, nullptr);
        const std::vector<MenuItemModel> status = own->MenuAt(own->Layout().presenceArea.center());
        ASSERT_FALSE(status.empty());
        EXPECT_EQ(status.back().text, Text(4103)) << "the own card's status menu";
    }
    {
        SCOPED_TRACE("the voice-mail delete question");
        CVoiceMailList& list = ListOneVoiceMessage();
        ASSERT_EQ(list.Rows().size(), 1u);
        const Rect row = list.MailRows().Find(7)->rect;
        QTest::mouseClick(&list, Qt::LeftButton, {},
                          QPoint(row.right - 5, (row.top + row.bottom) / 2));
        ASSERT_TRUE(list.Timers().IsRunning(CVoiceMailList::kTimerConfirm));
        std::optional<SeenBox> seen;
        AnswerTheNextBoxWithNo(seen);
        list.OnTimer(CVoiceMailList::kTimerConfirm);
        ASSERT_TRUE(seen.has_value()) << "no question was asked";
        const QString firstLine = Text(4154).section(QChar('\n'), 0, 0);
        EXPECT_TRUE(seen->text.startsWith(firstLine)) << seen->text.toStdString();
        EXPECT_NE(seen->text.indexOf(QStringLiteral("Ann 201")), -1) << seen->text.toStdString();
        EXPECT_EQ(seen->yes, Text(4151));
        EXPECT_EQ(seen->no, Text(4152));
        Translated({4151, 4152, 4154});
        EXPECT_EQ(list.Rows().size(), 1u) << "No keeps the message";
    }
    {
        SCOPED_TRACE("the phone pane when the link ends");
        ASSERT_TRUE(CloseConsoleLink());
        const DialerCore& core = Dialer().Core();
        ASSERT_TRUE(ProcessUntil([&] {
            return core.Slot(core.GetActiveGuiID()).statusText ==
                   strings::Load(2109, GetParam().id);
        })) << core.Slot(core.GetActiveGuiID()).statusText;
        Translated({2109});
    }
    {
        SCOPED_TRACE("the phone pane when the operator disconnects");
        const std::string disconnected = strings::Load(2109, GetParam().id);
        // Connected again now, not after the half minute the console waits by itself.
        Frame().StopFrameTimer(CMainFrame::kTimerConnect);
        Frame().OnTimer(CMainFrame::kTimerConnect);
        ASSERT_TRUE(ProcessUntil([&] {
            return Frame().CallManager()->Connection().State() == ConnectionState::Connected;
        })) << "the console never connected again";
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

INSTANTIATE_TEST_SUITE_P(Languages, ConsoleLanguage,
                         ::testing::Values(Language{"French", "fr_FR.UTF-8", strings::kFrench},
                                           Language{"Spanish", "es_ES.UTF-8", strings::kSpanish}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
