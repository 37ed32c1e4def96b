/*
 * Carries out the main frame's setup commands: the settings sheet, the setup wizard, the about box
 * and two small edit dialogs. The sheet and the wizard both open through OpenOnCopy, which gives
 * their pages a copy of the profile's settings and refuses a second window while one is open.
 * Their commits hand the copy to SettingsWriteBack through store and call-manager adapters, and
 * Told carries the answer back to the sheet. Every dialog runs through dialogs_, so hooks set
 * there replace the real windows.
 */
#include "setup/SettingsCommands.h"

#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "calls/ConnectionStatus.h"
#include "history/HistoryCounts.h"
#include "link/ExtCCManager.h"
#include "platform/StringTable.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "resources/Resources.h"
#include "setup/CAboutBox.h"
#include "setup/CEditWatch.h"
#include "setup/CPropPageConnectionSettings.h"
#include "setup/CPropPageDownloadWatchExt.h"
#include "setup/CPropPageFinish.h"
#include "setup/CPropPageLDAPSettings.h"
#include "setup/CPropPageOverview.h"
#include "setup/CPropPageRouteTable.h"
#include "setup/CPropPageWatchExt.h"
#include "setup/CPropertySheet.h"
#include "setup/CUpdateStatusDlg.h"
#include "setup/CallManagerSettings.h"
#include "setup/ProfileSettingsStore.h"
#include "setup/SettingsWriteBack.h"
#include "setup/SetupAccessibility.h"
#include "setup/SetupDialogs.h"
#include "start/CHalyxApp.h"

namespace {

constexpr int kWizardHeaderPicture = 694;
// The sheet's own title; the menu's "Settings..." (367) ends in dots that promise this window.
constexpr uint32_t kWizardConnectMs = 1000;
// How long a cancelled sign-in may take to end before the log says so: its waits end at once,
// then its link's thread.
constexpr uint32_t kSignInEndMs = ExtCCManager::kStopWaitMs;

}  // namespace

SettingsCommands::SettingsCommands(const Context& context) : context_(context) {}

SettingsCommands::~SettingsCommands() {
    // The program's windows end with the program: a sign-in the wizard left running is cut
    // short and its worker joined, so that it never runs into the process's end.
    signIns_.EndAll(std::chrono::milliseconds(kSignInEndMs));
}

// Captures nothing, so each call of the factory makes an independent SettingsCommands on the
// context it is given.
SetupWindows::Factory SettingsCommands::Maker() {
    return [](const Context& context) { return std::make_unique<SettingsCommands>(context); };
}

// Null when the context carries no app; callers that reach the profile's config must check, as
// OpenOnCopy does.
WinProfile* SettingsCommands::Profile() const {
    return context_.app != nullptr ? context_.app->GetProfile() : nullptr;
}

int SettingsCommands::ConnectionState() const {
    return context_.callManager != nullptr ? context_.callManager->Connection().State()
                                           : ::ConnectionState::Disconnected;
}

const HudConfig* SettingsCommands::ProfileHudConfig() const {
    WinProfile* profile = Profile();
    return profile != nullptr && profile->GetConfig() != nullptr
               ? &profile->GetConfig()->GetHudConfig()
               : nullptr;
}

MessageLoop* SettingsCommands::GuiLoop() const {
    return context_.app != nullptr ? &context_.app->Loop() : nullptr;
}

// Returns at once, opening nothing, when a piece is missing or settingsOpen_ shows a window
// already open, so two windows never edit two copies at the same time.
void SettingsCommands::OpenOnCopy(const std::function<void(WinConfig& copy)>& open) {
    WinProfile* profile = Profile();
    if (profile == nullptr || profile->GetConfig() == nullptr || settingsOpen_ ||
        context_.callManager == nullptr) {
        return;
    }
    settingsOpen_ = true;
    {
        WinConfig copy(*profile->GetConfig());
        open(copy);
    }
    settingsOpen_ = false;
    // Clears the record that IsWindowOpen and OpenWindow report, whatever the closed window left
    // there.
    openWindow_ = nullptr;
}

void SettingsCommands::OnSettings() {
    OpenOnCopy([this](WinConfig& copy) {
        CPropertySheet sheet(CPropertySheet::Mode::Tree,
                             Resources::String(StringId::kSettingsTitle), this, context_.frame);
        sheet.AddPage(new CPropPageConnectionSettings(&copy));
        sheet.AddPage(new CPropPageLDAPSettings(&copy));
        sheet.AddPage(new CPropPageRouteTable(&copy));
        sheet.AddPage(new CPropPageWatchExt(&copy));
        // The reference is used only during the commit call: ApplySettingsSheet copies it into its
        // own shared WinConfig before writing, so nothing holds it past DoModal.
        sheet.SetCommit(
            [this, &copy](const CPropertySheet::Answer& answer) { CommitSheet(copy, answer); });
        if (sheet.DoModal() == CPropertySheet::kIdOk) {
            // The sheet closes only once the file took the settings; the operator, back in the
            // console's window, hears that it did.
            AnnounceFromSettingsWithKeyboard(context_.frame,
                                             Resources::String(StringId::kSettingsSaved));
        }
    });
}

void SettingsCommands::MakeSheetStore() {
    WinProfile* profile = Profile();
    // Rebuilt only on the first commit or when the profile's config is another object than the
    // store's; a repeated OK on the same profile reuses both adapters. profile is not checked here
    // because callers run only inside OpenOnCopy, which checked it.
    if (!sheetStore_ || &sheetStore_->Config() != profile->GetConfig()) {
        sheetStore_ = std::make_unique<ProfileSettingsStore>(
            *profile, context_.refreshContacts, [this](std::function<void()> deliver) {
                QMetaObject::invokeMethod(&answers_, std::move(deliver), Qt::QueuedConnection);
            });
        sheetManager_ = std::make_unique<CallManagerSettings>(*context_.callManager);
    }
}

// Captures answer by value so the callback outlives this call. A save gives answer(true, empty
// text); a failure gives answer(false, text) built from the answer's file and reason.
std::function<void(const SettingsWriteAnswer&)> SettingsCommands::Told(
    const CPropertySheet::Answer& answer) {
    return [answer](const SettingsWriteAnswer& written) {
        if (written.saved) {
            answer(true, QString());
            return;
        }
        answer(false, QString::fromStdString(strings::Load(StringId::kSettingsNotWritten,
                                                           {written.file, written.reason})));
    };
}

void SettingsCommands::CommitSheet(WinConfig& copy, const CPropertySheet::Answer& answer) {
    MakeSheetStore();
    // Must come before the write: a No puts the old server back in the copy, so ApplySettingsSheet
    // then finds the same server as the live settings and keeps the watched list.
    ConfirmHistoryLoss(copy);
    SettingsWriteBack::ApplySettingsSheet(copy, *sheetStore_, *sheetManager_, Told(answer));
}

void SettingsCommands::ConfirmHistoryLoss(WinConfig& copy) {
    WinProfile* profile = Profile();
    const HudConfig& before = profile->GetConfig()->GetHudConfig();
    HudConfig& after = copy.GetHudConfig();
    const SettingsWriteBack::HistoryLoss loss =
        SettingsWriteBack::HistoriesDeletedBy(before, after);
    if (loss == SettingsWriteBack::HistoryLoss::None) {
        return;
    }
    const HistoryCounts counts =
        CountHistory(profile->GetHistoryDb(), profile->GetHistoryManager());
    // Nothing stored means nothing to lose, so the operator is not asked.
    if (counts.calls == 0 && counts.messages == 0) {
        return;
    }
    const bool newServer = loss == SettingsWriteBack::HistoryLoss::NewServer;
    // The call count fills the text's first placeholder and the message count the second; for
    // example 12 calls and 0 messages after a server change ask with 12 and 0 in the server
    // wording.
    const QString question = Resources::String(newServer ? StringId::kServerChangeDeletesHistory
                                                         : StringId::kUserNameChangeDeletesHistory)
                                 .arg(static_cast<qulonglong>(counts.calls))
                                 .arg(static_cast<qulonglong>(counts.messages));
    const char* what = newServer ? "Server" : "User name";
    if (dialogs_.Ask(context_.frame, question)) {
        WriteLog("[MAIN] %s changed: %zu calls and %zu messages are deleted\n", what, counts.calls,
                 counts.messages);
        return;
    }
    WriteLog("[MAIN] %s change declined: the server, the user name and the histories stay\n", what);
    // Both fields go back even when only one changed, while every other edit in the copy stays; a
    // new server declined returns the copy to the old server and its old user name.
    after.serverAddress = before.serverAddress;
    after.username = before.username;
}

void SettingsCommands::OnShowWizard() {
    // Set only when the wizard ends with Finish, and read after OpenOnCopy has returned and the
    // copy is gone.
    bool saved = false;
    OpenOnCopy([this, &saved](WinConfig& copy) {
        CPropertySheet sheet(CPropertySheet::Mode::Wizard, QString(), this, context_.frame);
        sheet.SetHeaderPicture(Resources::Image(kWizardHeaderPicture));
        const QString title = Resources::String(StringId::kWizardTitle);
        // One banner on every page.
        const QString console = Resources::String(StringId::kProductName);
        auto* overview = new CPropPageOverview;
        overview->SetWizardTexts(title, console, Resources::String(StringId::kGettingStartedStep));
        auto* connection = new CPropPageConnectionSettings(&copy);
        connection->SetWizardTexts(title, console, Resources::String(StringId::kConnectionStep));
        // The download page starts its sign-ins on signIns_, which outlives the wizard; the
        // destructor ends any still running.
        auto* download = new CPropPageDownloadWatchExt(&copy, signIns_);
        download->SetWizardTexts(title, console, Resources::String(StringId::kWatchStep));
        auto* ldap = new CPropPageLDAPSettings(&copy);
        ldap->SetWizardTexts(title, console, Resources::String(StringId::kLdapStep));
        auto* routing = new CPropPageRouteTable(&copy);
        routing->SetWizardTexts(title, console, Resources::String(StringId::kRoutingStep));
        auto* finish = new CPropPageFinish;
        finish->SetConfig(&copy);
        finish->SetWizardTexts(title, console, Resources::String(StringId::kSummaryStep));
        for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{
                 overview, connection, download, ldap, routing, finish}) {
            sheet.AddPage(page);
        }
        // Finish closes the wizard only once the file holds its settings; a failed save keeps
        // it open, saying why.
        sheet.SetCommit([this, &copy](const CPropertySheet::Answer& answer) {
            MakeSheetStore();
            SettingsWriteBack::ApplySetupWizard(copy, *sheetStore_, *sheetManager_, Told(answer));
        });
        // Cancel or closing the wizard leaves saved false; Finish comes back only after a saved
        // write, since the commit closes the wizard only then.
        saved = sheet.DoModal() == CPropertySheet::kIdWizardFinish;
    });
    if (saved && context_.startConnectTimer) {
        context_.startConnectTimer(kWizardConnectMs);
    }
}

void SettingsCommands::OnAbout() {
    // Title and version come from the app, so without one there is no box.
    if (context_.app == nullptr) {
        return;
    }
    CAboutBox box(this, QString::fromStdString(context_.app->GetProductTitle()),
                  QString::fromStdString(context_.app->GetModuleVersion()), context_.frame);
    // Filled before RunModal so a test hook in dialogs_ receives the dialog as it would be shown.
    box.OnInitDialog();
    dialogs_.RunModal(box);
}

// name goes in and out: it seeds the dialog and is replaced only on OK; on Cancel it stays as
// given and false is returned.
bool SettingsCommands::AskCardName(const std::string& extension, std::string& name) {
    CEditWatch dialog(this, context_.frame);
    dialog.extension = QString::fromStdString(extension);
    dialog.name = QString::fromStdString(name);
    dialog.OnInitDialog();
    if (dialogs_.RunModal(dialog) != QDialog::Accepted) {
        return false;
    }
    name = dialog.name.toStdString();
    return true;
}

bool SettingsCommands::AskStatusText(const std::string& presence, std::string& note) {
    CUpdateStatusDlg dialog(this, context_.frame);
    dialog.subject = QString::fromStdString(presence);
    dialog.oldMessage = QString::fromStdString(note);
    // The new text starts as the old one, so OK without an edit hands back the same note.
    dialog.newMessage = dialog.oldMessage;
    dialog.OnInitDialog();
    if (dialogs_.RunModal(dialog) != QDialog::Accepted) {
        return false;
    }
    note = dialog.newMessage.toStdString();
    return true;
}
