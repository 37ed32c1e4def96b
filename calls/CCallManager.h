#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Event.h"
#include "calls/ActiveCallList.h"
#include "calls/CallEvents.h"
#include "calls/CallRecord.h"
#include "calls/CallTable.h"
#include "calls/ConnectionStatus.h"
#include "calls/LegStateMachine.h"
#include "calls/VoiceMailPlayback.h"
#include "calls/WatchListRegistration.h"
#include "platform/Clock.h"
#include "platform/Message.h"
#include "platform/MessageTarget.h"
#include "platform/TargetHandle.h"
#include "protocol/DialogInfo.h"
#include "protocol/IRpcCallback.h"

class CCallControl;
class CallRequests;
class CallManagerListener;
class CardViewServices;
class DialerServices;
class EventRequests;
class FileOpener;
class FileViewServices;
class SoundPlayer;
struct ExtListEntry;
struct PresenceItem;
struct WatchedPhone;
class HudConfig;
class HudLine;
class MessageLoop;
class ShellServices;
class WinConfig;

// The commands of the manager's worker threads.
enum CallManagerCommand : int32_t {
    kCmdSignIn = 0,
    kCmdSignOut = 1,
    kCmdMediaList = 2,
    kCmdMediaListAgain = 3,
    kCmdNone4 = 4,
    kCmdUploadFile = 5,
    kCmdDownloadVoiceMail = 6,
    kCmdDownloadSpeedDial = 7,
    kCmdNone8 = 8,
    kCmdDownloadPresenceList = 9,
    kCommandCount = 10,
};

// The console's one call manager: a message target on the GUI loop that owns the exchange
// client, receives every call-control message, keeps the connection, places and controls calls
// and runs the leg-state machine, and tells the panes through their listener slots.
//
// Threads: everything runs on the GUI loop's thread except the workers, which touch only their
// command record (with its own copy of the connection settings), the call control's thread-safe
// requests, the atomic flags and the command events, and report
// back by posting. The destructor waits for every worker.
class CCallManager {
public:
    // A worker's task: the command, a file path and a voice-mail message id, and the connection
    // settings as they were when it started.
    struct CommandRecord {
        int32_t command = 0;
        std::string text;
        int64_t number = 0;
        std::string server;
        uint16_t port = 0;
        int requestTimeout = 30;
        std::string user;
        std::string password;
        bool secure = false;
    };

    // The error texts in the user-interface language as it was when the manager was made,
    // indexed by CallRecord::errorCode; any other code shows the last (generic) one.
    const std::string& ErrorText(int32_t code) const;
    static constexpr int kErrorTextCount = 6;

    explicit CCallManager(Clock& clock = Clock::Steady());
    ~CCallManager();
    CCallManager(const CCallManager&) = delete;
    CCallManager& operator=(const CCallManager&) = delete;

    // Binds the manager to the GUI loop, the shell and the profile's live settings (which must
    // outlive it); makes the call control and the manager's copy of the settings. False when a
    // part cannot be made.
    bool Create(MessageLoop& loop, ShellServices& shell, WinConfig& profileConfig);
    void DestroyWindow();
    // The one manager of the process (set by Create), or null.
    static CCallManager* Instance();

    TargetHandle Handle() const;
    CCallControl* GetCallControl() const { return callControl_.get(); }
    // Where the call requests go: the call control, unless a test put another sender in.
    CallRequests& Requests() const { return *requests_; }
    void SetRequests(CallRequests* requests);
    // The call legs the console knows of; the dialer finds and changes records through it.
    CallTable& Calls() { return calls_; }
    void AddListener(CallManagerListener& listener) { listeners_.push_back(&listener); }

    // ---- connection ----
    void Connect();
    void Disconnect(bool user, bool shuttingDown);
    void OnConfigChanged();
    // Waits up to the time for every command event; true when all are set.
    bool WaitForCommands(uint32_t timeoutMs) const;
    bool IsCommandIdle(int32_t command) const;
    void StartCommand(int32_t command, const std::string& text = {}, int64_t number = 0);

    // ---- placing and controlling calls ----
    bool MakeCall(bool serviceCall, const std::string& number, const std::string& displayName,
                  int32_t guiId);
    bool CallRemoteParty(CallRecord& local);
    void MakeIndirectCall(CallRecord& service);
    int InterceptCall(uint64_t callId);
    int ParkCall(int32_t guiId, const std::string& parkTarget);
    void TransferCall(CallRecord& record, const std::string& target, int32_t guiId);
    void CancelTransfer(CallRecord& record);
    int CloseCall(uint64_t callId, int32_t& guiId);
    bool GetActiveCalls();
    void AddActiveCall(uint64_t callId);
    void SetActiveCall(uint64_t callId);
    void RemoveActiveCall(uint64_t callId);
    // The calls-list check of a pending service call; true when it ran (a call was pending).
    bool CheckPendingServiceCall(const ActiveCallInfoList& calls);
    // The call table became empty: forget the active calls and make row 0 active.
    void OnCallTableEmptied();

    // ---- registration and the watch list (WatchListRegistration) ----
    // 1 when line 0 is registered or waiting for the extension list, 0 when not possible.
    int Register();
    // 1 when something was registered (and is now cancelled), else 0.
    int Unregister();
    // 1, or 0 without line 0.
    int RegisterWatchExtensions();
    // An extension list on the manager's own subscription: the first one registers the watch
    // list, later ones update it.
    void OnNotifyExtList(int32_t lineId, const std::vector<ExtListEntry>& entries);
    // The settings' watch list changed while connected: subscribes what was added, cancels what
    // was dropped.
    void OnSynchronize(const HudConfig& oldConfig, const HudConfig& newConfig);
    // The operator removes a card: its subscriptions, its phone and its watch-list entry go. The
    // phone is destroyed; the reference must not be used afterwards.
    void RemovePhone(WatchedPhone& phone);
    // The operator renames a card, or with restore gives it the exchange's name again.
    void RenameCard(WatchedPhone& phone, const std::string& name, bool restore);
    HudLine* FindLine(int32_t lineId);
    int RemoveOwnLine();

    // ---- state the windows and tests read; changed only by the manager's own operations ----
    // Where the link stands; the shell marks the shutdown there.
    ConnectionStatus& Connection() { return connection_; }
    const ConnectionStatus& Connection() const { return connection_; }
    // RegistrationState: 0 none, 1 waiting for the extension list, 2 extension list received.
    int32_t RegistrationState() const { return registration_.State(); }
    // The call the dialer's actions apply to (0: none), and the calls that can become it, oldest
    // first.
    uint64_t ActiveCall() const { return activeCalls_.Current(); }
    const std::list<uint64_t>& ActiveCalls() const { return activeCalls_.Ids(); }
    // The local leg whose service code waits until the operator's other calls are held; 0 none.
    uint64_t PendingServiceCall() const { return pendingServiceCall_; }
    // The ring-back sound file is present on the exchange.
    bool RingBackOnExchange() const { return ringBackOnExchange_.load(); }
    // A speed-dial download is under way; a second one waits for it to end.
    bool SpeedDialBusy() const { return speedDialBusy_.load(); }
    // Claims the speed-dial download for its caller; false while another one runs.
    bool BeginSpeedDialDownload() { return !speedDialBusy_.exchange(true); }
    void EndSpeedDialDownload() { speedDialBusy_ = false; }
    // A voice-mail file is being played here, and which message (-1 after playing stopped).
    bool PlayingVoiceMail() const { return playback_.IsPlaying(); }
    int32_t PlayingMessageId() const { return playback_.MessageId(); }
    // The device of the wave being played; 0 none.
    uint32_t MciDevice() const { return playback_.Device(); }
    uint64_t ExtListSubscription() const { return registration_.ExtListSubscription(); }
    uint64_t VoiceMailSubscription() const { return registration_.VoiceMailSubscription(); }
    // Subscription id to extension, for dialogs and for presence of the watched extensions.
    const std::map<uint64_t, std::string>& DialogSubscriptions() const {
        return registration_.DialogSubscriptions();
    }
    const std::map<uint64_t, std::string>& PresenceSubscriptions() const {
        return registration_.PresenceSubscriptions();
    }

    // The manager's timers.
    enum Timer : uint32_t {
        kTimerExtList = 1,
        kTimerSignOut = 2,
        kTimerSignOutShutdown = 3,
        kTimerReconnect = 4,
        kTimerTransferDone = 6,
        kTimerServiceCall = 7,
    };

    WinConfig* GetConfig() const { return config_.get(); }
    WinConfig* GetProfileConfig() const { return profileConfig_; }
    ShellServices& Shell() const { return *shell_; }
    DialerServices& Dialer() const;
    CardViewServices& CardView() const;
    const std::vector<CallManagerListener*>& Listeners() const { return listeners_; }
    Clock& GetClock() const { return clock_; }

    // ---- events, watch list, files and sounds (CallEvents, WatchListRegistration, files) ----
    // Where the event requests go: the call control, unless a test put another sender in.
    EventRequests& EventRequestsSender();
    void SetEventRequests(EventRequests* requests);
    // The voice-mail and contacts panes, the player of local sounds, the opener of fax files and
    // the main window (receiver of WM_MF_VOICEMAIL_DOWNLOADED); none is owned, each may be unset.
    void SetFileViews(FileViewServices* views) { fileViews_ = views; }
    void SetSoundPlayer(SoundPlayer* player) { soundPlayer_ = player; }
    void SetFileOpener(FileOpener* opener) { fileOpener_ = opener; }
    void SetMainWindow(TargetHandle mainWindow) { mainWindow_ = std::move(mainWindow); }
    // Where the ring-back sound is looked for (the program's "Media" folder unless set).
    void SetMediaFolder(const std::string& folder) {
        mediaFolder_ = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    }

    uint64_t SendIM(const std::string& number, const std::string& body, const std::string& type,
                    const std::string& subtype);
    void UpdateOnlineStatus(const std::string& extension, const std::string& status);
    void UpdateCustomOnlineStatus(WatchedPhone& phone, const std::string& note);
    void OnDliagInfoNotify(int32_t lineId, const std::string& extension,
                           const std::vector<DialogInfo>& dialogs);
    void OnPresenceChanged(int32_t lineId, const std::string& extension,
                           const std::vector<PresenceItem>& items);
    // The phone of an extension on a line: the own phone for the line's own extension.
    WatchedPhone* FindLinePhone(HudLine& line, const std::string& extension);
    // An extension list that arrives while registered.
    void UpdateExtensionList(const std::vector<ExtListEntry>& entries);
    // Subscribes the phone's dialogs and, with presence, its presence.
    void SubscribePhone(WatchedPhone& phone, bool presence);

    int DownloadSpeedDialFile();
    int DownloadPresenceFile();
    int DeleteVoiceMailFile(int32_t messageId, int64_t time, uint32_t flags);
    bool PlayVoiceMailFile(int32_t messageId, int64_t time, uint32_t flags);
    // A wave that cannot be played is logged and the voice-mail pane says why.
    void PlayWave(const std::string& path, int32_t messageId);
    void StopWave();
    // device: the one the notice is about (0: unknown). A notice about a device that is no
    // longer the playing one, say one stopped while its end was on the way, changes nothing. A
    // device that failed while playing is reported as PlayWave reports a wave not played.
    void OnMciNotify(uint64_t notice, uint32_t device = 0);

private:
    void ReportNotPlayed(int32_t messageId, std::string reason);

    // The parts of the manager, each with its own state, reach the panes, the settings, the
    // requests and the shared leg helpers through it.
    friend class CallEvents;
    friend class LegStateMachine;
    friend class WatchListRegistration;

    int64_t HandleMessage(Message& message);
    void OnTimer(uint32_t id);

    // ---- connection (CCallManagerConnection.cpp) ----
    void OnConnected();
    void OnDisconnected(int32_t cause);
    void StartSignOut();
    void RunCommand(CommandRecord& record);
    void CommandFinished(int32_t command);
    void ShowConnectionStatus(const std::string& text);

    // ---- call-GUID workers ----
    static void GuidThread(CCallManager* manager, uint64_t callId);
    void StartGuidWorker(uint64_t callId);

    // Leg helpers shared by the handlers and the operations.
    void CloseLeg(CallRecord& record);
    void StopSound(CallRecord& record);
    void Finalize(CallRecord& record);
    void PickNextActiveCall();
    // Reconnects the operator to a held party with a new local leg; the new leg's id, 0 when
    // the leg could not be requested.
    uint64_t ReconnectToHeld(CallRecord& held, bool originator, int32_t targetClass);
    // After a failed hold or park: a new local leg to the held party, or, when even that cannot
    // be requested, the end of the call (the record is destroyed and the lock released).
    void ReconnectOperator(CallLock& record, bool logStop);
    bool Join(CallRecord& a, CallRecord& b);
    bool Unjoin(CallRecord& a, CallRecord& b);
    // The park's unjoin: the record first when it is the originator, else its peer first.
    int UnjoinForPark(CallRecord& record, CallRecord& peer);
    std::string OwnPhoneDestination() const;
    int64_t Now() const;

    // ---- files (CCallManagerFiles.cpp) ----
    void OnFileListReceived(Message& message);
    void OnVoiceMailList(Message& message);
    void OnSpeedDialFileReady(Message& message);
    void OnPresenceFileReady(Message& message);
    // The file commands 2, 3, 5, 6, 7 and 9 of a worker.
    void RunFileCommand(CommandRecord& record);

    Clock& clock_;
    std::array<std::string, kErrorTextCount> errorTexts_;
    CallTable calls_;
    ConnectionStatus connection_;
    std::atomic<bool> ringBackOnExchange_{false};
    std::atomic<bool> speedDialBusy_{false};
    VoiceMailPlayback playback_;
    uint64_t pendingServiceCall_ = 0;
    ActiveCallList activeCalls_;
    WatchListRegistration registration_{*this};
    CallEvents events_{*this};
    LegStateMachine legs_{*this};
    // The media files on the exchange, as the last file list gave them.
    std::vector<std::string> mediaFiles_;
    MessageLoop* loop_ = nullptr;
    ShellServices* shell_ = nullptr;
    WinConfig* profileConfig_ = nullptr;
    std::unique_ptr<WinConfig> config_;
    std::unique_ptr<CCallControl> callControl_;
    std::unique_ptr<CallRequests> ownRequests_;
    CallRequests* requests_ = nullptr;
    std::unique_ptr<MessageTarget> window_;
    std::vector<CallManagerListener*> listeners_;

    // One manual-reset event per command, set while no worker of the command runs; the count of
    // running workers per command decides when it is set again.
    std::array<std::shared_ptr<Event>, kCommandCount> commandEvents_;
    mutable std::mutex workersMutex_;
    std::array<int, kCommandCount> runningWorkers_{};
    // Every worker thread the manager started (commands and GUID requests). A finished one is
    // joined when the next one starts, so a console that runs for days keeps no dead threads;
    // the destructor joins the rest.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Worker> workers_;
    // Starts a worker thread; workersMutex_ must be held.
    void LaunchWorker(std::function<void()> work);
    // A settings change asked for a new connection once the current one has ended.
    bool reconnectAfterDisconnect_ = false;

    // ---- events, watch list, files and sounds ----
    std::unique_ptr<EventRequests> ownEventRequests_;
    EventRequests* eventRequests_ = nullptr;
    FileViewServices* fileViews_ = nullptr;
    SoundPlayer* soundPlayer_ = nullptr;
    FileOpener* fileOpener_ = nullptr;
    TargetHandle mainWindow_;
    std::string mediaFolder_;
    // QueueSipPhone as the workers read it: kept apart from the settings, which only the GUI
    // thread touches.
    mutable std::mutex workerExtensionMutex_;
    std::string workerExtension_;
    void SetWorkerExtension(const std::string& extension);
    std::string WorkerExtension() const;
};
