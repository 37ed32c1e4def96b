#include "start/CHalyxApp.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLocale>
#include <QMessageBox>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/FileUtility.h"
#include "base/LogStream.h"
#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "controls/MessageBoxButtons.h"
#include "controls/TransparentTips.h"
#include "desktop/FreedesktopNotifier.h"
#include "frame/CMainFrame.h"
#include "platform/AppDataFolder.h"
#include "platform/InstanceLock.h"
#include "platform/SetAsideFile.h"
#include "platform/StringTable.h"
#include "platform/qt/AppSettingsFile.h"
#include "platform/qt/PointerSource.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/QtProcessLauncher.h"
#include "platform/qt/QtTranslations.h"
#include "platform/qt/Screens.h"
#include "platform/qt/SoundOutput.h"
#include "router/MainFrameRouter.h"
#include "start/ExitCodes.h"
#include "start/ExitDeadline.h"
#include "start/ExitLosses.h"
#include "start/HandOverChannel.h"
#include "start/HistoryNotices.h"
#include "start/StartUpRules.h"
#include "start/StartUpWindow.h"
#if HALYX_UPDATER
#include "start/UpdaterHandOver.h"
#endif
#include "contacts/CContactStore.h"
#include "contacts/LdapConfig.h"
#include "history/CHistoryManager.h"
#include "profile/GeneralConfig.h"
#include "profile/HudConfig.h"
#include "profile/RoutingConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "start/UpdaterInstance.h"
#include "store/SQLiteDatabase.h"

namespace {

// A start that still waits for the profile's disk after this long shows its own window.
constexpr std::chrono::milliseconds kStartUpWindowDelay{1000};

bool OnTheGuiThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

CHalyxApp::Setup CHalyxApp::Setup::ForProgram() {
    Setup setup;
    setup.appDataFolder = ::GetAppDataFolder();
    setup.picturesFolder =
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString();
    setup.runtimeFolder = InstanceLock::RuntimeFolder();
    setup.settingsPath = AppSettingsFile::DefaultPath();
    setup.programFolder = QCoreApplication::applicationDirPath().toStdString();
    setup.localeName = QLocale::system().name().toStdString();
    return setup;
}

CHalyxApp::CHalyxApp(Setup setup) : setup_(std::move(setup)) {
    if (setup_.launcher == nullptr) {
        ownLauncher_ = std::make_unique<QtProcessLauncher>();
        setup_.launcher = ownLauncher_.get();
    }
    loop_ =
        std::make_unique<QtMessageLoop>(setup_.clock != nullptr ? *setup_.clock : Clock::Steady());
    loop_->SetThreadMessageHandler([this](Message& message) { OnThreadMessage(message); });
    moduleVersion_ = ProgramVersion();
}

std::string CHalyxApp::ProgramVersion() {
    // The version the program is built and packaged as, whole ("1.0.0", "1.0.1"): one version
    // has one spelling wherever it is shown.
    return HALYX_VERSION;
}

CHalyxApp::~CHalyxApp() {
    // A bound still armed (an exit that never came to its saves) ends here, before what it would
    // count or log goes.
    exitDeadline_.reset();
    if (appSettingsWriter_.joinable()) {
        appSettingsWriter_.join();
    }
    startUp_.reset();
    handOver_.reset();
    frame_.reset();
    profile_.reset();
    if (log_) {
        RemoveProcessLogStream(log_.get());
        log_.reset();
    }
    loop_.reset();
}

bool CHalyxApp::CreateFolder(std::string& folder, const std::string& name) {
    folder += name;
    if (!FileUtility::IsDirExist(folder) && ::mkdir(folder.c_str(), 0700) != 0) {
        ShowMessage("Can't create folder " + folder + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

void CHalyxApp::InitFolders() {
    // The data folder ends in the company's and the product's folders; each is made owner-only
    // when missing, and a failure leaves the text as far as it was built.
    std::string folder = setup_.appDataFolder;
    if (folder.empty()) {
        return;
    }
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    const size_t product = folder.rfind('/');
    const size_t company = product == std::string::npos ? product : folder.rfind('/', product - 1);
    if (company == std::string::npos) {
        return;
    }
    std::string built = folder.substr(0, company);
    if (!FileUtility::IsDirExist(built)) {
        FileUtility::CreateDir(built);
    }
    if (!CreateFolder(built, folder.substr(company, product - company)) ||
        !CreateFolder(built, folder.substr(product))) {
        return;
    }
    setup_.appDataFolder = built + "/";
}

std::string CHalyxApp::ProfileFolder() const {
    std::string folder = setup_.appDataFolder;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

bool CHalyxApp::EndEarly(int exitCode) {
    startUp_.reset();
    exitCode_ = exitCode;
    return false;
}

bool CHalyxApp::KeyringAsks() const {
    if (setup_.keyringAsks) {
        return setup_.keyringAsks();
    }
    return setup_.keyBackend != ProfileKeyStore::Backend::FileOnly &&
           ProfileKeyStore::KeyringWouldAsk();
}

bool CHalyxApp::TakeProfileMarker() {
    // One profile, one console: the marker lives in the profile's folder, so that a console of
    // another login session, or of another machine that shares the home folder, finds it too. It
    // is held on the folder itself, which a copy of the profile (its marker file with it) cannot
    // replace under a running console. The folders and the marker are made where the GUI thread
    // does not wait for their disk.
    std::unique_ptr<InstanceLock> marker;
    InstanceLock::Result taken = InstanceLock::Result::Unusable;
    RunOffTheGuiThread([&] {
        InitFolders();
        marker = std::make_unique<InstanceLock>(
            InstanceLock::PathFor(ProfileFolder(), kInstanceMarker), InstanceLock::Holds::Folder);
        taken = marker->Acquire();
        if (taken == InstanceLock::Result::Taken) {
            // A note an ended console left behind must not send a second start elsewhere.
            marker->WriteNote("");
        }
    });
    switch (taken) {
        case InstanceLock::Result::Taken:
            break;
        case InstanceLock::Result::HeldElsewhere:
            return EndAsSecondConsole(marker->Path());
        case InstanceLock::Result::Unusable: {
            // No log exists yet: the reason goes to standard error as well.
            const std::string text =
                "Can't use the profile folder " + ProfileFolder() + ": " + marker->Error();
            std::fprintf(stderr, "halyx: %s\n", text.c_str());
            ShowMessage(text);
            return EndEarly(kExitProfileUnusable);
        }
    }
    instanceMarker_ = std::move(marker);
    return true;
}

bool CHalyxApp::InitInstance() {
    startBegan_ = std::chrono::steady_clock::now();
    language_ = StartUpRules::SelectLanguage(StartUpRules::LocaleIdOf(setup_.localeName));
    strings::SetUiLanguage(language_);
    const bool qtTextsTranslated = QtTranslations::Use(language_);

    // The updater holds its marker while it installs: the console must not start meanwhile.
    // The console only looks at that marker and keeps nothing of it.
    if (!setup_.runtimeFolder.empty() && InstanceLock::IsHeldElsewhere(InstanceLock::PathFor(
                                             setup_.runtimeFolder, kUpdaterMarker))) {
        return EndEarly(kExitUpdaterRunning);
    }
    // Without a data folder there is nowhere to keep the profile or the log, and the folder the
    // console was started from is nobody's place for them: say so, and end before writing.
    if (setup_.appDataFolder.empty()) {
        const std::string text = strings::Load(StringId::kNoDataFolder, language_);
        std::fprintf(stderr, "halyx: %s\n", text.c_str());
        ShowMessage(text);
        return EndEarly(kExitProfileUnusable);
    }
    if (!TakeProfileMarker()) {
        return false;
    }

    // The log's own thread makes its folder and file.
    log_ = std::make_unique<LogStream>(setup_.appDataFolder + "Logs/halyx.log", true, false,
                                       2097152, 1, 2048, false);
    InstallProcessLogStream(log_.get());
    const std::string system = QSysInfo::prettyProductName().toStdString();
    if (system.empty() || system == "Unknown") {
        WriteLog("Running on unknown system\n");
    } else {
        WriteLog("Running on %s\n", system.c_str());
    }
    if (!qtTextsTranslated) {
        WriteLog("Qt's own dialogs and menus stay in English: %s could not be read\n",
                 QtTranslations::FileFor(language_).toStdString().c_str());
    }

    // A run that ended between moving the settings file aside and telling it left its note.
    if (std::optional<SetAsideOutcome> pending = PendingSetAside(setup_.settingsPath)) {
        TellSetAside(*pending, [this](const std::string& text) { ShowMessage(text); });
    }
    settings_ = std::make_unique<AppSettingsFile>(setup_.settingsPath);
    if (settings_->SetAside()) {
        TellSetAside(*settings_->SetAside(),
                     [this](const std::string& text) { ShowMessage(text); });
    }
    settings_->SetInt("Update", "Restart", 0);
    WriteLog("Application in use: %s x%d %s\n", productTitle_.c_str(), 64, moduleVersion_.c_str());

    // The profile's key may sit in a keyring that asks its question first: a window of the
    // console comes before it and says what the question is.
    if (setup_.createFrame && KeyringAsks()) {
        WriteLog("[MAIN] The desktop's keyring asks for its password before the profile opens\n");
        startUp_ = std::make_unique<StartUpWindow>(
            QString::fromStdString(productTitle_),
            QString::fromStdString(strings::Load(StringId::kKeyringAsks, language_)));
        startUp_->ShowNow();
    }
    if (!LoadProfile()) {
        return EndEarly(kExitFailure);
    }
    // What history.db could not take at start-up (another process held it) is tried again.
    if (CHistoryManager* history = profile_->GetHistoryManager()) {
        history->StartRetries(Loop());
    }
    TellWhatCouldNotBeOpened();
    FitMainWindow();
    if (!setup_.createFrame) {
        return true;
    }
    if (setup_.makeUpdaters) {
        updaters_ = setup_.makeUpdaters(*this);
    }
    tips_ = std::make_unique<TransparentTips>();
    frame_ = std::make_unique<CMainFrame>(*this, setup_.panes);
    if (!frame_->Create()) {
        frame_.reset();
        return EndEarly(kExitFailure);
    }
    frame_->show();
    startUp_.reset();
    if (!setup_.number.empty()) {
        frame_->TakeNumber(setup_.number);
    }
    // Only now can a number handed over reach the phone pane: a second start that came earlier
    // finds no door and says that its number was not taken, rather than being told "OK" by a
    // start-up that may still fail.
    if (instanceMarker_) {
        OpenHandOverChannel();
    }
    return true;
}

bool CHalyxApp::EndAsSecondConsole(const std::string& markerPath) {
    // The running console takes the number, or comes forward for a start without one (a start
    // from the desktop's menu). The running console noted where it listens; one that noted
    // nothing is looked for where this one would listen.
    std::string path = InstanceLock::ReadNote(markerPath);
    path = path.substr(0, path.find('\n'));
    if (path.empty() && !setup_.runtimeFolder.empty()) {
        path = HandOverChannel::PathFor(setup_.runtimeFolder, ProfileFolder());
    }
    std::string error = "no runtime folder";
    if (!path.empty() && HandOverChannel::Send(path, setup_.number, error)) {
        return EndEarly(kExitSuccess);
    }
    if (setup_.number.empty()) {
        std::fprintf(stderr, "halyx: the running console was not brought forward: %s\n",
                     error.c_str());
    } else {
        std::fprintf(stderr, "halyx: the number %s was not handed to the running console: %s\n",
                     setup_.number.c_str(), error.c_str());
    }
    ShowMessage(setup_.number.empty()
                    ? strings::Load(StringId::kAnotherInstance, language_)
                    : strings::Load(StringId::kNumberNotHandedOver, {setup_.number}));
    return EndEarly(kExitAlreadyRunning);
}

void CHalyxApp::OpenHandOverChannel() {
    if (setup_.runtimeFolder.empty()) {
        WriteLog("[MAIN] No number can be handed over by a second start: no runtime folder\n");
        return;
    }
    auto channel = std::make_unique<HandOverChannel>(
        [this](const std::string& number) { return TakeNumber(number); });
    const std::string path = HandOverChannel::PathFor(setup_.runtimeFolder, ProfileFolder());
    std::string error;
    if (!channel->Listen(path, error)) {
        WriteLog("[MAIN] No number can be handed over by a second start: %s: %s\n", path.c_str(),
                 error.c_str());
        return;
    }
    instanceMarker_->WriteNote(channel->Path() + "\n");
    handOver_ = std::move(channel);
}

bool CHalyxApp::TakeNumber(const std::string& number) {
    if (closingFlag_ || !frame_) {
        return false;
    }
    if (number.empty()) {
        WriteLog("[MAIN] A second start brings the console forward\n");
        frame_->BringForward();
        return true;
    }
    // The number comes from another program: the log writes what it dials, never the text.
    WriteLog("[MAIN] Number handed over: %s\n", MainFrameRouter::LoggedNumber(number).c_str());
    frame_->TakeNumber(number);
    return true;
}

std::string CHalyxApp::UpdaterProgramPath() const {
    std::string folder = setup_.programFolder;
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder + "updater";
}

std::string CHalyxApp::HandOverPath() const {
    return handOver_ ? handOver_->Path() : std::string();
}

bool CHalyxApp::LoadProfile() {
    auto profile = std::make_unique<WinProfile>(setup_.appDataFolder, log_.get());
    profile->SetKeyBackend(setup_.keyBackend);
    profile->SetMessageSink([this](const std::string& text) { ShowMessage(text); });
    profile->SetNoticeSink([this](const std::string& text) { ShowNotice(text); });
    // The default account is made once when no profile opens; a profile that still cannot be
    // loaded ends start-up rather than trying for ever. Its files are read where the GUI thread
    // does not wait for their disk; the console has its profile once it is open.
    bool opened = false;
    RunOffTheGuiThread([&] { opened = OpenProfileAtStartUp(*profile, setup_.defaultAccount); });
    if (opened) {
        profile_ = std::move(profile);
    } else {
        WriteLog("No profile could be loaded\n");
        ShowMessage(QString::fromStdString(strings::Load(StringId::kProfileNotOpened))
                        .arg(QString::fromStdString(setup_.appDataFolder),
                             QString::fromStdString(log_ ? log_->Path() : std::string()))
                        .toStdString());
        return false;
    }
    return true;
}

void CHalyxApp::TellWhatCouldNotBeOpened() {
    // Told as it is found, not when the first call or the settings' OK meets it.
    const std::string settings = SettingsNotReadText(*profile_);
    if (!settings.empty()) {
        WriteLog("[PROFILE] %s\n", settings.c_str());
        ShowMessage(settings);
    }
    CHistoryManager* history = profile_->GetHistoryManager();
    const QString notOpen = history != nullptr ? HistoryNotOpenText(*history) : QString();
    if (!notOpen.isEmpty()) {
        WriteLog("[HISTORY] %s\n", notOpen.toStdString().c_str());
        ShowMessage(notOpen.toStdString());
        history->NotOpenTold();
    }
}

void CHalyxApp::FitMainWindow() {
    const QRect area = Screens::WorkAreaAtCursor();
    if (area.isEmpty()) {
        return;
    }
    const Rect work{area.left(), area.top(), area.left() + area.width(),
                    area.top() + area.height()};
    WinLayout& layout = profile_->GetLayout();
    layout.mainRect = StartUpRules::FitToWorkArea(layout.mainRect, work);
}

int CHalyxApp::ExitInstance() {
    // Only the console that ran may hand an update over: one that found another instance or a
    // running updater leaves the pending update to them.
#if HALYX_UPDATER
    if (OwnsInstanceMarker()) {
        AppSettingsFile& settings = *settings_;
        UpdaterHandOver(settings, *setup_.launcher, setup_.programFolder).Run();
    }
#endif
    // The door closes before the profile is let go: a second start never finds a socket of a
    // console that no longer holds the profile.
    handOver_.reset();
    instanceMarker_.reset();
    return exitCode_;
}

void CHalyxApp::ReportUnsavedDropped(size_t rows) {
    if (rows == 0) {
        return;
    }
    WriteLog("[MAIN] %zu history rows that could not be saved are dropped at exit\n", rows);
    exitCode_ = kExitDataDropped;
}

void CHalyxApp::ReportSettingsUnsaved() {
    const std::string text = strings::Load(StringId::kRunNotSaved, language_);
    // Told where it is read after the end, whoever ended it.
    std::fprintf(stderr, "halyx: %s\n", text.c_str());
    std::fflush(stderr);
    WriteLog("[MAIN] %s\n", text.c_str());
    exitCode_ = kExitDataDropped;
}

std::unique_ptr<DesktopNotifier> CHalyxApp::MakeDesktopNotifier() const {
    return setup_.makeNotifier ? setup_.makeNotifier() : std::make_unique<FreedesktopNotifier>();
}

const SoundOutput& CHalyxApp::GetSoundOutput() const {
    return setup_.soundOutput != nullptr ? *setup_.soundOutput : SoundOutput::System();
}

const PointerSource& CHalyxApp::GetPointer() const {
    return setup_.pointer != nullptr ? *setup_.pointer : PointerSource::Screen();
}

bool CHalyxApp::OwnsInstanceMarker() const {
    return instanceMarker_ && instanceMarker_->IsHeld() && settings_ != nullptr;
}

ExitLosses& CHalyxApp::Losses() {
    if (!exitLosses_) {
        exitLosses_ =
            std::make_shared<ExitLosses>(profile_ ? profile_->GetHistoryManager() : nullptr);
    }
    return *exitLosses_;
}

ExitDeadline::Count CHalyxApp::CountAtTheBound() {
    Losses();
    if (CHistoryManager* history = profile_ ? profile_->GetHistoryManager() : nullptr) {
        history->PublishUnsaved();
    }
    return [losses = exitLosses_] { return losses->Count(); };
}

void CHalyxApp::BoundExit(bool attended) {
    if (!profile_) {
        return;
    }
    if (!exitDeadline_) {
        // The bound comes first, before anything of the exit logs, looks at a file or waits: the
        // link's close and the saves that follow it are given one bound, the link's own limit
        // and the saves' together, whatever the disk under the profile does meanwhile.
        auto [told, code] = Losses().Count();
        exitDeadline_ =
            std::make_unique<ExitDeadline>(std::move(told), code, kExitBound, setup_.exitEnd);
        WriteLog("[MAIN] %s: the exit ends within %lld s\n",
                 attended ? "The operator's exit" : "The end of the session",
                 static_cast<long long>(kExitBound.count()));
    }
    // Settings the run did not change are in the file already: an end cut short drops none.
    if (!SettingsChanged()) {
        Losses().SettingsSaved(true);
    }
    // A bound an end asked for during the start began counts what this exit drops too.
    exitDeadline_->CountAtBound(CountAtTheBound());
}

bool CHalyxApp::SettingsChanged() const {
    const WinConfig* config = profile_ ? profile_->GetConfig() : nullptr;
    if (config == nullptr) {
        return false;
    }
    return config->GetGeneralConfig().changed != 0 || config->GetHudConfig().changed != 0 ||
           config->GetHudConfig().watchListChanged != 0 ||
           config->GetRoutingConfig().changed != 0 || config->GetLdapConfig().changed != 0;
}

void CHalyxApp::BeginExitWrites(bool attended) {
    BoundExit(attended);
    // A config.db deleted or replaced meanwhile is made anew (and told) before the exit writes.
    const SQLiteDatabase* db = profile_ ? profile_->GetConfigDbInItsFile() : nullptr;
    if (db == nullptr || appSettingsWriter_.joinable()) {
        return;
    }
    Losses();
    appSettingsWriting_ = true;
    appSettingsWriter_ = std::thread([this, losses = exitLosses_, path = db->Path(),
                                      key = db->FileKey(), layout = profile_->GetLayout()] {
        try {
            SQLiteDatabase connection(path, SQLITE_OPEN_READWRITE);
            if (connection.FileKey() != key) {
                throw SQLiteException("another file took the name of config.db");
            }
            appSettingsSaved_ = WinProfile::SaveAppSettings(connection, layout);
        } catch (const SQLiteException& e) {
            WriteLog("SaveAppSettings: %s cannot be opened: %s\n", path.c_str(), e.what());
            appSettingsSaved_ = false;
        }
        // Told at once: the exit's bound may come while the GUI thread waits for the history.
        losses->LayoutSaved(appSettingsSaved_);
        appSettingsWriting_ = false;
    });
}

void CHalyxApp::SaveConfiguration(bool attended) {
    if (!profile_) {
        return;
    }
    WriteLog("Saving Configuration\n");
    CHistoryManager* history = profile_->GetHistoryManager();
    WinConfig* config = profile_->GetConfig();
    ExitLosses& losses = Losses();
    // The saves below wait for the disk, and a disk that does not answer would hold the end for
    // ever: they are given a bound whoever ended the console (begun with the exit, where the
    // frame's shut-down began it), and what they would drop is told at it.
    std::unique_ptr<ExitDeadline> deadline = std::move(exitDeadline_);
    const auto bound = [&] {
        auto [told, code] = losses.Count();
        if (deadline) {
            deadline->Update(std::move(told), code);
        } else {
            deadline = std::make_unique<ExitDeadline>(std::move(told), code, ExitDeadline::kBound,
                                                      setup_.exitEnd);
        }
        deadline->CountAtBound(CountAtTheBound());
    };
    bound();
    // The layout went to a writer of its own when the exit began.
    bool settingsSaved = true;
    if (appSettingsWriter_.joinable()) {
        appSettingsWriter_.join();
        settingsSaved = appSettingsSaved_;
    } else {
        settingsSaved = profile_->SaveAppSettings();
        losses.LayoutSaved(settingsSaved);
    }
    if (history != nullptr) {
        history->SaveAtExit();
        bound();
        // What still cannot be written goes with the lists: the operator hears it first, or,
        // where nobody is there to answer a box, standard error does.
        if (history->UnsavedCount() > 0) {
            if (attended) {
                // The bound holds the saves, not the operator's reading of the box.
                deadline.reset();
                ShowMessage(HistoryUnsavedAtExitText(*history).toStdString());
                bound();
            } else {
                // The bound's own line, told now: told once, whether the saves below hang or not.
                deadline->TellNow();
            }
        }
    }
    if (config != nullptr) {
        // Each is tried, whichever failed before it.
        bool configSaved = config->SaveHalyxSettings();
        configSaved = config->SaveHudSettings() && configSaved;
        configSaved = config->SaveLdapSettings() && configSaved;
        configSaved = config->SaveWatchExtensionSettings() && configSaved;
        config->GetHudConfig().ClearWatchExtensions();
        settingsSaved = configSaved && settingsSaved;
        losses.SettingsSaved(configSaved);
    } else {
        losses.SettingsSaved(true);
    }
    if (!settingsSaved) {
        ReportSettingsUnsaved();
    }
    if (history != nullptr) {
        // What is still unsaved now goes with the lists, and the exit code says so.
        history->ClearAll();
        ReportUnsavedDropped(history->DroppedUnsaved());
    }
}

bool CHalyxApp::PreTranslateCommand(uint32_t commandId) {
    const char* status = nullptr;
    switch (commandId) {
        case kCmdStatusOnline:
            status = "Online";
            break;
        case kCmdStatusAway:
            status = "Away";
            break;
        case kCmdStatusDnd:
            status = "DND";
            break;
        default:
            return false;
    }
    CCallManager* manager = frame_ ? frame_->CallManager() : nullptr;
    if (manager != nullptr && profile_ && profile_->GetConfig() != nullptr) {
        manager->UpdateOnlineStatus(profile_->GetConfig()->GetHudConfig().queueSipPhone, status);
    }
    return true;
}

uintptr_t CHalyxApp::RegisterRelayTarget(const TargetHandle& target) {
    if (!target.IsValid()) {
        return 0;
    }
    const uintptr_t key = nextRelayKey_++;
    relayTargets_[key] = target;
    return key;
}

void CHalyxApp::OnThreadMessage(Message& message) {
    if (message.code != WM_CONTACTS_LOADED || message.lParam == 0) {
        return;
    }
    const auto it = relayTargets_.find(static_cast<uintptr_t>(message.lParam));
    if (it != relayTargets_.end()) {
        it->second.Post(WM_CONTACTS_LOADED, message.wParam, 0);
    }
}

void CHalyxApp::RunOffTheGuiThread(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    // What the worker's end wakes the GUI thread's wait with.
    QObject waking;
    startWorkRunning_ = true;
    std::thread worker([&] {
        work();
        done = true;
        QMetaObject::invokeMethod(
            &waking, [] {}, Qt::QueuedConnection);
    });
    QTimer slow;
    slow.setSingleShot(true);
    QObject::connect(&slow, &QTimer::timeout, [this] {
        if (!startUp_ && !endDuringStart_ && setup_.createFrame) {
            WriteLog(
                "[MAIN] The profile's disk is slow to answer: the start shows its own window\n");
            startUp_ =
                std::make_unique<StartUpWindow>(QString::fromStdString(productTitle_),
                                                QString::fromStdString(strings::Load(
                                                    StringId::kOpeningProfile, {ProfileFolder()})));
            startUp_->ShowNow();
        }
    });
    // Counted from the start's beginning, whichever of its works waits now.
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - startBegan_);
    slow.start(std::max(std::chrono::milliseconds(0), kStartUpWindowDelay - waited));
    slowStart_ = &slow;
    // The window answers meanwhile: what is posted to it, its boxes and an end asked for.
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    worker.join();
    slowStart_ = nullptr;
    startWorkRunning_ = false;
}

void CHalyxApp::ShowNotice(const std::string& text) {
    if (!OnTheGuiThread()) {
        // The profile's opening tells from its own thread; the notice shows on the window's.
        QMetaObject::invokeMethod(
            qApp, [this, &text] { ShowNotice(text); }, Qt::BlockingQueuedConnection);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(productTitle_),
                                QString::fromStdString(text), QMessageBox::Ok, frame_.get());
    box->setObjectName(kStoreFileNotice);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // File names are never read as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setModal(false);
    UseOwnButtonTexts(*box);
    box->show();
    box->raise();
}

bool CHalyxApp::StartUpWindowPending() const {
    return slowStart_ != nullptr && slowStart_->isActive();
}

void CHalyxApp::ShowMessage(const std::string& text) {
    if (!OnTheGuiThread()) {
        // The profile's opening waits for the operator's OK on its own thread.
        QMetaObject::invokeMethod(
            qApp, [this, &text] { ShowMessage(text); }, Qt::BlockingQueuedConnection);
        return;
    }
    // The start waits for the operator's OK here, not for the disk: its own window, which says
    // the disk is slow to answer, waits for the box and counts again from the OK.
    const bool slowStartPaused = slowStart_ != nullptr && slowStart_->isActive();
    if (slowStartPaused) {
        slowStart_->stop();
    }
    if (setup_.messageBox) {
        setup_.messageBox(text);
    } else if (!endDuringStart_) {
        QMessageBox box(QMessageBox::Warning, QString::fromStdString(productTitle_),
                        QString::fromStdString(text), QMessageBox::Ok);
        UseOwnButtonTexts(box);
        box.exec();
    }
    if (slowStartPaused && slowStart_ != nullptr) {
        slowStart_->start(kStartUpWindowDelay);
    }
    if (setup_.messageBox) {
        return;
    }
    // Nobody read it when the session ended meanwhile.
    if (endDuringStart_) {
        std::fprintf(stderr, "halyx: %s\n", text.c_str());
    }
}

void CHalyxApp::EndDuringStart() {
    endDuringStart_ = true;
    if (startWorkRunning_ && !exitDeadline_) {
        // The profile's disk may not answer at all: the end does not wait for it for ever.
        exitDeadline_ = std::make_unique<ExitDeadline>(strings::Load(StringId::kEndWhileOpening),
                                                       kExitSuccess, kExitBound, setup_.exitEnd);
    }
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog->done(QDialog::Rejected);
    }
}
