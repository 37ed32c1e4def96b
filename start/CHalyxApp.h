#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls/TextLayout.h"
#include "frame/PaneFactory.h"
#include "frame/SetupWindows.h"
#include "platform/Clock.h"
#include "platform/Message.h"
#include "platform/ProfileKeyStore.h"
#include "platform/TargetHandle.h"
#include "profile/DefaultAccount.h"
#include "start/ExitDeadline.h"

class TransparentTips;
class AppSettingsFile;
class CMainFrame;
class HandOverChannel;
class InstanceLock;
class LogStream;
class MessageLoop;
class PointerSource;
class ProcessLauncher;
class SoundOutput;
class QTimer;
class StartUpWindow;
class UpdaterFactory;
class DesktopNotifier;
class ExitLosses;
class WinProfile;

// Command ids of the three status buttons (taskbar thumbnail buttons on other desktops).
inline constexpr uint32_t kCmdStatusOnline = 32887;
inline constexpr uint32_t kCmdStatusAway = 32888;
inline constexpr uint32_t kCmdStatusDnd = 32889;

// The object name of a notice told while the console runs (a store's file that went), by which
// tests find it.
inline constexpr char kStoreFileNotice[] = "storeFileNotice";

// The program's one application object: it decides at start-up whether the console may run
// (updater marker, the profile's instance marker), owns the log stream, the signed-in profile,
// the language, the folders and the GUI thread's message loop, creates the main frame, takes the
// numbers a second start hands over, and at exit hands a downloaded update over to the updater.
// Every end says why in its exit code (start/ExitCodes.h). GUI thread, except WriteLog (any
// thread).
class CHalyxApp {
public:
    // What differs between the program and a test: folders, the settings file, the process
    // launcher, how a message reaches the operator, the locale, and the main frame.
    struct Setup {
        std::string appDataFolder;   // ends with '/'; the program's: the XDG data folder
        std::string picturesFolder;  // the user's pictures folder
        std::string runtimeFolder;   // the updater's marker and the hand-over socket
        std::string settingsPath;    // the "Update" values
        std::string programFolder;   // where the updater is looked for
        std::string mediaFolder;     // the ring-back sound's folder; empty: the program's own
        std::string localeName;      // "fr_CA.UTF-8"; the program's: the system locale
        ProcessLauncher* launcher = nullptr;       // none: starts processes through Qt
        const SoundOutput* soundOutput = nullptr;  // none: the system's default audio output
        const PointerSource* pointer = nullptr;    // none: the real pointer
        // What the GUI thread's loop, its timers and the links to the exchange measure time on;
        // none: the steady clock. A test hands in a clock it moves itself.
        Clock* clock = nullptr;
        std::function<void(const std::string&)> messageBox;  // none: a message box
        ProfileKeyStore::Backend keyBackend = ProfileKeyStore::Backend::Automatic;
        // Whether the desktop's keyring asks the user before it hands out the profile's key;
        // none: the keyring itself is asked (never with a key file only).
        std::function<bool()> keyringAsks;
        DefaultAccountSettings defaultAccount;
        bool createFrame = true;  // false: start-up ends after the profile (tests)
        // The number of the command line ("201", "+15550100"): put into the phone pane once the
        // window is up, or handed to the console already running on the profile; empty: none.
        std::string number;
        PaneFactory panes;  // the main frame's pane classes and watch view
        // The settings sheet, the wizard and the about box; none: the frame opens none of them.
        SetupWindows::Factory setupWindows;
        // Makes the maker of the update dialogs once the application exists; none: the frame
        // offers no update check.
        std::function<std::unique_ptr<UpdaterFactory>(CHalyxApp&)> makeUpdaters;
        // Makes the frame's way to the desktop's notification service; none: the session bus's.
        std::function<std::unique_ptr<DesktopNotifier>()> makeNotifier;
        // How the process ends when the exit's saves outlast their bound, given the exit code;
        // none: at once (ExitDeadline's own end). A test cannot let its own process end there.
        ExitDeadline::End exitEnd;

        // The program's own setup, read from the environment and Qt.
        static Setup ForProgram();
    };

    // The markers' names: the updater's in the runtime folder, the console's in the profile's
    // folder (one profile, one console, whichever session or machine starts it).
    static constexpr const char* kUpdaterMarker = "QUORVELHALYXUPDATER_APPLICATION";
    static constexpr const char* kInstanceMarker = "QUORVELHALYX_APPLICATION";

    // Every exit ends within this from its beginning: the exchange's ten seconds to let go, and
    // the saves' ten.
    static constexpr std::chrono::seconds kExitBound{20};

    // The program's version as its package, --version, the log and the about box show it
    // ("1.0.0").
    static std::string ProgramVersion();

    explicit CHalyxApp(Setup setup);
    ~CHalyxApp();
    CHalyxApp(const CHalyxApp&) = delete;
    CHalyxApp& operator=(const CHalyxApp&) = delete;

    // False when the console must not run (the caller then runs ExitInstance and ends).
    bool InitInstance();
    // Hands a pending update over (only the instance that owns the instance marker) and returns
    // the process's exit code: success, why start-up ended early, or that unsaved history was
    // dropped.
    int ExitInstance();
    // A number from a second start through the hand-over socket: the window comes forward and
    // the number goes into the phone pane; an empty number only brings the window forward.
    // False when the console takes nothing (no window yet, or it is closing).
    bool TakeNumber(const std::string& number);
    // Where a second start reaches this console (once its window is up); empty when it cannot.
    std::string HandOverPath() const;
    // Rows of the history that could not be saved are dropped at exit: the log says so and the
    // exit code tells that the console ended with a failure.
    void ReportUnsavedDropped(size_t rows);
    // The exit could not save the settings or the layout: told, and the exit code says so.
    void ReportSettingsUnsaved();
    // The shut-down sequence's save, in its order; nothing without a profile. attended: the
    // operator chose Exit and is there to read a box; an end nobody attends (a signal, a logout)
    // asks nothing and tells what it drops on standard error and in the log.
    void SaveConfiguration(bool attended = true);
    // The shut-down begins: from here on the whole exit, the link's close and the saves, ends
    // within kExitBound (ExitDeadline) whatever the disk does, or tells at the bound what it
    // drops and ends the process; the time the operator reads the box about unsaved history is
    // not counted. attended: as for SaveConfiguration. Nothing happens once bound, or without a
    // profile.
    void BoundExit(bool attended = true);
    // The window's layout (as the frame stored it) is written to config.db on a thread of its
    // own, through a connection of its own, so that the GUI thread never waits for the disk at
    // the end; SaveConfiguration then only waits for that thread, which ExitWritesPending tells
    // has ended. Bounds the exit first where that is not done yet.
    void BeginExitWrites(bool attended = true);
    bool ExitWritesPending() const { return appSettingsWriting_; }
    // The three status commands set the own status and are consumed; false for any other id.
    bool PreTranslateCommand(uint32_t commandId);

    // A window the contacts-loaded notice can be relayed to, under a key the contact store
    // carries as its parameter; 0 for an invalid target.
    uintptr_t RegisterRelayTarget(const TargetHandle& target);

    WinProfile* GetProfile() const { return profile_.get(); }
    // The settings file of the "Update" values; null before InitInstance has opened it.
    AppSettingsFile* GetSettings() const { return settings_.get(); }
    // The maker of the update dialogs; null when the program has none.
    UpdaterFactory* GetUpdaterFactory() const { return updaters_.get(); }
    // The frame's way to the desktop's notification service.
    std::unique_ptr<DesktopNotifier> MakeDesktopNotifier() const;
    // The settings windows for a frame; null when the program has none.
    std::unique_ptr<SetupWindows> MakeSetupWindows(const SetupWindows::Context& context) const {
        return setup_.setupWindows ? setup_.setupWindows(context) : nullptr;
    }
    MessageLoop& Loop() const { return *loop_; }
    // The audio output the console plays on.
    const SoundOutput& GetSoundOutput() const;
    // Where the windows that follow the pointer read it.
    const PointerSource& GetPointer() const;
    CMainFrame* MainFrame() const { return frame_.get(); }
    // The start's own window (its disk slow to answer) is due once its wait ends.
    bool StartUpWindowPending() const;
    uint16_t GetLanguage() const { return language_; }
    const std::string& GetAppDataFolder() const { return setup_.appDataFolder; }
    const std::string& GetPicturesFolder() const { return setup_.picturesFolder; }
    const std::string& GetMediaFolder() const { return setup_.mediaFolder; }
    // Where the updater program is looked for: "updater" in the program's folder.
    std::string UpdaterProgramPath() const;
    const std::string& GetModuleVersion() const { return moduleVersion_; }
    const std::string& GetProductTitle() const { return productTitle_; }
    // No desktop version this console knows runs here: always -1, so nothing that depends on
    // one (the taskbar buttons) is offered.
    int GetOsIndex() const { return -1; }
    // The words the text layout makes links of (its lists serve the whole program).
    const std::vector<QChar>& GetLinkDelimiters() const { return LinkDelimiters(); }
    const std::vector<QString>& GetLinkPrefixes() const { return LinkPrefixes(); }
    bool OwnsInstanceMarker() const;

    // Set once by the exit command, never cleared: from then on the frame, the call manager and
    // the update client start no new work.
    bool ClosingFlag() const { return closingFlag_; }
    void SetClosingFlag() { closingFlag_ = true; }

    // A request to end (a signal) while InitInstance still runs: a start-up notice that waits for
    // its OK goes at once, and none is shown after it (their texts go to standard error), so the
    // start asks nothing of an operator who is not there; the caller ends the console once
    // InitInstance returns.
    void EndDuringStart();
    bool EndRequestedDuringStart() const { return endDuringStart_; }

private:
    void InitFolders();
    // The profiles' folder, without its trailing separator.
    std::string ProfileFolder() const;
    // Makes the profile's folders and takes its marker, where the GUI thread does not wait for
    // their disk; false when the start ends here (another console holds the profile, or its
    // folder cannot be used).
    bool TakeProfileMarker();
    // Start-up ends here with that exit code.
    bool EndEarly(int exitCode);
    // The profile is held by another console: this start hands its number over (or asks it to
    // come forward), or says that another console runs.
    bool EndAsSecondConsole(const std::string& markerPath);
    void OpenHandOverChannel();
    bool CreateFolder(std::string& folder, const std::string& name);
    bool LoadProfile();
    bool KeyringAsks() const;
    // The settings and the history that could not be opened are told now, with why.
    void TellWhatCouldNotBeOpened();
    void FitMainWindow();
    void OnThreadMessage(Message& message);
    // Runs work on a thread of its own while the GUI thread goes on answering (what is posted to
    // it, the boxes work asks to show, an end asked for); a work that takes long brings up the
    // start-up window. For the start's work on the profile's files, whose disk may be slow.
    void RunOffTheGuiThread(const std::function<void()>& work);
    // Either may be called from the profile's opening on a thread of its own: the box shows on the
    // GUI thread, and the caller waits for it.
    void ShowMessage(const std::string& text);
    // A notice that does not wait for the operator (see WinProfile::SetNoticeSink).
    void ShowNotice(const std::string& text);
    // What the exit drops, made with the history it counts, and the count the bound makes of it.
    ExitLosses& Losses();
    // The run changed a setting that is not saved yet.
    bool SettingsChanged() const;
    ExitDeadline::Count CountAtTheBound();

    Setup setup_;
    std::unique_ptr<ProcessLauncher> ownLauncher_;
    std::unique_ptr<MessageLoop> loop_;
    std::unique_ptr<AppSettingsFile> settings_;
    std::unique_ptr<UpdaterFactory> updaters_;
    std::unique_ptr<InstanceLock> instanceMarker_;
    std::unique_ptr<HandOverChannel> handOver_;
    int exitCode_ = 0;
    std::unique_ptr<LogStream> log_;
    std::unique_ptr<WinProfile> profile_;
    // Shown from before the profile opens until the frame is shown, while the keyring asks.
    std::unique_ptr<StartUpWindow> startUp_;
    // Before the frame: its tips take no clicks from the first one on.
    std::unique_ptr<TransparentTips> tips_;
    std::unique_ptr<CMainFrame> frame_;
    uint16_t language_ = 1033;
    std::string moduleVersion_;
    std::string productTitle_ = "Halyx Console";
    std::map<uintptr_t, TargetHandle> relayTargets_;
    uintptr_t nextRelayKey_ = 1;
    bool closingFlag_ = false;
    bool endDuringStart_ = false;
    // The start's work on the profile's files runs on a thread of its own now.
    bool startWorkRunning_ = false;
    // While that work runs: what shows the start's own window once the disk is slow to answer.
    QTimer* slowStart_ = nullptr;
    // When InitInstance began: a start slow from then on shows its own window.
    std::chrono::steady_clock::time_point startBegan_;
    // The exit's write of the layout (BeginExitWrites); joined by SaveConfiguration and the end.
    std::thread appSettingsWriter_;
    std::atomic<bool> appSettingsWriting_{false};
    // Whether that writer saved the layout (read once it is joined).
    std::atomic<bool> appSettingsSaved_{true};
    // What the exit's bound tells it drops; shared with the layout's writer and the bound.
    std::shared_ptr<ExitLosses> exitLosses_;
    // The bound of the exit, from its beginning to its last save.
    std::unique_ptr<ExitDeadline> exitDeadline_;
};
