#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Thread.h"
#include "base/ThreadMutex.h"
#include "link/DisconnectCause.h"
#include "link/DocumentReader.h"
#include "link/FailureType.h"
#include "link/IExtCCOwner.h"
#include "link/LinkConnector.h"
#include "link/LinkForwarder.h"
#include "link/LinkLife.h"
#include "link/LinkState.h"
#include "link/LinkStream.h"
#include "link/LinkTrace.h"
#include "link/QueueEntry.h"
#include "link/RawFilePhase.h"
#include "link/RequestTable.h"
#include "link/SendQueue.h"
#include "link/TlsContext.h"
#include "link/WakeSocket.h"
#include "link/WriteBuffer.h"
#include "platform/Clock.h"
#include "platform/TimedEvent.h"
#include "socket/BsdSocket.h"

class XmlRpcResponseMethod;

// The client end of one connection to the exchange's call-control service, plain or TLS.
//
// Each client owns a network thread that alone reads and writes the exchange socket: it cuts
// the received text into documents at CR LF CR LF, answers every call of the exchange at once and
// runs it against this client (which forwards what the owner needs), writes the queued requests,
// matches their answers (a fault, which names no request, fails the oldest request written),
// fails requests that wait longer than the request time-out, ends a link on which the exchange
// has fallen silent, and fails everything when the link ends. The client asks the exchange
// whether it is still there ("getsysteminfo") when a request times out after a whole request
// time-out without a byte from it, and when a signed-in link has carried nothing from it for
// kQuietQuestionSeconds; an exchange from which nothing comes within the question's time is
// silent. Other threads only queue messages (Enqueue) and wake the thread with one byte on a
// loopback UDP socket.
//
// Threads: the owner's thread constructs, destroys, connects (SConnect), disconnects and queues;
// any thread may queue. Everything else runs on the network thread, including every IExtCCOwner
// call. The link state is read by any thread without a lock.
//
// Its parts: LinkLife (the link's state, cause, cancel, loss and whether the exchange is heard
// from), LinkConnector (the connect, its wait and the TLS handshake, on the connecting thread),
// LinkStream (the socket and its TLS connection, read and closed), WakeSocket (the thread's
// wake-up), SendQueue (the messages queued and not yet written), WriteBuffer (the written text
// the socket has not taken yet), RequestTable (the requests written and waiting for their
// answers, matched and timed out), DocumentReader (the received text cut into documents, within
// the size bound), LinkForwarder (what the exchange's calls and answers tell the owner) and
// RawFilePhase with LinkPhaseSocket (one upload or download on the socket); the network thread's
// loop is RPCProcessing.
class ExtCCManager : public LinkForwarder {
public:
    static constexpr int kDefaultRequestTimeout = 20;
    static constexpr uint32_t kSignInWaitMs = 5000;
    static constexpr uint32_t kDisconnectWaitMs = 3000;
    static constexpr uint32_t kStopWaitMs = 5000;
    static constexpr size_t kReadSize = 16384;
    static constexpr size_t kTlsReadSize = 16383;
    // Reads in a row that one pass of the network thread makes while each fills the read area.
    static constexpr int kFullReadsPerPass = 32;
    // The largest received document the client reads. The largest a real exchange sends is the
    // extension list: 50,000 extensions come to about 22 MB, so this leaves room for longer
    // names. A document beyond it is skipped to its end, not kept: a peer that never ends its
    // document must not make the console hold unbounded memory, and must not end the link.
    static constexpr size_t kMaxDocumentSize = 64u << 20;
    // Answers and requests the exchange does not take off the socket beyond this end the link.
    static constexpr size_t kMaxPendingOutput = 4u << 20;
    // A raw phase whose peer neither sends nor takes a byte for this long fails, and ends the
    // link, whose stream is then out of step.
    static constexpr int kPhaseStallSeconds = RawFilePhase::kStallSeconds;
    // A signed-in link on which nothing has come for this long is asked whether the exchange is
    // still there, and lost when nothing comes within the request time-out, at most
    // kQuietAnswerSeconds. An idle link thus costs one small request and its answer a minute, and
    // an exchange that fell silent (or whose packets are dropped) is lost within 100 s.
    static constexpr int kQuietQuestionSeconds = 60;
    static constexpr int kQuietAnswerSeconds = 40;

    using TraceSink = LinkTraceSink;

    // Starts the network thread. owner may be null (nothing is reported). clock measures the
    // request, connect, sign-in and phase time-outs; it must outlive the client.
    explicit ExtCCManager(IExtCCOwner* owner, Clock& clock = Clock::Steady());
    // Stops the network thread and closes a link still open without reporting it; requests still
    // queued or pending are dropped and their waiters released.
    ~ExtCCManager() override;
    ExtCCManager(const ExtCCManager&) = delete;
    ExtCCManager& operator=(const ExtCCManager&) = delete;

    // Connects and signs in (owner's thread): resolves host, connects (and sets up TLS when the
    // secure flag is set), queues "sauthenticate" with user, time text and digest, and waits up to
    // kSignInWaitMs for its answer. True when the link is Ready. A failure is reported to the
    // owner as OnDisconnected with its cause; a link that was made but not signed in is ended
    // before this returns, so a late answer never makes it Ready behind the caller's back.
    // False at once, with nothing reported, when the link is not Idle.
    bool SConnect(const std::string& host, uint16_t port, int requestTimeout,
                  const std::string& user, const std::string& timeText, const std::string& digest);
    // True at once when Idle; otherwise asks the network thread to end the link and waits up to
    // kDisconnectWaitMs. Returns whether the link ended (a connect may already have followed).
    bool Disconnect();
    // Ends every wait of the client for good, from any thread, without waiting itself: a connect,
    // a TLS handshake or a sign-in under way fails at once, a link is ended as by Disconnect, a
    // raw phase stops, every caller waiting for an answer is released, and whatever is queued or
    // connected later fails at once. For an owner that is going and must join the thread that
    // uses the client.
    void Cancel();

    // Moves the entry to the back of the send queue and wakes the network thread. Any thread.
    // Without a link (Idle) or once cancelled, the entry is dropped and its waiter released.
    void Enqueue(QueueEntry&& entry);

    // Seconds; also the connect time-out. SConnect sets it from its argument.
    void SetRequestTimeout(int seconds) { requestTimeout_.store(seconds); }
    int GetRequestTimeout() const { return requestTimeout_.load(); }
    // The next connect uses TLS.
    void SetSecureConnection(bool secure) { secure_.store(secure); }
    bool IsSecureConnection() const { return secure_.load(); }

    LinkState GetLinkState() const { return life_.State(); }
    // The number of the current (or last) link: each SConnect that finds the client Idle takes
    // the next one before anything of its link can come, so whatever the owner is told of a link
    // can be told apart from what it is told of the links before and after it. Any thread.
    uint32_t LinkNumber() const { return linkNumber_.load(); }
    // The cause the next end of the link reports.
    DisconnectCause GetCause() const { return life_.Cause(); }
    // Why the last connect's secure link was refused, or why the client ended it once made (None
    // until either happened, and after each new connect); read when its cause,
    // SecureConnectionError, is reported.
    TlsRefusal GetTlsRefusal() const { return tlsRefusal_.load(); }
    // The clock the client measures its waits on; callers make their RequestWaiters on it.
    Clock& GetClock() const { return clock_; }
    // Number of live clients in the process.
    static int LiveClients() { return liveClients_.load(); }
    // Where the client's diagnostic lines go (none by default). The lines name methods, ids,
    // states and addresses; never a document, a digest or a password.
    static void SetTraceSink(TraceSink sink) { SetLinkTraceSink(sink); }

private:
    static unsigned RPCProcessingEntry(void* client);
    unsigned RPCProcessing();

    // Connect steps, on the owner's thread.
    void ReportConnectFailure(DisconnectCause cause);
    void DropStaleQueue();
    // Queues the entry unless cancelled or (but for the sign-in) without a link.
    void Push(QueueEntry&& entry, bool signIn);

    // Network thread.
    void HandleConnecting(short revents, bool polled);
    void HandleLink(short revents, bool polled);
    void ReadSocket();
    // The exchange sent handshake messages without end: the link ends as a secure-connection
    // error that says so.
    void EndFloodedLink();
    bool ProcessMessage();
    void MatchAnswer(std::string_view document);
    void StoreAnswer(const XmlRpcResponseMethod& answer, RequestResults& results);
    void SendNext();
    // Whether the answer to the client's own question may still come (or a document is part
    // read), which a file phase would take for its start signal.
    bool AnswerDue() const;
    // Appends the document to the written text and, with writeNow, hands it to the socket.
    bool BuildAndSendXml(const XmlRpcMethod* method, bool writeNow = true);
    void Flush();
    // Runs one phase right after its request document; false when the file did not move whole.
    // A phase that stalled once begun, or whose socket failed, loses the link.
    // fileError: errno of the local file's failure, when that was what failed the phase.
    RawFilePhase::Outcome RunPhase(RawFilePhase::Kind kind, FileHandle file, int64_t length,
                                   int& fileError);
    RawFilePhase::Outcome FlushBeforePhase(RawPhaseSocket& socket);
    void TimeoutScan();
    // Asks a signed-in link that has been quiet for kQuietQuestionSeconds whether the exchange is
    // still there.
    void AskWhenQuiet();
    // Asks the exchange whether it is still there ("getsysteminfo"); quiet is how long nothing
    // came, for the trace.
    void AskWhetherThere(Clock::TimePoint now, Clock::Duration quiet);
    // Ends the link as lost when a question is out and nothing at all has come since it was
    // asked, by the end of a request time-out.
    void CheckLiveness();
    // Time left until the first deadline the thread must wake for; TimePoint::max() for none.
    Clock::TimePoint NextDeadline(LinkState state) const;
    void FailAllRequests(FailureType type);
    void FailEntry(QueueEntry& entry, FailureType type);
    void OnRequestFailed(uint64_t id, FailureType type, int methodIndex);
    // Ends the current link and reports it to the owner.
    void OnDisconnected();
    void LoseLink(FailureType type);
    bool HasOutput() const { return out_.HasOutput(); }

    // LinkForwarder's seam.
    IExtCCOwner* Owner() const override { return owner_; }
    IExtCCOwner* ReadyOwner() const override;
    void FlushAnswers() override;

    IExtCCOwner* const owner_;
    Clock& clock_;

    LinkLife life_;
    LinkConnector connector_{life_};
    std::atomic<int> requestTimeout_{kDefaultRequestTimeout};
    std::atomic<bool> secure_{false};
    std::atomic<TlsRefusal> tlsRefusal_{TlsRefusal::None};
    std::atomic<bool> running_{true};
    std::atomic<uint32_t> linkNumber_{0};

    // The current link. Made by SConnect while the network thread sleeps, then the thread's.
    LinkStream stream_;
    Clock::TimePoint connectTime_{};
    std::string host_;
    uint16_t port_ = 0;
    // Serialises SConnect callers.
    ThreadMutex connectMutex_;

    DocumentReader reader_;
    WriteBuffer out_{kMaxPendingOutput};
    // The queue entry last held back for the answers due before its file phase (traced once).
    uint64_t heldSerial_ = 0;

    SendQueue queue_{life_};
    RequestTable requests_;

    TlsContext tls_;
    WakeSocket wake_;
    Clock::Watch clockWatch_;
    std::unique_ptr<Thread> thread_;

    static std::atomic<int> liveClients_;
};
