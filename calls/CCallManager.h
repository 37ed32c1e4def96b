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
#include "callcontrol/WorkerLinks.h"
#include "calls/CallEvents.h"
#include "calls/CallManagerState.h"
#include "calls/CallRecord.h"
#include "calls/LegStateMachine.h"
#include "calls/VoiceMailPlayback.h"
#include "calls/WatchListRegistration.h"
#include "messages/subscription/DialogInfo.h"
#include "platform/Clock.h"
#include "platform/Message.h"
#include "platform/MessageTarget.h"
#include "platform/TargetHandle.h"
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
// and runs the leg-state machine, and tells the panes through their listener slots. Its parts
// (the call events, the leg-state machine, the registration and watch list) share one
// CallManagerState with it and reach nothing else of it.
//
// Threads: everything runs on the GUI loop's thread except the workers, which touch only their
// command record (with its own copy of the connection settings), the call control's thread-safe
// requests, the atomic flags and the command events, and report
// back by posting. The destructor waits for every worker.
class CCallManager : private CallManagerState::Owner {
public:
    // A worker's task: the command, a file path and a voice-mail message id, and the connection
    // settings as they were when it started.
    struct CommandRecord {
        int32_t command = 0;
        std::string text;
        int64_t number = 0;
        int64_t size = 0;  // a download's size as listed; 0 when none was
        std::string server;
        uint16_t port = 0;
        int requestTimeout = 30;
        std::string user;
        std::string password;
        bool secure = false;
    };

    // The manager's timers.
    using enum CallManagerState::Timer;

    explicit CCallManager(Clock& clock = Clock::Steady());
    ~CCallManager() override;
    CCallManager(const CCallManager&) = delete;
    CCallManager& operator=(const CCallManager&) = delete;

    // Binds the manager to the GUI loop, the shell and the profile's live settings (which must
    // outlive it); makes the call control and the manager's copy of the settings. False when a
    // part cannot be made.
    bool Create(MessageLoop& loop, ShellServices& shell, WinConfig& profileConfig);
    void DestroyWindow();

    TargetHandle Handle() const;
    // Where the call and event requests go: the call control, unless a test put another sender
    // in (null puts the call control back).
    void SetRequests(CallRequests* requests);
    void SetEventRequests(EventRequests* requests);
    void AddListener(CallManagerListener& listener) { state_.AddListener(listener); }
    const std::vector<CallManagerListener*>& Listeners() const { return state_.Listeners(); }
    // The clock the manager and its panes read the time from.
    Clock& GetClock() const { return state_.GetClock(); }

    // ---- the call legs: the table to count, and its records only inside their guards ----
    const CallTable& Calls() const { return state_.Calls(); }
    CallLock CreateCallRecord(uint64_t callId) { return state_.Calls().CreateCallRecord(callId); }
    CallLock FindCallRecord(uint64_t callId) { return state_.Calls().FindCallRecord(callId); }
    CallLock FindCallByGuiId(int32_t guiId) { return state_.Calls().FindCallByGuiId(guiId); }
    CallLock FindCallByGUID(const std::string& guid) { return state_.Calls().FindCallByGUID(guid); }
    void DestroyAllCalls() { state_.Calls().DestroyAllCalls(); }

    // ---- connection ----
    // Where the link stands; changed only through the operations below.
    const ConnectionStatus& Connection() const { return state_.Connection(); }
    void Connect();
    void Disconnect(bool user, bool shuttingDown) override;
    // The operator (or, for a disconnect, the system going to sleep) asks for the link or for its
    // end: no automatic reconnection follows, and the first failure shows its balloon again. A
    // console that is not set up (no server of the operator's) stays disconnected.
    void ConnectByUser();
    void DisconnectByUser();
    // A lost link is re-established automatically again.
    void EnableAutoReconnect();
    // The first failure from now on shows its balloon.
    void ResetReconnectAttempts();
    // The coming disconnect (a settings change) passes without a balloon.
    void MarkQuietDisconnect();
    // The end of the link shows no balloon (the console is closing or the wizard ends it).
    void MarkShuttingDown();
    // The console is shutting down: no balloon and no automatic reconnection, and the file
    // transfers on links of their own are cut short, so their workers end at once, as does a
    // sign-in under way (its link is ended).
    void BeginShutDown();
    // The system woke up: a sign-out the sleep cut short is over, and the next connection starts
    // afresh with automatic reconnection.
    void ResumeAfterSleep();
    // The profile's settings changed (and the file already holds them: the settings' own
    // write-back stores them, with the watched list a new server starts afresh): connection
    // settings that differ from the manager's copy end the link and sign in again with them,
    // emptying the histories for a new server or user name; otherwise the watched cards are
    // brought in line.
    void OnConfigChanged();
    // The manager's copy of the settings takes the profile's as they are now.
    void RefreshConfigCopy() { state_.RefreshConfigCopy(); }
    // The settings as the manager last took them.
    const WinConfig* ConfigCopy() const { return state_.ConfigCopy(); }
    // Waits up to the time for every command event; true when all are set.
    bool WaitForCommands(uint32_t timeoutMs) const;

    // ---- placing and controlling calls ----
    bool MakeCall(bool serviceCall, const std::string& number, const std::string& displayName,
                  int32_t guiId);
    int InterceptCall(uint64_t callId);
    int ParkCall(int32_t guiId, const std::string& parkTarget);
    // The operator's own hold of the slot's call: a joined call is parted and the exchange asked
    // to hold the party; a call so held is asked back, and joined again once the exchange has
    // let it go. 1 when a request went out, 0 when the call is neither.
    int HoldOrRetrieveCall(int32_t guiId);
    void TransferCall(CallRecord& record, const std::string& target, int32_t guiId);
    // The record is destroyed through its guard when no call is left to go back to.
    void CancelTransfer(CallLock& record);
    int CloseCall(uint64_t callId, int32_t& guiId);
    bool GetActiveCalls();
    void AddActiveCall(uint64_t callId) { state_.AddActiveCall(callId); }
    void SetActiveCall(uint64_t callId) { state_.SetActiveCall(callId); }
    void RemoveActiveCall(uint64_t callId) { state_.RemoveActiveCall(callId); }

    // ---- registration and the watch list (WatchListRegistration) ----
    // 1 when line 0 is registered or waiting for the extension list, 0 when not possible.
    int Register() { return registration_.Register(); }
    // 1 when something was registered (and is now cancelled), else 0.
    int Unregister() { return registration_.Unregister(); }
    // 1, or 0 without line 0.
    int RegisterWatchExtensions() { return registration_.RegisterWatchExtensions(); }
    // The operator removes a card: its subscriptions, its phone and its watch-list entry go. The
    // phone is destroyed; the reference must not be used afterwards.
    void RemovePhone(WatchedPhone& phone) { registration_.RemovePhone(phone); }
    // The operator renames a card, or with restore gives it the exchange's name again.
    void RenameCard(WatchedPhone& phone, const std::string& name, bool restore) {
        registration_.RenameCard(phone, name, restore);
    }
    HudLine* FindLine(int32_t lineId) { return registration_.FindLine(lineId); }
    // The phone of an extension on a line: the own phone for the line's own extension.
    static WatchedPhone* FindLinePhone(HudLine& line, const std::string& extension) {
        return WatchListRegistration::FindLinePhone(line, extension);
    }

    // ---- state the windows and tests read; changed only by the manager's own operations ----
    // RegistrationState: 0 none, 1 waiting for the extension list, 2 extension list received.
    int32_t RegistrationState() const { return registration_.State(); }
    // The watched extensions of the registration are still being made, a slice a turn.
    bool IsRegisteringWatch() const { return registration_.IsRegisteringWatch(); }
    uint64_t ExtensionsExamined() const { return registration_.ExtensionsExamined(); }
    // The call the dialer's actions apply to (0: none), and the calls that can become it, oldest
    // first.
    uint64_t ActiveCall() const { return state_.ActiveCalls().Current(); }
    const std::list<uint64_t>& ActiveCalls() const { return state_.ActiveCalls().Ids(); }
    // The local leg whose service code waits until the operator's other calls are held; 0 none.
    uint64_t PendingServiceCall() const { return state_.PendingServiceCall(); }
    // The ring-back sound file is present on the exchange.
    bool RingBackOnExchange() const { return state_.RingBackOnExchange(); }
    // A speed-dial download is under way; a second one waits for it to end.
    bool SpeedDialBusy() const { return speedDialBusy_.load(); }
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

    // ---- events, files and sounds ----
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
                    const std::string& subtype) {
        return events_.SendIM(number, body, type, subtype);
    }
    void UpdateOnlineStatus(const std::string& extension, const std::string& status);
    void UpdateCustomOnlineStatus(WatchedPhone& phone, const std::string& note);

    int DownloadSpeedDialFile();
    int DownloadPresenceFile();
    int DeleteVoiceMailFile(int32_t messageId, int64_t time, uint32_t flags);
    // Plays the message's file, or downloads it first; listedSize is the size the mailbox list
    // gave, 0 when none, which bounds the download.
    bool PlayVoiceMailFile(int32_t messageId, int64_t time, uint32_t flags, int64_t listedSize = 0);
    void StopWave();

private:
    // ---- CallManagerState::Owner ----
    void StartGuidWorker(uint64_t callId) override;
    void SetTimer(uint32_t id, uint32_t ms) override;
    void KillTimer(uint32_t id) override;
    // QueueSipPhone as the workers read it: kept apart from the settings, which only the GUI
    // thread touches.
    void SetWorkerExtension(const std::string& extension) override;
    std::string WorkerExtension() const;

    int64_t HandleMessage(Message& message);
    void OnTimer(uint32_t id);
    // A burst's events are handed on (handOn hands one piece on and answers whether some are
    // left) behind what else waits in the queue, the windows' paints among the pieces: the
    // first event posts endCode to the manager, and each endCode hands a piece on and posts
    // itself again while some are left. A loop that is closing takes no post, and then the
    // whole burst is handed on at once.
    void OnBurstEvent(bool first, MessageCode endCode, const std::function<bool()>& handOn);
    void OnBurstEnd(MessageCode endCode, const std::function<bool()>& handOn);

    // ---- connection (CCallManagerConnection.cpp) ----
    void OnConnected();
    void OnDisconnected(int32_t cause);
    void StartSignOut();
    void StartCommand(int32_t command, const std::string& text = {}, int64_t number = 0,
                      int64_t size = 0);
    void RunCommand(CommandRecord& record);
    void CommandFinished(int32_t command);

    // ---- call-GUID workers ----
    void GuidThread(uint64_t callId);
    // The park's unjoin: the record first when it is the originator, else its peer first.
    int UnjoinForPark(CallRecord& record, CallRecord& peer);

    // ---- files (CCallManagerFiles.cpp) ----
    void OnFileListReceived(Message& message);
    void OnVoiceMailList(Message& message);
    void OnSpeedDialFileReady(Message& message);
    void OnPresenceFileReady(Message& message);
    // The file commands 2, 3, 5, 6, 7 and 9 of a worker.
    void RunFileCommand(CommandRecord& record);
    // A wave that cannot be played is logged and the voice-mail pane says why.
    void PlayWave(const std::string& path, int32_t messageId);
    // device: the one the notice is about (0: unknown). A notice about a device that is no
    // longer the playing one, say one stopped while its end was on the way, changes nothing. A
    // device that failed while playing is reported as PlayWave reports a wave not played.
    void OnMciNotify(uint64_t notice, uint32_t device = 0);
    void ReportNotPlayed(int32_t messageId, std::string reason);

    CallManagerState state_;
    std::atomic<bool> speedDialBusy_{false};
    VoiceMailPlayback playback_;
    WatchListRegistration registration_{state_};
    CallEvents events_{state_};
    LegStateMachine legs_{state_};
    // The media files on the exchange, as the last file list gave them.
    std::vector<std::string> mediaFiles_;
    MessageLoop* loop_ = nullptr;
    std::unique_ptr<CCallControl> callControl_;
    // The senders over the call control, and the ones in use (a test's recorders may replace
    // them).
    std::unique_ptr<CallRequests> ownRequests_;
    std::unique_ptr<EventRequests> ownEventRequests_;
    std::unique_ptr<MessageTarget> window_;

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
    // The second connections of the file workers.
    WorkerLinks workerLinks_;
    // A settings change asked for a new connection once the current one has ended.
    bool reconnectAfterDisconnect_ = false;

    FileViewServices* fileViews_ = nullptr;
    SoundPlayer* soundPlayer_ = nullptr;
    FileOpener* fileOpener_ = nullptr;
    TargetHandle mainWindow_;
    std::string mediaFolder_;
    mutable std::mutex workerExtensionMutex_;
    std::string workerExtension_;
};
