// A console on an empty profile, as a new operator first meets it: the wizard, and when it is
// cancelled, a card area that says the console is not set up and leads to the settings.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "cards/CHalyxWatchView.h"
#include "frame/CConsoleWndBase.h"
#include "frame/CMainFrame.h"
#include "paneids/FrameIds.h"
#include "resources/Resources.h"
#include "setup/CPropertySheet.h"
#include "setup/SetupDialogs.h"

namespace {

class FirstRun : public WholeProgram {
protected:
    // The windows the console opened, by name; each is cancelled as the operator would, from
    // the start of the console (before it serves its first event) to the end of the guard.
    std::vector<std::string> opened;
    SetupDialogs::HookGuard CancelEverything() {
        return SetupDialogs::HookGuard(SetupDialogsOf(), [this](QDialog& shown) {
            opened.push_back(shown.objectName().toStdString());
            if (auto* sheet = qobject_cast<CPropertySheet*>(&shown)) {
                sheet->Start();
                sheet->PressCancel();
                return sheet->result();
            }
            return 0;
        });
    }

    QWidget* Notice() const { return WatchView().findChild<QWidget*>("setUpNotice"); }
};

TEST_F(FirstRun, ACancelledWizardLeavesACardAreaThatLeadsToTheSettings) {
    LaunchConsole(ConsoleSetup());
    const SetupDialogs::HookGuard cancelled = CancelEverything();
    Frame().StopFrameTimer(CMainFrame::kTimerConnect);
    Frame().OnTimer(CMainFrame::kTimerConnect);
    ASSERT_TRUE(ProcessUntil([&] { return !opened.empty(); })) << "no wizard on an empty profile";
    EXPECT_EQ(opened, std::vector<std::string>{"setupWizard"});

    QWidget* notice = Notice();
    ASSERT_NE(notice, nullptr) << "the card area says nothing";
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(WatchView().rect().contains(notice->geometry()));
    auto* line = notice->findChild<QLabel*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), Resources::String(StringId::kNotSetUp));
    auto* open = notice->findChild<QPushButton*>();
    ASSERT_NE(open, nullptr);
    // The pane key reaches it as it reaches the panes, and Space presses it.
    Frame().activateWindow();
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
    Frame().DialerPane()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    ASSERT_EQ(QApplication::focusWidget(), open);
    QTest::keyClick(open, Qt::Key_Space);
    ASSERT_TRUE(ProcessUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened.back(), "settingsSheet");
    EXPECT_TRUE(notice->isVisible()) << "nothing was set up";
}

TEST_F(FirstRun, ASetUpConsoleShowsItsCardsWithoutTheNotice) {
    StartExchange();
    StartConsole();
    const SetupDialogs::HookGuard cancelled = CancelEverything();
    SignIn();
    QWidget* notice = Notice();
    EXPECT_TRUE(notice == nullptr || !notice->isVisible());
}

// Records each top-level window as it is shown, with whether the console had opened its profile
// (and so asked for the profile's key) by then.
class ShownWindows : public QObject {
public:
    explicit ShownWindows(const std::unique_ptr<CHalyxApp>& app) : app_(app) {
        qApp->installEventFilter(this);
    }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(object);
        if (event->type() == QEvent::Show && widget != nullptr && widget->isWindow()) {
            const bool profileOpen = app_ && app_->GetProfile() != nullptr;
            shown.push_back(widget->objectName().toStdString() +
                            (profileOpen ? " (profile open)" : " (no profile yet)"));
            if (auto* text = widget->findChild<QLabel*>("startUpText")) {
                startUpText = text->text();
            }
        }
        return false;
    }
    std::vector<std::string> shown;
    QString startUpText;

private:
    const std::unique_ptr<CHalyxApp>& app_;
};

// A desktop keyring that must ask for its password (a new keyring, or a locked one) asks once a
// window of the console says what the question is; one that asks nothing brings no such window.
TEST_F(FirstRun, AKeyringThatAsksAsksOnceAWindowOfTheConsoleIsThere) {
    struct Row {
        bool keyringAsks;
        std::vector<std::string> firstShown;
    };
    const Row rows[] = {
        {true, {"startUpWindow (no profile yet)", "mainFrame (profile open)"}},
        {false, {"mainFrame (profile open)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keyringAsks);
        CHalyxApp::Setup setup = ConsoleSetup();
        setup.keyringAsks = [&row] { return row.keyringAsks; };
        ShownWindows windows(app);
        app = std::make_unique<CHalyxApp>(std::move(setup));
        ASSERT_TRUE(app->InitInstance());
        ASSERT_GE(windows.shown.size(), row.firstShown.size());
        EXPECT_EQ(row.firstShown,
                  std::vector<std::string>(
                      windows.shown.begin(),
                      windows.shown.begin() + static_cast<std::ptrdiff_t>(row.firstShown.size())));
        // It says what the keyring asks for.
        EXPECT_EQ(row.keyringAsks ? Resources::String(StringId::kKeyringAsks) : QString(),
                  windows.startUpText);
        // It goes once the main window is there.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(window->objectName() == "startUpWindow" && window->isVisible());
        }
        app->ExitInstance();
        app.reset();
    }
}

}  // namespace
