#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "callcontrol/TransferError.h"
#include "link/ExtCCManager.h"
#include "link/IExtCCOwner.h"
#include "link/LinkState.h"
#include "link/QueueEntry.h"
#include "link/RequestWaiter.h"
#include "platform/Clock.h"
#include "platform/Message.h"
#include "platform/Payload.h"
#include "platform/TargetHandle.h"

// Joins one exchange client to a window (a message target). Towards the exchange it offers the
// sign-in and the request operations; from the exchange it receives, on the client's network
// thread, the events the client forwards and posts each to its window as a call-control message
// (callcontrol/CallControlCodes.h) with a CallEventHeader and a payload record, which the window
// then owns. A call control made without a window posts nothing and answers arriving instant
// messages itself.
//
// Threads: the owner's thread constructs and destroys; sign-in, sign-out and the requests run on
// whatever thread calls them (the synchronous ones block it up to their wait, never the network
// thread); the event methods run on the network thread. The window is only posted to, except
// the active-calls list, which is sent.
class CCallControl : public IExtCCOwner {
public:
    // A synchronous request's result text of the call GUID holds at most this many characters
    // less one, as the call records keep it.
    static constexpr size_t kCallGuidSize = 100;
    // The waits of the size requests before a download, in ms, and the least waits of the
    // downloads themselves, in seconds.
    static constexpr uint32_t kVoiceMailSizeWaitMs = 10000;
    static constexpr uint32_t kFileInfoWaitMs = 5000;
    static constexpr uint32_t kVoiceMailLeastWaitSeconds = 10;
    static constexpr uint32_t kFileLeastWaitSeconds = 30;
    // The largest voice message taken: over an hour of 16-bit sound at 8 kHz, which no message
    // of a mailbox reaches.
    static constexpr int64_t kMaxVoiceMailSize = 64 * 1024 * 1024;

    // targetWindow: the receiver of the call-control messages, or an empty handle for none. tag:
    // its low byte goes into every header. clock: measures every wait of the client and of the
    // synchronous requests; it must outlive the call control.
    CCallControl(TargetHandle targetWindow, int32_t tag, Clock& clock = Clock::Steady());
    // Forgets the window first, so events the ending network thread still forwards post
    // nothing, then stops the client.
    ~CCallControl() override;
    CCallControl(const CCallControl&) = delete;
    CCallControl& operator=(const CCallControl&) = delete;

    // ---- sign-in and sign-out ----

    // Connects and signs in with the digest of user name, password, the time of now and the
    // client identifier; the password never travels. Waits up to ExtCCManager::kSignInWaitMs for
    // the answer. True when the link is signed in (Ready); otherwise the link has been ended and
    // the window receives WM_CC_DISCONNECTED with the cause.
    bool Login(const std::string& host, uint16_t port, int requestTimeout, const std::string& user,
               const std::string& password);
    bool Disconnect();
    void SetRequestTimeout(int seconds);
    void SetSecureConnection(bool secure);

    LinkState GetLinkState() const;
    // The number of the current (or last) link, which every header carries.
    uint32_t LinkNumber() const;
    ExtCCManager* GetClient() const { return client_.get(); }
    int32_t GetTag() const { return tag_; }

    // ---- asynchronous requests ----
    // Each sends nothing and returns 0 unless the link is Ready; otherwise it queues its request
    // and returns 1 (or the id named). What the exchange answers reaches the window as a
    // call-control message (a fault or time-out as WM_CC_REQUEST_FAILED).

    // Has the exchange create a call leg from the originator to the destination address; the
    // new call id is written to callId (0 when nothing was sent). Empty display and second texts
    // travel as " ", so the positions after them stay in place.
    bool CreateCall(uint64_t& callId, const std::string& originator, const std::string& destination,
                    const std::string& display, const std::string& second, int serviceType);
    bool CloseCall(uint64_t callId);
    bool TransferCall(uint64_t callId, const std::string& target, const std::string& text);
    bool JoinCalls(uint64_t firstCallId, uint64_t secondCallId);
    bool UnjoinCalls(uint64_t firstCallId, uint64_t secondCallId);
    bool PlayMessage(uint64_t callId, const std::string& fileName, int16_t value);
    // flag not 0: hold; 0: take back.
    bool HoldCall(uint64_t callId, int flag);
    bool ParkCall(uint64_t callId, const std::string& target);
    bool SplitCall(uint64_t callId);
    // The exchange answers with the calls list of the extension (WM_CC_CALLS_LIST).
    bool GetActiveCalls(const std::string& extension);
    bool RedirectCall(uint64_t callId, const std::string& target, const std::string& callerId,
                      const std::string& displayName);
    // Each returns the new subscription id, which the exchange's notifications carry.
    uint64_t SubscribeMail(const std::string& extension);
    uint64_t SubscribeDialog(const std::string& extension);
    uint64_t SubscribePresence(const std::string& extension);
    uint64_t SubscribeCDR();
    uint64_t SubscribeExtList();
    bool Unsubscribe(uint64_t subscriptionId);
    // flag 1: the console takes the extension's instant messages; 0: it no longer does.
    bool IncomingIMHandling(const std::string& extension, int flag);
    // Reports on a received instant message: flag 1 taken (code then unused), 0 refused with
    // the reason code.
    bool ResponseIM(uint64_t messageId, int flag, int code);
    // Sends an instant message; returns its message id, which the delivery report
    // (WM_CC_IM_RESPONSE) carries, or 0 when an empty content text or a recipient address that
    // does not parse kept it from going out.
    uint64_t SendIM(const std::string& from, const std::string& recipient,
                    const std::string& displayName, const std::string& userName,
                    const std::string& type, const std::string& subType, const std::string& body);
    bool UpdateOnlineStatus(const std::string& extension, const std::string& status);
    bool UpdateCustomOnlineStatus(const std::string& extension, const std::string& status,
                                  const std::string& note);
    // Nothing is sent and 0 returned for an empty list.
    bool DeleteVoiceMail(const std::string& extension, const std::vector<int32_t>& messageIds);

    // ---- synchronous requests ----
    // Each returns false and sends nothing unless the link is Ready, blocks the calling thread
    // until the answer or its wait has run out, and writes how it ended into error.

    // Whether a request succeeded is decided by its answer alone: a request that failed without
    // one (its time-out on the network thread, a fault, the end of the link) is a failure, and
    // an answer is not discarded because the link ended right after it.

    // The GUID the exchange gave the call, at most kCallGuidSize - 1 characters (a longer one is
    // no GUID of the exchange's and fails). True when the exchange answered.
    bool GetCallGUID(uint64_t callId, std::string& guid, TransferError& error);
    // The names of the extension's media files on the exchange. True, with the list (perhaps
    // empty), when the exchange answered.
    bool GetFiles(const std::string& extension, std::vector<std::string>& files,
                  TransferError& error);
    // Uploads one local file for the extension under its file name. True when the exchange took
    // it ("OK").
    bool FileTransfer(const std::string& extension, const std::string& localPath,
                      TransferError& error);
    // The downloads: one voice-mail message, the exchange's speed-dial file or its
    // presence-status list, into the local file. The bytes go into a file beside it, which
    // replaces the local file only once it came whole and the exchange reported the transfer
    // complete; otherwise it is removed and a local file from before stays as it was. True when
    // the local file was replaced. A voice message is taken only when the exchange's size answer
    // is within listedSize, the size its mailbox list gave (0: none given), and within
    // kMaxVoiceMailSize; otherwise nothing is downloaded and the error is TooLarge. A FileError
    // leaves the errno of the failing file call in fileError (when given): the disk's cause, which
    // the exchange's answer never overrides.
    bool TransferVoiceMail(const std::string& extension, const std::string& localPath,
                           int32_t messageId, int64_t listedSize, TransferError& error,
                           int* fileError = nullptr);
    bool TransferGlobalSpeedDial(const std::string& localPath, TransferError& error);
    bool TransferPrsList(const std::string& localPath, TransferError& error);

    // ---- the events the client forwards (network thread) ----

    void OnCallArrived(uint64_t id, const PartyInfo& from, const PartyInfo& to, uint64_t origCallId,
                       const XmlRpcValue* ext, const std::string& callGuid) override;
    void OnCallStateChanged(uint64_t id, int state, int errorCode) override;
    void OnMessagePlayed(uint64_t id) override;
    void OnDTMFInjected(uint64_t id) override;
    void OnDtmfDigitReceived(uint64_t id, char digit) override;
    void OnCallHeld(uint64_t id, bool held, bool flag) override;
    void OnCallParked(uint64_t id, const std::string& text, bool parked) override;
    void OnSubscribeResponse(uint64_t id, bool result, int code) override;
    void OnMailArrived(uint64_t id, const PartyInfo& sender, const std::string& time, int duration,
                       int mailId) override;
    void OnCDRArrived(uint64_t id, int number, const CdrInfo& record,
                      const CdrStatistics* statistics) override;
    void OnVMListArrived(uint64_t id, const VoiceMailInfoList& messages) override;
    void OnDialogArrived(uint64_t id, const DialogInfoList& dialogs) override;
    void OnExtListArrived(uint64_t id, const ExtListEntryList& extensions) override;
    void OnMWIListArrived(uint64_t id, const MwiInfoList& entries) override;
    // Sent, not posted: returns once the window has handled the list, or at once when the
    // window's loop cannot take it (closing, or waiting on this very thread).
    void SendCallsList(uint64_t id, const std::string& text,
                       const ActiveCallInfoList& calls) override;
    void OnPresenceListArrived(uint64_t id, bool dndPresent, int dnd, bool fwdPresent, int fwd,
                               bool cwPresent, int cw, bool statusPresent,
                               const std::string& status) override;
    void OnCallOriginated(uint64_t id, const std::string& ext, const PartyInfo& from,
                          const PartyInfo& to, const std::string& pattern) override;
    void OnCallOriginatedEx(uint64_t id, const std::string& ext, const PartyInfo& from,
                            const PartyInfo& to, const std::string& pattern,
                            const std::string& dialedNumber) override;
    void OnCallIsSplit(uint64_t id, uint64_t firstCallId, const PartyInfo& firstParty,
                       uint64_t secondCallId, const PartyInfo& secondParty) override;
    void OnUpdateCustomOnlineStatus(uint64_t id, const std::string& extension,
                                    const std::string& status, const std::string& note) override;
    // Without a window the message is answered as taken at once; a party that cannot be shown
    // is answered as refused (reason 4) and not posted. Otherwise the window answers it.
    void OnIMArrived(uint64_t id, const std::string& from, const PartyInfo& contact,
                     const PartyInfo& to, const MsgContent& content) override;
    void OnResponseIM(uint64_t id, int a, int b) override;
    void OnImTaken(uint64_t id) override;
    void OnRequestFailed(uint64_t id, int code, const std::string& text) override;
    void OnDisconnected(int32_t cause) override;

private:
    // What a waited request left: whether the network thread released the waiter (an answer,
    // a time-out of the request or the end of the link) before the wait ran out, and the results.
    struct Waited {
        bool released = false;
        RequestResults results;
    };

    bool IsReady() const;
    // Queues a request without a waiter; false when there is no signed-in link.
    bool Queue(std::unique_ptr<XmlRpcMethod> method);
    // Queues the entry's request with a new waiter and waits up to waitMs on the client's clock.
    Waited QueueAndWait(QueueEntry entry, uint32_t waitMs);
    uint32_t RequestWaitMs() const;
    TransferError FailureWithoutAnswer() const;
    // Queues the entry's request and waits the usual time for it: true when the exchange
    // answered it (its results in waited); otherwise error says why not.
    bool WaitForAnswer(QueueEntry entry, Waited& waited, TransferError& error);
    // A size request, then the download of that many bytes beside localPath with a wait of the
    // larger of size >> sizeShift and leastWaitSeconds (a stalled download ends much sooner: the
    // link gives it up), then the rename onto localPath.
    bool Download(std::unique_ptr<XmlRpcMethod> sizeRequest, uint32_t sizeWaitMs,
                  const std::function<std::unique_ptr<XmlRpcMethod>(int32_t size)>& transfer,
                  const std::string& localPath, unsigned sizeShift, uint32_t leastWaitSeconds,
                  int64_t largest, TransferError& error, int* fileError = nullptr);

    // The window, or an empty handle once the call control is ending.
    TargetHandle Window() const;
    bool HasWindow() const { return Window().IsValid(); }
    Payload Header(uint64_t id) const;
    void Post(MessageCode code, Payload header, Payload payload, int64_t lParam = 0) const;
    // An originated call's offer (dialedNumber empty for the plain report), when its parties
    // read.
    void PostOrigination(MessageCode code, uint64_t id, const std::string& ext,
                         const PartyInfo& from, const PartyInfo& to, const std::string& pattern,
                         const std::string& dialedNumber);
    // Posts what the exchange reported as the event that carries it, filled by fill, while the
    // window is there.
    template <typename Event, typename Fill>
    void PostEvent(MessageCode code, uint64_t id, const Fill& fill) const {
        if (!HasWindow()) {
            return;
        }
        auto event = std::make_unique<Event>();
        fill(*event);
        Post(code, Header(id), std::move(event));
    }

    const int32_t tag_;
    mutable std::mutex windowMutex_;
    TargetHandle targetWindow_;
    // Last, so it goes first: its thread ends while the members it reaches are still there.
    std::unique_ptr<ExtCCManager> client_;
};
