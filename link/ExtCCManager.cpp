#include "link/ExtCCManager.h"

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>

#include "base/Utility.h"
#include "base/WriteLog.h"
#include "link/AnswerResults.h"
#include "link/LinkTrace.h"
#include "messages/ParseMethodCall.h"
#include "messages/session/AuthenticateResponseMethod.h"
#include "messages/session/GetSystemInfoMethod.h"
#include "messages/session/SAuthenticateMethod.h"
#include "protocol/FaultResponseMethod.h"
#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "protocol/XmlRpcResponseMethod.h"

std::atomic<int> ExtCCManager::liveClients_{0};

namespace {

std::chrono::seconds Seconds(int seconds) {
    return std::chrono::seconds(std::max(seconds, 0));
}

// Frees the entry and releases whoever waits for it; nothing is reported.
void ReleaseEntry(QueueEntry& entry) {
    if (entry.waiter) {
        entry.waiter->Complete(nullptr);
    }
    entry.Release();
}

}  // namespace

// ---- construction and destruction ----

ExtCCManager::ExtCCManager(IExtCCOwner* owner, Clock& clock)
    : owner_(owner), clock_(clock), reader_(kMaxDocumentSize) {
    // A clock that jumps (in tests) must wake the thread so it can look at its time-outs again.
    clockWatch_ = clock_.OnJump([this] { wake_.Wake(); });
    thread_ = Thread::BeginThread(&ExtCCManager::RPCProcessingEntry, this, 0);
    const int live = ++liveClients_;
    LinkTrace("ExtCC Created: %d\n", live);
}

ExtCCManager::~ExtCCManager() {
    const int live = --liveClients_;
    running_.store(false);
    wake_.Wake();
    if (Thread::WaitForThread(thread_.get(), kStopWaitMs) != 0) {
        // Threads are not killed here: every wait of the network thread is bounded or woken, so
        // it ends; the join below waits for it.
        LinkTrace("ExtCC: network thread still busy after %u ms\n", kStopWaitMs);
    }
    thread_.reset();
    clockWatch_ = Clock::Watch();
    stream_.Close();
    wake_.Close();
    // Nothing is reported any more, but no caller may be left waiting for a client that is gone.
    for (QueueEntry& entry : queue_.TakeAll()) {
        ReleaseEntry(entry);
    }
    while (std::optional<QueueEntry> entry = requests_.TakeOldest()) {
        ReleaseEntry(*entry);
    }
    LinkTrace("ExtCC Destroyed: %d\n", live);
}

unsigned ExtCCManager::RPCProcessingEntry(void* client) {
    return static_cast<ExtCCManager*>(client)->RPCProcessing();
}

IExtCCOwner* ExtCCManager::ReadyOwner() const {
    return life_.State() == LinkState::Ready ? owner_ : nullptr;
}

// ---- connect, sign-in and disconnect (owner's thread) ----

void ExtCCManager::ReportConnectFailure(DisconnectCause cause) {
    life_.SetCause(cause);
    if (owner_ != nullptr) {
        owner_->OnDisconnected(static_cast<int32_t>(cause));
    }
}

void ExtCCManager::DropStaleQueue() {
    // Requests queued while there was no link belong to no sign-in; written on the new link they
    // would reach the exchange before "sauthenticate".
    for (QueueEntry& entry : queue_.TakeAll()) {
        ReleaseEntry(entry);
    }
}

bool ExtCCManager::SConnect(const std::string& host, uint16_t port, int requestTimeout,
                            const std::string& user, const std::string& timeText,
                            const std::string& digest) {
    MutexGuard connectLock(connectMutex_);
    if (life_.State() != LinkState::Idle || life_.IsCancelled()) {
        return false;
    }
    linkNumber_.fetch_add(1);
    host_ = host;
    port_ = port;
    tlsRefusal_.store(TlsRefusal::None);

    DisconnectCause failure = DisconnectCause::HostUnreachable;
    std::unique_ptr<BsdSocket> socket = connector_.Open(host, port, failure);
    if (!socket) {
        ReportConnectFailure(failure);
        return false;
    }
    const int handle = static_cast<int>(static_cast<BsdSocket::Handle>(*socket));

    requestTimeout_.store(requestTimeout);
    life_.SetCause(DisconnectCause::ConnectionTimeout);
    connectTime_ = clock_.Now();

    SslHandle ssl;
    if (secure_.load()) {
        failure = DisconnectCause::ConnectionTimeout;
        if (!connector_.WaitConnected(handle, requestTimeout, failure)) {
            LinkTrace("SConnect: connect to %s:%u did not complete\n", host.c_str(), port);
            ReportConnectFailure(failure);
            return false;
        }
        TlsRefusal refusal = TlsRefusal::None;
        ssl = connector_.SSLConnecting(tls_, handle, host, requestTimeout, failure, refusal);
        if (!ssl) {
            if (failure != DisconnectCause::SecureConnectionError) {
                WriteLog("[CC] Secure connection to %s:%u %s", host.c_str(), port,
                         life_.IsCancelled()
                             ? "cancelled during the handshake"
                             : "timed out: the exchange did not finish the handshake in time");
            } else {
                WriteLog("[CC] Secure connection to %s:%u refused: %s", host.c_str(), port,
                         TlsRefusalLogText(refusal));
            }
            tlsRefusal_.store(refusal);
            ReportConnectFailure(failure);
            return false;
        }
    }

    DropStaleQueue();
    stream_.Open(std::move(socket), std::move(ssl));
    // The sign-in is queued while the link is still Idle, where the network thread leaves the
    // queue alone: once the state says Connecting the thread may already be awake and find the
    // connect failed, and a sign-in queued after that failure would never be released.
    auto signIn = std::make_unique<SAuthenticateMethod>();
    signIn->setParams(user, timeText, digest);
    auto waiter = RequestWaiter::Create(clock_);
    Push(QueueEntry(std::move(signIn), waiter), true);
    life_.Start(connectTime_);
    // From here on the socket and the TLS connection are the network thread's own.
    life_.Begin();
    wake_.Wake();
    waiter->Wait(kSignInWaitMs);
    if (life_.State() == LinkState::Ready) {
        return true;
    }
    // Refused, faulted or unanswered: the waiter has given up, so a late answer can no longer
    // sign the link in. End it, so the owner learns the end with its cause (1 refused, else 0).
    LinkTrace("SConnect: sign-in to %s:%u not accepted (cause %d)\n", host.c_str(), port,
              static_cast<int>(life_.Cause()));
    Disconnect();
    return false;
}

bool ExtCCManager::Disconnect() {
    const std::shared_ptr<TimedEvent> ended = life_.AskToEndAndWatch(clock_);
    if (!ended) {
        return true;
    }
    wake_.Wake();
    LinkTrace("Disconnect: waiting for the link to end\n");
    return ended->Wait(kDisconnectWaitMs);
}

void ExtCCManager::Enqueue(QueueEntry&& entry) {
    Push(std::move(entry), false);
}

void ExtCCManager::Push(QueueEntry&& entry, bool signIn) {
    if (!queue_.Push(entry, signIn)) {
        // Cancelled, or no link: nothing goes out, and nobody waits for it.
        ReleaseEntry(entry);
        return;
    }
    wake_.Wake();
}

void ExtCCManager::Cancel() {
    if (!queue_.Cancel()) {
        return;
    }
    LinkTrace("ExtCC: cancelled\n");
    // A link is ended by the network thread, which fails what is pending; what is still queued
    // while there is no link is released here, as nobody else would.
    const LinkState state = life_.AskToEnd();
    wake_.Wake();
    if (state == LinkState::Idle) {
        DropStaleQueue();
    }
}

// ---- the network thread ----

unsigned ExtCCManager::RPCProcessing() {
    // Named so that a debugger or profiler tells the network threads apart from the others.
    pthread_setname_np(pthread_self(), "extcc-network");
    while (running_.load()) {
        const LinkState state = life_.State();
        // A link that SConnect handed over just after a Cancel found none.
        if (life_.IsCancelled() && state != LinkState::Idle && state != LinkState::Closing) {
            life_.Move(state, LinkState::Closing);
            continue;
        }
        if (state == LinkState::Closing) {
            FailAllRequests(FailureType::ClosedLocally);
            OnDisconnected();
            continue;
        }
        pollfd entries[2];
        nfds_t count = 0;
        if (wake_.Handle() >= 0) {
            entries[count++] = pollfd{wake_.Handle(), POLLIN, 0};
        }
        const bool withSocket =
            stream_.IsOpen() && (state == LinkState::Connecting || state == LinkState::Connected ||
                                 state == LinkState::Ready);
        const nfds_t socketEntry = count;
        if (withSocket) {
            short events = POLLOUT;
            if (state != LinkState::Connecting) {
                events = POLLIN;
                if (HasOutput()) {
                    events |= out_.WaitsFor();
                }
            }
            entries[count++] = pollfd{stream_.Handle(), events, 0};
        }
        const int ready = poll(entries, count, wake_.PollTimeout(clock_, NextDeadline(state)));
        if (!running_.load()) {
            break;
        }
        if (ready < 0) {
            for (nfds_t i = 0; i < count; ++i) {
                entries[i].revents = 0;
            }
        }
        // Read only what poll reported: reading an empty socket costs a system call per pass.
        if (wake_.Handle() >= 0 && entries[0].revents != 0) {
            wake_.Drain();
        }
        // The owner may have asked for the end, or started a link, while the thread slept.
        if (life_.State() != state) {
            continue;
        }
        const short revents = withSocket ? entries[socketEntry].revents : 0;
        if (state == LinkState::Connecting) {
            HandleConnecting(revents, withSocket);
        } else if (state == LinkState::Connected || state == LinkState::Ready) {
            HandleLink(revents, withSocket);
        }
    }
    LinkTrace("##### Exit process data: %d\n", static_cast<int>(life_.State()));
    return 0;
}

Clock::TimePoint ExtCCManager::NextDeadline(LinkState state) const {
    if (state == LinkState::Connecting) {
        return connectTime_ + Seconds(requestTimeout_.load());
    }
    if (state != LinkState::Connected && state != LinkState::Ready) {
        return Clock::TimePoint::max();
    }
    Clock::TimePoint next = life_.AnswerDeadline();
    if (state == LinkState::Ready) {
        next = std::min(next, life_.QuietUntil(Seconds(kQuietQuestionSeconds)));
    }
    return std::min(next, requests_.Deadline(Seconds(requestTimeout_.load())));
}

void ExtCCManager::HandleConnecting(short revents, bool polled) {
    if (polled && revents != 0) {
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(stream_.Handle(), SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0 || (revents & POLLOUT) == 0) {
            // Refused or reset before the link was up: a lost link before the sign-in, which the
            // owner reconnects; a refusal is told as one.
            if (error == ECONNREFUSED) {
                life_.SetCause(DisconnectCause::ConnectionRefused);
            }
            LinkTrace("RPCProcessing: connect to %s:%u failed: %s\n", host_.c_str(), port_,
                      std::strerror(error != 0 ? error : ECONNRESET));
            LoseLink(FailureType::ClosedRemotely);
            return;
        }
        LinkConnector::KeepAliveShort(stream_.Socket());
        if (!life_.Move(LinkState::Connecting, LinkState::Connected)) {
            return;
        }
        HandleLink(0, false);
        return;
    }
    if (clock_.Now() >= connectTime_ + Seconds(requestTimeout_.load())) {
        LinkTrace("RPCProcessing: connect to %s:%u timed out\n", host_.c_str(), port_);
        FailAllRequests(FailureType::Timeout);
        OnDisconnected();
    }
}

void ExtCCManager::HandleLink(short revents, bool polled) {
    if (polled && (revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        ReadSocket();
    }
    if (!life_.IsLost() && HasOutput()) {
        Flush();
    }
    if (!life_.IsLost()) {
        SendNext();
    }
    if (!life_.IsLost()) {
        TimeoutScan();
    }
    if (!life_.IsLost()) {
        AskWhenQuiet();
    }
    if (!life_.IsLost()) {
        // A file phase held for an answer that has now failed may begin.
        SendNext();
    }
    if (!life_.IsLost()) {
        CheckLiveness();
    }
    if (life_.IsLost()) {
        LoseLink(life_.Loss());
    }
}

void ExtCCManager::ReadSocket() {
    int fullReads = 0;
    for (;;) {
        char* area = reader_.Room(kReadSize + 1).data();
        long count = 0;
        const LinkStream::Read read = stream_.Receive(area, kReadSize, kTlsReadSize, count);
        if (read == LinkStream::Read::Again) {
            return;
        }
        if (read == LinkStream::Read::Ended) {
            life_.Lose(FailureType::ClosedRemotely);
            return;
        }
        if (read == LinkStream::Read::Flooded) {
            EndFloodedLink();
            return;
        }
        reader_.Appended(static_cast<size_t>(count));
        life_.Heard(clock_.Now());
        // The answers to the calls read in this pass go out together, in the order they were
        // made, once the pass has read what it will (the caller flushes).
        while (ProcessMessage()) {
        }
        if (life_.IsLost() || !life_.IsOpen()) {
            return;
        }
        if (reader_.DropOverBound()) {
            WriteLog("[CC] A document of more than %zu bytes from %s is skipped to its end",
                     kMaxDocumentSize, host_.c_str());
        }
        if (stream_.Tls() != nullptr) {
            // Bytes OpenSSL has already taken off the socket never show in poll(): handle them
            // now, or a document would wait for unrelated later traffic.
            if (!stream_.TlsPending()) {
                return;
            }
            continue;
        }
        // A read that filled the whole area most likely left more behind it: reading on saves a
        // poll per read while the exchange sends faster than the thread handles. The bound lets
        // the queue and the time-outs have their turn under a flood.
        if (static_cast<size_t>(count) < kReadSize || ++fullReads >= kFullReadsPerPass) {
            return;
        }
    }
}

void ExtCCManager::EndFloodedLink() {
    WriteLog("[CC] Secure link to %s:%u ended: %s", host_.c_str(), port_,
             TlsRefusalLogText(TlsRefusal::HandshakeFlood));
    tlsRefusal_.store(TlsRefusal::HandshakeFlood);
    life_.SetCause(DisconnectCause::SecureConnectionError);
    life_.Lose(FailureType::ClosedRemotely);
}

bool ExtCCManager::ProcessMessage() {
    const std::optional<std::string_view> document = reader_.Next();
    if (!document) {
        return false;
    }
    if (document->empty()) {
        // An empty document is skipped; the ones behind it are handled now, not after the next
        // read.
        return true;
    }
    if (!life_.IsOpen()) {
        return false;
    }
    // Read with its length: a NUL inside a text must not cut the document short, or the whole
    // message would be lost as unreadable.
    const std::string_view text = *document;

    ParsedMethodCall call;
    try {
        call = ParseMethodCall(text);
    } catch (const std::exception&) {
        call = ParsedMethodCall();
    }
    if (call.IsUnsupported()) {
        LinkTrace("RPCProcessing: unknown or unreadable method call answered with a fault\n");
        FaultResponseMethod fault;
        fault.SetFault(1, "Unknown XML RPC method");
        BuildAndSendXml(&fault, false);
        return !life_.IsLost();
    }
    if (call.outcome == MethodCallOutcome::Parsed) {
        XmlRpcRequestMethod& method = *call.method;
        LinkTrace("Received method: %s %d\n", method.GetMethodName(), method.GetMethodIndex());
        // "process" is left unanswered: its answer is the console's to give.
        if (method.GetMethodIndex() != MethodIndex::CallArrived) {
            std::unique_ptr<XmlRpcResponseMethod> answer = method.newResponse(false);
            if (answer) {
                answer->SetId(method.GetId());
                BuildAndSendXml(answer.get(), false);
            }
        }
        if (life_.IsLost()) {
            return false;
        }
        method.execute(*this);
        call.method.reset();
        SendNext();
        return !life_.IsLost();
    }
    MatchAnswer(text);
    return !life_.IsLost();
}

void ExtCCManager::MatchAnswer(std::string_view document) {
    std::optional<RequestTable::Answered> answered = requests_.Match(document);
    if (!answered) {
        return;
    }
    QueueEntry& entry = answered->entry;
    XmlRpcResponseMethod& answer = *answered->answer;
    const bool refusal = answered->refusal;
    if (entry.waiter) {
        entry.waiter->Complete([&](RequestResults& results) {
            StoreAnswer(answer, results);
            if (entry.phaseFailed) {
                // The exchange may think the file moved; the file says otherwise.
                results.first = "FAILED";
                results.fileError = entry.phaseFileError;
            }
        });
    } else if (!entry.liveness) {
        if (refusal) {
            answer.SetId(entry.method->GetId());
        }
        answer.execute(*this);
        IExtCCOwner* owner = ReadyOwner();
        if (!refusal && owner != nullptr && entry.method->GetMethodIndex() == MethodIndex::SendIM) {
            owner->OnImTaken(entry.method->GetId());
        }
    }
    if (refusal) {
        LinkTrace("RPCProcessing: a fault taken as the answer to %s %llu\n",
                  entry.method->GetMethodName(),
                  static_cast<unsigned long long>(entry.method->GetId()));
        requests_.KeepRefused(std::move(entry.method));
    }
    entry.Release();
    SendNext();
}

void ExtCCManager::StoreAnswer(const XmlRpcResponseMethod& answer, RequestResults& results) {
    if (answer.IsFault()) {
        return;
    }
    results.answered = true;
    switch (answer.GetMethodIndex()) {
        case MethodIndex::Authenticate: {
            const auto* signIn = dynamic_cast<const AuthenticateResponseMethod*>(&answer);
            if (signIn == nullptr || !signIn->HasResult()) {
                return;
            }
            if (signIn->GetResult()) {
                life_.SetCause(DisconnectCause::Disconnected);
                life_.Move(LinkState::Connected, LinkState::Ready);
                results.first = "OK";
            } else {
                life_.SetCause(DisconnectCause::InvalidCredentials);
                results.first = "FAILED";
            }
            results.second = signIn->GetText();
            return;
        }
        default:
            StoreAnswerResults(answer, results);
            return;
    }
}

void ExtCCManager::SendNext() {
    // Wake-up bytes are drained together, so one call writes every queued message the socket
    // takes; the next one goes out only once the socket has taken the previous one whole.
    while (!HasOutput() && !life_.IsLost()) {
        if (!life_.IsOpen()) {
            return;
        }
        std::optional<QueueEntry> next = queue_.TakeFrontIf([this](const QueueEntry& front) {
            if ((front.uploadFile || front.downloadFile) && AnswerDue()) {
                // The phase reads its start signal straight off the socket: an answer still due
                // (the question whether the exchange is there, a late one) would be taken for it,
                // and the link would be out of step. It begins once they have come or failed.
                if (heldSerial_ != front.serial) {
                    heldSerial_ = front.serial;
                    LinkTrace("RPCProcessing: %s waits for the answers due before its file phase\n",
                              front.method->GetMethodName());
                }
                return false;
            }
            return true;
        });
        if (!next) {
            return;
        }
        QueueEntry entry = std::move(*next);
        // Taken before the write: once the document is out, its answer may come at any moment.
        entry.sentTime = clock_.Now();
        if (!BuildAndSendXml(entry.method.get())) {
            // A message that cannot be written is dropped, and whoever waits for it released.
            LinkTrace("RPCProcessing: a message that cannot be written was dropped\n");
            ReleaseEntry(entry);
            continue;
        }
        if (entry.uploadFile || entry.downloadFile) {
            using Kind = RawFilePhase::Kind;
            using Outcome = RawFilePhase::Outcome;
            const Outcome uploaded = entry.uploadFile
                                         ? RunPhase(Kind::Upload, std::move(entry.uploadFile),
                                                    entry.length, entry.phaseFileError)
                                         : Outcome::Moved;
            const Outcome downloaded = entry.downloadFile
                                           ? RunPhase(Kind::Download, std::move(entry.downloadFile),
                                                      entry.length, entry.phaseFileError)
                                           : Outcome::Moved;
            entry.phaseFailed = uploaded != Outcome::Moved || downloaded != Outcome::Moved;
            if (downloaded == Outcome::Overrun && entry.waiter) {
                // The link ends with the phase, so no answer comes: the caller learns the cause
                // now rather than a lost link.
                entry.waiter->Complete([](RequestResults& results) { results.overrun = true; });
            }
            // The answer follows the phase, so the request's time runs from its end.
            entry.sentTime = clock_.Now();
        }
        if (entry.method->GetKind() == XmlRpcMethod::KindRequest) {
            requests_.Add(std::move(entry));
        } else {
            entry.Release();
        }
    }
}

bool ExtCCManager::AnswerDue() const {
    // Only the client's own question is waited for: the exchange answers a file request's
    // phase in its own order, but the question is ours, and may be out at any moment.
    return !reader_.IsEmpty() || requests_.QuestionOut();
}

bool ExtCCManager::BuildAndSendXml(const XmlRpcMethod* method, bool writeNow) {
    if (method == nullptr) {
        return false;
    }
    switch (out_.Add(*method)) {
        case WriteBuffer::Added::Unwritable:
            return false;
        case WriteBuffer::Added::OverBound:
            LinkTrace("RPCProcessing: the exchange takes nothing off the link; ending it\n");
            life_.Lose(FailureType::ClosedRemotely);
            return true;
        case WriteBuffer::Added::Yes:
            break;
    }
    if (writeNow) {
        Flush();
    }
    return true;
}

void ExtCCManager::Flush() {
    if (!life_.IsLost() && !out_.Flush(stream_.Handle(), stream_.Tls())) {
        life_.Lose(FailureType::ClosedRemotely);
    }
}

void ExtCCManager::FlushAnswers() {
    if (HasOutput()) {
        Flush();
    }
}

void ExtCCManager::TimeoutScan() {
    const Clock::TimePoint now = clock_.Now();
    const auto limit = Seconds(requestTimeout_.load());
    while (std::optional<QueueEntry> entry = requests_.TakeExpired(now, limit)) {
        LinkTrace("RPCProcessing: Request failed. Method: %s. ID: %llu\n",
                  entry->method->GetMethodName(),
                  static_cast<unsigned long long>(entry->method->GetId()));
        if (life_.ShouldAsk(now, limit, limit)) {
            // Not a byte for a whole request time-out: ask whether the exchange is still there
            // before the owner hears of the failure, so that the question's time runs from now.
            AskWhetherThere(now, limit);
        }
        // The waiter is released first, so whoever learns of the failure from the owner finds
        // the caller already released.
        if (entry->waiter) {
            entry->waiter->Complete(nullptr);
        }
        OnRequestFailed(entry->method->GetId(), FailureType::Timeout,
                        entry->method->GetMethodIndex());
        entry->Release();
    }
}

void ExtCCManager::AskWhenQuiet() {
    // Only a signed-in link: before the sign-in's answer the exchange has nothing to say yet, and
    // the sign-in has a wait of its own.
    if (life_.State() != LinkState::Ready) {
        return;
    }
    const Clock::TimePoint now = clock_.Now();
    const auto answerWithin =
        std::min(Seconds(requestTimeout_.load()), Seconds(kQuietAnswerSeconds));
    if (life_.ShouldAsk(now, Seconds(kQuietQuestionSeconds), answerWithin)) {
        AskWhetherThere(now, Seconds(kQuietQuestionSeconds));
    }
}

void ExtCCManager::AskWhetherThere(Clock::TimePoint now, Clock::Duration quiet) {
    auto question = std::make_unique<GetSystemInfoMethod>();
    question->SetId(Utility::GenerateUniqueNumber());
    QueueEntry entry(std::move(question));
    entry.liveness = true;
    entry.sentTime = now;
    LinkTrace(
        "RPCProcessing: nothing heard from %s for %lld s; asking whether it is there\n",
        host_.c_str(),
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(quiet).count()));
    if (BuildAndSendXml(entry.method.get())) {
        requests_.Add(std::move(entry));
    }
}

void ExtCCManager::CheckLiveness() {
    if (!life_.IsSilent(clock_.Now())) {
        return;
    }
    WriteLog("[CC] The exchange %s has not answered whether it is there; the link is lost",
             host_.c_str());
    life_.Lose(FailureType::Timeout);
}

void ExtCCManager::FailEntry(QueueEntry& entry, FailureType type) {
    if (entry.waiter) {
        entry.waiter->Complete(nullptr);
    }
    if (entry.method && entry.method->GetId() != 0 && !entry.liveness) {
        OnRequestFailed(entry.method->GetId(), type, -1);
    }
    entry.Release();
}

void ExtCCManager::FailAllRequests(FailureType type) {
    // Each is reported without the queue's lock: the owner may queue from its handler.
    while (std::optional<QueueEntry> entry = queue_.TakeFront()) {
        FailEntry(*entry, type);
    }
    while (std::optional<QueueEntry> entry = requests_.TakeOldest()) {
        FailEntry(*entry, type);
    }
}

void ExtCCManager::OnRequestFailed(uint64_t id, FailureType type, int /*methodIndex*/) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnRequestFailed(id, static_cast<int>(type), FailureText(static_cast<int>(type)));
    }
}

void ExtCCManager::LoseLink(FailureType type) {
    FailAllRequests(type);
    OnDisconnected();
}

void ExtCCManager::OnDisconnected() {
    LinkTrace("OnDisconnected: State: %d %s. Cause: %d\n", static_cast<int>(life_.State()),
              host_.c_str(), static_cast<int>(life_.Cause()));
    stream_.Close();
    reader_.Reset();
    out_.Clear();
    requests_.ForgetRefused();
    life_.Start(clock_.Now());
    const std::vector<std::shared_ptr<TimedEvent>> disconnectCallers = queue_.Ended();
    // Queued while the link was ending: the queue's lock has seen Idle since, so nothing
    // follows these.
    FailAllRequests(FailureType::ClosedLocally);
    // The owner learns of the end once the link is Idle: whoever it tells may connect again at
    // once (an operator's click on the connection button), and that connect must find the link
    // Idle and its queue cleared, not be refused by, or lose its sign-in to, the end of the last.
    if (owner_ != nullptr) {
        owner_->OnDisconnected(static_cast<int32_t>(life_.Cause()));
    }
    // Disconnect's callers return last: a sign-in's worker that returns may let go of the last
    // share of this client, and the owner must have been told by then.
    for (const std::shared_ptr<TimedEvent>& ended : disconnectCallers) {
        ended->Set();
    }
}
