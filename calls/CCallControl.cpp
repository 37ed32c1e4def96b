/*
 * Drives one ExtCCManager link. Asynchronous requests are queued only while the link is Ready.
 * Synchronous ones queue an entry that shares a waiter with the calling thread and block that
 * thread for a bounded wait. Downloads first ask for a size, then transfer into a temporary file
 * that is renamed over the target only when whole. Events from the client's network thread become
 * heap records, each with a CallEventHeader of tag, id and link number, posted to the target
 * window. That window is read under windowMutex_, and the destructor clears it.
 */
#include "calls/CCallControl.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>

#include "base/StringUtils.h"
#include "base/Utility.h"
#include "base/WriteLog.h"
#include "calls/CallControlCodes.h"
#include "calls/CallEventHeader.h"
#include "calls/CallOfferEvent.h"
#include "calls/CdrEvent.h"
#include "calls/CodeTextEvent.h"
#include "calls/CustomStatusEvent.h"
#include "calls/DialogListEvent.h"
#include "calls/ExtListEvent.h"
#include "calls/ImEvent.h"
#include "calls/IntPairEvent.h"
#include "calls/LoginDigest.h"
#include "calls/MwiListEvent.h"
#include "calls/PresenceEvent.h"
#include "calls/SplitCallEvent.h"
#include "calls/VoiceMailListEvent.h"
#include "link/DisconnectCause.h"
#include "protocol/ActiveCallInfo.h"
#include "protocol/CdrInfo.h"
#include "protocol/CdrStatistics.h"
#include "protocol/CloseCallMethod.h"
#include "protocol/CreateCallMethod.h"
#include "protocol/DeleteVoiceMailMethod.h"
#include "protocol/FileTransferMethod.h"
#include "protocol/GetActiveCallsMethod.h"
#include "protocol/GetCallGUIDMethod.h"
#include "protocol/GetFilesMethod.h"
#include "protocol/GetGlobalSpeedDialInfoMethod.h"
#include "protocol/GetPrsListInfoMethod.h"
#include "protocol/GetVoiceMailSizeMethod.h"
#include "protocol/HoldCallMethod.h"
#include "protocol/IncomingIMHandlingMethod.h"
#include "protocol/JoinCallsMethod.h"
#include "protocol/MailInfo.h"
#include "protocol/MsgContent.h"
#include "protocol/ParkCallMethod.h"
#include "protocol/PlayMessageMethod.h"
#include "protocol/RedirectCallMethod.h"
#include "protocol/ResponseIMMethod.h"
#include "protocol/SendIMMethod.h"
#include "protocol/SplitCallMethod.h"
#include "protocol/SubscribeMethod.h"
#include "protocol/TransferCallMethod.h"
#include "protocol/TransferGlobalSpeedDialMethod.h"
#include "protocol/TransferPrsListMethod.h"
#include "protocol/TransferVoiceMailMethod.h"
#include "protocol/UnjoinCallsMethod.h"
#include "protocol/UnsubscribeMethod.h"
#include "protocol/UpdateCustomOnlineStatusMethod.h"
#include "protocol/UpdateOnlineStatusMethod.h"
#include "protocol/VoiceMailInfo.h"
#include "protocol/WireLimits.h"

// The client is handed this object to forward its events to, and the clock that every wait and the
// sign-in digest use.
CCallControl::CCallControl(TargetHandle targetWindow, int32_t tag, Clock& clock)
    : tag_(tag),
      targetWindow_(std::move(targetWindow)),
      client_(std::make_unique<ExtCCManager>(this, clock)) {}

CCallControl::~CCallControl() {
    // Clearing the handle under windowMutex_ means that any later Window() call on the network
    // thread gets an empty handle.
    std::lock_guard lock(windowMutex_);
    targetWindow_ = TargetHandle();
    // The client is destroyed with the members, first of them: its network thread may still
    // forward events until it is joined, and finds every other member alive and client_ unchanged.
}

// ---- sign-in and sign-out ----

bool CCallControl::Login(const std::string& host, uint16_t port, int requestTimeout,
                         const std::string& user, const std::string& password) {
    if (!client_) {
        return false;
    }
    // The digest's time is the calendar's, on the clock the link runs on.
    const std::string timeText =
        LoginDigest::TimeText(static_cast<std::time_t>(client_->GetClock().WallSeconds()));
    // The password goes only into the digest; SConnect gets the user, the time text and the
    // digest.
    const std::string digest = LoginDigest::Compute(user, password, timeText);
    client_->SConnect(host, port, requestTimeout, user, timeText, digest);
    // Success is read back from the link state once SConnect has returned, so only a link that
    // reached Ready counts.
    return client_->GetLinkState() == LinkState::Ready;
}

// Without a client each of these answers as an idle link would: false, 0 or LinkState::Idle, and
// setters do nothing.
bool CCallControl::Disconnect() {
    return client_ ? client_->Disconnect() : false;
}

void CCallControl::SetRequestTimeout(int seconds) {
    if (client_) {
        client_->SetRequestTimeout(seconds);
    }
}

void CCallControl::SetSecureConnection(bool secure) {
    if (client_) {
        client_->SetSecureConnection(secure);
    }
}

uint32_t CCallControl::LinkNumber() const {
    return client_ ? client_->LinkNumber() : 0;
}

LinkState CCallControl::GetLinkState() const {
    return client_ ? client_->GetLinkState() : LinkState::Idle;
}

bool CCallControl::IsReady() const {
    return client_ && client_->GetLinkState() == LinkState::Ready;
}

// A method given while the link is not Ready is destroyed with its unique_ptr, and false is
// returned.
bool CCallControl::Queue(std::unique_ptr<XmlRpcMethod> method) {
    if (!IsReady()) {
        return false;
    }
    client_->Enqueue(QueueEntry(std::move(method)));
    return true;
}

// Neither IsReady nor client_ is checked here; every caller shown checks IsReady before calling.
CCallControl::Waited CCallControl::QueueAndWait(QueueEntry entry, uint32_t waitMs) {
    // The entry and this caller share the waiter: an answer after the wait has run out finds it
    // abandoned and leaves it alone.
    auto waiter = RequestWaiter::Create(client_->GetClock());
    entry.waiter = waiter;
    client_->Enqueue(std::move(entry));
    Waited waited;
    // Results are copied only when the waiter was released within waitMs; otherwise the Waited
    // keeps default results.
    waited.released = waiter->Wait(waitMs);
    if (waited.released) {
        waited.results = waiter->Results();
    }
    return waited;
}

// ---- asynchronous requests ----

bool CCallControl::CreateCall(uint64_t& callId, const std::string& originator,
                              const std::string& destination, const std::string& display,
                              const std::string& second, int serviceType) {
    // callId stays 0 on every failure path and takes the new id only once the method is queued.
    callId = 0;
    PartyInfo party;
    if (!IsReady() || !party.Parse(destination)) {
        return false;
    }
    // The call id is made here and sent with the request, and it is what callId returns.
    const uint64_t id = Utility::GenerateUniqueNumber();
    auto method = std::make_unique<CreateCallMethod>();
    // An empty display or second text is sent as a single space.
    method->SetParams(id, originator, party, display.empty() ? " " : display,
                      second.empty() ? " " : second, serviceType, std::string());
    if (!Queue(std::move(method))) {
        return false;
    }
    callId = id;
    return true;
}

bool CCallControl::CloseCall(uint64_t callId) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<CloseCallMethod>();
    method->SetParams(callId, 0);
    return Queue(std::move(method));
}

bool CCallControl::TransferCall(uint64_t callId, const std::string& target,
                                const std::string& text) {
    PartyInfo party;
    if (!IsReady() || !party.Parse(target)) {
        return false;
    }
    auto method = std::make_unique<TransferCallMethod>();
    method->SetParams(callId, party, text);
    return Queue(std::move(method));
}

bool CCallControl::JoinCalls(uint64_t firstCallId, uint64_t secondCallId) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<JoinCallsMethod>();
    method->SetParams(firstCallId, secondCallId);
    return Queue(std::move(method));
}

bool CCallControl::UnjoinCalls(uint64_t firstCallId, uint64_t secondCallId) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<UnjoinCallsMethod>();
    method->SetParams(firstCallId, secondCallId);
    return Queue(std::move(method));
}

bool CCallControl::PlayMessage(uint64_t callId, const std::string& fileName, int16_t value) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<PlayMessageMethod>();
    method->SetParams(callId, fileName, value, 0);
    return Queue(std::move(method));
}

bool CCallControl::HoldCall(uint64_t callId, int flag) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<HoldCallMethod>();
    // Any nonzero flag is sent as 1.
    method->SetParams(callId, flag != 0 ? 1 : 0);
    return Queue(std::move(method));
}

bool CCallControl::ParkCall(uint64_t callId, const std::string& target) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<ParkCallMethod>();
    method->SetParams(callId, target);
    return Queue(std::move(method));
}

bool CCallControl::SplitCall(uint64_t callId) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<SplitCallMethod>();
    method->SetId(callId);
    return Queue(std::move(method));
}

bool CCallControl::GetActiveCalls(const std::string& extension) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<GetActiveCallsMethod>();
    method->SetParams(Utility::GenerateUniqueNumber(), extension);
    return Queue(std::move(method));
}

bool CCallControl::RedirectCall(uint64_t callId, const std::string& target,
                                const std::string& callerId, const std::string& displayName) {
    PartyInfo party;
    if (!IsReady() || !party.Parse(target)) {
        return false;
    }
    // The one parsed target becomes a list of one entry.
    PartyList targets{party};
    auto method = std::make_unique<RedirectCallMethod>();
    method->SetParams(callId, targets, callerId, displayName);
    return Queue(std::move(method));
}

// Each Subscribe method returns the fresh subscription id it sent, or 0 when the link is not Ready
// or the method could not be queued.
uint64_t CCallControl::SubscribeMail(const std::string& extension) {
    if (!IsReady()) {
        return 0;
    }
    auto method = std::make_unique<SubscribeMethod>();
    const uint64_t id = Utility::GenerateUniqueNumber();
    method->SetMailParams(id, extension);
    return Queue(std::move(method)) ? id : 0;
}

uint64_t CCallControl::SubscribeDialog(const std::string& extension) {
    if (!IsReady()) {
        return 0;
    }
    auto method = std::make_unique<SubscribeMethod>();
    const uint64_t id = Utility::GenerateUniqueNumber();
    method->SetDialogParams(id, extension);
    return Queue(std::move(method)) ? id : 0;
}

uint64_t CCallControl::SubscribePresence(const std::string& extension) {
    if (!IsReady()) {
        return 0;
    }
    auto method = std::make_unique<SubscribeMethod>();
    const uint64_t id = Utility::GenerateUniqueNumber();
    method->SetPresenceParams(id, extension, true);
    return Queue(std::move(method)) ? id : 0;
}

uint64_t CCallControl::SubscribeCDR() {
    if (!IsReady()) {
        return 0;
    }
    auto method = std::make_unique<SubscribeMethod>();
    const uint64_t id = Utility::GenerateUniqueNumber();
    method->SetCdrParams(id);
    return Queue(std::move(method)) ? id : 0;
}

uint64_t CCallControl::SubscribeExtList() {
    if (!IsReady()) {
        return 0;
    }
    auto method = std::make_unique<SubscribeMethod>();
    const uint64_t id = Utility::GenerateUniqueNumber();
    method->SetExtListParams(id);
    return Queue(std::move(method)) ? id : 0;
}

bool CCallControl::Unsubscribe(uint64_t subscriptionId) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<UnsubscribeMethod>();
    method->setParams(subscriptionId);
    return Queue(std::move(method));
}

bool CCallControl::IncomingIMHandling(const std::string& extension, int flag) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<IncomingIMHandlingMethod>();
    method->SetParams(extension, flag);
    return Queue(std::move(method));
}

// Also sent from OnIMArrived to answer a message that this console does not show.
bool CCallControl::ResponseIM(uint64_t messageId, int flag, int code) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<ResponseIMMethod>();
    method->SetParams(messageId, flag, code);
    return Queue(std::move(method));
}

uint64_t CCallControl::SendIM(const std::string& from, const std::string& recipient,
                              const std::string& displayName, const std::string& userName,
                              const std::string& type, const std::string& subType,
                              const std::string& body) {
    PartyInfo party;
    // Type, subType and body must all be non-empty and the recipient must parse; otherwise 0 is
    // returned and nothing is queued.
    if (!IsReady() || type.empty() || subType.empty() || body.empty() || !party.Parse(recipient)) {
        return 0;
    }
    const MsgContent content{type, subType, body};
    const uint64_t id = Utility::GenerateUniqueNumber();
    auto method = std::make_unique<SendIMMethod>();
    method->SetParams(id, from, party, displayName, userName, content);
    return Queue(std::move(method)) ? id : 0;
}

// Each status update carries a fresh request id, which is not returned.
bool CCallControl::UpdateOnlineStatus(const std::string& extension, const std::string& status) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<UpdateOnlineStatusMethod>();
    method->SetParams(Utility::GenerateUniqueNumber(), extension, status);
    return Queue(std::move(method));
}

bool CCallControl::UpdateCustomOnlineStatus(const std::string& extension, const std::string& status,
                                            const std::string& note) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<UpdateCustomOnlineStatusMethod>();
    method->SetParams(Utility::GenerateUniqueNumber(), extension, status, note);
    return Queue(std::move(method));
}

bool CCallControl::DeleteVoiceMail(const std::string& extension,
                                   const std::vector<int32_t>& messageIds) {
    // An empty id list is refused before anything is built.
    if (!IsReady() || messageIds.empty()) {
        return false;
    }
    auto method = std::make_unique<DeleteVoiceMailMethod>();
    method->SetParams(Utility::GenerateUniqueNumber(), extension, messageIds);
    return Queue(std::move(method));
}

// ---- synchronous requests ----

namespace {

// A size the exchange reported, as the decimal text the link makes of it; anything that is not
// a number gives 0.
uint64_t SizeFromText(const std::string& text) {
    // Example: "4096" gives 4096. Inputs such as "", "12a" or "-1", or a number too large for
    // uint64_t, make from_chars fail or stop early, so each of them gives 0.
    uint64_t size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || end != text.data() + text.size()) {
        return 0;
    }
    return size;
}

// A new empty file beside path, opened for writing, for a download to go into until it is whole.
FileHandle OpenBeside(const std::string& path, std::string& aside) {
    // mkostemp replaces the six X with characters that make a new name and creates that file, so a
    // download never writes into path itself. O_CLOEXEC keeps the descriptor out of child
    // processes.
    std::string pattern = path + ".part-XXXXXX";
    const int handle = mkostemp(pattern.data(), O_CLOEXEC);
    if (handle < 0) {
        return nullptr;
    }
    FileHandle file(fdopen(handle, "wb"));
    // When fdopen fails, the descriptor and the file it created are both discarded, and aside is
    // left as it was.
    if (!file) {
        close(handle);
        std::remove(pattern.c_str());
        return nullptr;
    }
    aside = pattern;
    return file;
}

}  // namespace

// With the link gone this returns NoError, whose text reads as "no answer, or the link ended".
TransferError CCallControl::FailureWithoutAnswer() const {
    // The network thread gave the request up while the link stayed: its own time-out, which
    // races with the caller's wait of the same length, or an answer that was a fault.
    return IsReady() ? TransferError::TimedOut : TransferError::NoError;
}

uint32_t CCallControl::RequestWaitMs() const {
    // A negative time-out counts as 0; a time-out of 30 gives 30000 ms.
    return static_cast<uint32_t>(std::max(client_->GetRequestTimeout(), 0)) * 1000u;
}

bool CCallControl::GetCallGUID(uint64_t callId, std::string& guid, TransferError& error) {
    guid.clear();
    error = TransferError::NoError;
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<GetCallGUIDMethod>();
    method->SetId(callId);
    // The caller waits as long as the link's own request time-out.
    Waited waited = QueueAndWait(QueueEntry(std::move(method)), RequestWaitMs());
    if (!waited.released) {
        error = TransferError::TimedOut;
        return false;
    }
    // A failed request leaves no GUID, and an empty one would be taken for the call's.
    if (!waited.results.answered) {
        error = FailureWithoutAnswer();
        return false;
    }
    // A text of kCallGuidSize characters or more is rejected, with guid still empty and error
    // still NoError.
    if (waited.results.first.size() >= kCallGuidSize) {
        return false;
    }
    guid = waited.results.first;
    return true;
}

bool CCallControl::GetFiles(const std::string& extension, std::vector<std::string>& files,
                            TransferError& error) {
    files.clear();
    error = TransferError::NoError;
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<GetFilesMethod>();
    method->SetParams(Utility::GenerateUniqueNumber(), extension);
    Waited waited = QueueAndWait(QueueEntry(std::move(method)), RequestWaitMs());
    if (!waited.released) {
        error = TransferError::TimedOut;
        return false;
    }
    // A request that failed (timed out, faulted, or lost with the link) is no empty list.
    if (!waited.results.answered) {
        error = FailureWithoutAnswer();
        return false;
    }
    // The answer's text is cut at each ':' into names, which are appended in the order they
    // appear.
    std::string rest = waited.results.first;
    std::string name;
    while (StringUtils::CutNextToken(rest, name, ':')) {
        files.push_back(name);
    }
    return true;
}

bool CCallControl::FileTransfer(const std::string& extension, const std::string& localPath,
                                TransferError& error) {
    error = TransferError::NoError;
    if (!IsReady()) {
        return false;
    }
    // The file is opened before anything is queued. Its size comes from seeking to the end, and
    // the position is then put back at the start for the upload.
    FileHandle file(std::fopen(localPath.c_str(), "rb"));
    long length = -1;
    if (file && std::fseek(file.get(), 0, SEEK_END) == 0) {
        length = std::ftell(file.get());
        std::fseek(file.get(), 0, SEEK_SET);
    }
    // A file the exchange cannot be told the size of is as unusable as one that does not open.
    if (!file || length < 0 || !IsValidTransferSize(length)) {
        error = TransferError::FileError;
        return false;
    }
    auto method = std::make_unique<FileTransferMethod>();
    // Only the base name is sent, so "/tmp/a/greet.wav" goes out as "greet.wav", with the length
    // as an int.
    method->SetParams(Utility::GenerateUniqueNumber(), extension,
                      std::filesystem::path(localPath).filename().string(),
                      static_cast<int>(length));
    QueueEntry entry(std::move(method));
    // The open file moves into the entry, so it is the link, not this method, that reads and
    // releases it.
    entry.uploadFile = std::move(file);
    entry.length = length;
    Waited waited = QueueAndWait(std::move(entry), RequestWaitMs());
    if (!waited.released) {
        error = TransferError::TimedOut;
        return false;
    }
    if (!waited.results.answered) {
        error = FailureWithoutAnswer();
        return false;
    }
    // Any answer text other than exactly "OK" counts as refused.
    if (waited.results.first != "OK") {
        error = TransferError::Refused;
        return false;
    }
    return true;
}

bool CCallControl::Download(
    std::unique_ptr<XmlRpcMethod> sizeRequest, uint32_t sizeWaitMs,
    const std::function<std::unique_ptr<XmlRpcMethod>(int32_t size)>& transfer,
    const std::string& localPath, unsigned sizeShift, uint32_t leastWaitSeconds, int64_t largest,
    TransferError& error, int* fileError) {
    // error is set on every path; fileError, when given, is written only together with FileError.
    error = TransferError::NoError;
    const auto fileFailed = [&error, fileError](int cause) {
        error = TransferError::FileError;
        if (fileError != nullptr) {
            *fileError = cause;
        }
    };
    if (!IsReady()) {
        return false;
    }
    // The size request waits sizeWaitMs, not the link's request time-out.
    Waited sized = QueueAndWait(QueueEntry(std::move(sizeRequest)), sizeWaitMs);
    if (!sized.released) {
        error = TransferError::TimedOut;
        return false;
    }
    // An empty or non-numeric size text parses to 0 and ends the download as NothingToTransfer.
    const uint64_t announced = SizeFromText(sized.results.first);
    if (announced == 0) {
        error = TransferError::NothingToTransfer;
        return false;
    }
    // The limit is the smaller of largest and kMaxTransferSize; an announced size equal to the
    // limit is accepted.
    const auto bound = std::min<int64_t>(largest, kMaxTransferSize);
    if (announced > static_cast<uint64_t>(bound)) {
        WriteLog("[CM] The exchange announced a file of %s bytes; at most %lld are taken",
                 sized.results.first.c_str(), static_cast<long long>(bound));
        error = TransferError::TooLarge;
        return false;
    }
    const auto size = static_cast<int32_t>(announced);
    // The link may have ended while the size was asked for; a transfer queued now would only
    // wait out its time.
    if (!IsReady()) {
        return false;
    }
    std::string aside;
    // The file is created only after the size has been accepted, so an empty or too-large download
    // leaves nothing on disk.
    FileHandle file = OpenBeside(localPath, aside);
    if (!file) {
        fileFailed(errno);
        return false;
    }
    // transfer builds the request for the announced size on this thread, before anything is
    // queued.
    QueueEntry entry(transfer(size));
    entry.downloadFile = std::move(file);
    entry.length = size;
    // The wait grows with the size. With sizeShift 10, 2,097,152 bytes give 2048 seconds. 500
    // bytes shift to 0, so leastWaitSeconds applies instead.
    const uint32_t waitSeconds =
        std::max(static_cast<uint32_t>(size) >> sizeShift, leastWaitSeconds);
    Waited waited = QueueAndWait(std::move(entry), waitSeconds * 1000u);
    // ok stays false unless the wait was released with the answer "OK". A released failure that is
    // neither a file error nor "FAILED" keeps error at NoError.
    bool ok = false;
    if (!waited.released) {
        error = TransferError::TimedOut;
    } else {
        // "OK" comes only after the phase has moved every byte and closed the file.
        ok = waited.results.answered && waited.results.first == "OK";
        if (waited.results.fileError != 0) {
            // The console's own write failed: whatever the exchange answered, that is the cause.
            fileFailed(waited.results.fileError);
        } else if (waited.results.answered && waited.results.first == "FAILED") {
            error = TransferError::DownloadRefused;
        }
    }
    // Only a finished download replaces localPath: rename puts the whole file in place in one
    // step, replacing any file already there.
    if (ok && std::rename(aside.c_str(), localPath.c_str()) != 0) {
        fileFailed(errno);
        ok = false;
    }
    if (!ok) {
        // A phase still running writes on into a file without a name.
        std::remove(aside.c_str());
    }
    return ok;
}

bool CCallControl::TransferVoiceMail(const std::string& extension, const std::string& localPath,
                                     int32_t messageId, int64_t listedSize, TransferError& error,
                                     int* fileError) {
    auto sizeRequest = std::make_unique<GetVoiceMailSizeMethod>();
    sizeRequest->SetParams(Utility::GenerateUniqueNumber(), extension, messageId);
    // The lambda captures extension and messageId by reference, which is sound because Download
    // calls it before returning. The wait is one second per 1024 bytes, at least
    // kVoiceMailLeastWaitSeconds. A positive listed size lowers the limit to itself; otherwise
    // kMaxVoiceMailSize applies.
    return Download(
        std::move(sizeRequest), kVoiceMailSizeWaitMs,
        [&](int32_t size) {
            auto method = std::make_unique<TransferVoiceMailMethod>();
            method->SetParams(Utility::GenerateUniqueNumber(), extension, messageId, size);
            return std::unique_ptr<XmlRpcMethod>(std::move(method));
        },
        localPath, 10, kVoiceMailLeastWaitSeconds,
        listedSize > 0 ? std::min(listedSize, kMaxVoiceMailSize) : kMaxVoiceMailSize, error,
        fileError);
}

bool CCallControl::TransferGlobalSpeedDial(const std::string& localPath, TransferError& error) {
    auto sizeRequest = std::make_unique<GetGlobalSpeedDialInfoMethod>();
    sizeRequest->SetId(Utility::GenerateUniqueNumber());
    // The speed-dial list waits one second per 4096 bytes (shift 12), at least
    // kFileLeastWaitSeconds, and no file error code is handed back.
    return Download(
        std::move(sizeRequest), kFileInfoWaitMs,
        [](int32_t size) {
            auto method = std::make_unique<TransferGlobalSpeedDialMethod>();
            method->SetParams(Utility::GenerateUniqueNumber(), 0, size);
            return std::unique_ptr<XmlRpcMethod>(std::move(method));
        },
        localPath, 12, kFileLeastWaitSeconds, kMaxTransferSize, error);
}

bool CCallControl::TransferPrsList(const std::string& localPath, TransferError& error) {
    auto sizeRequest = std::make_unique<GetPrsListInfoMethod>();
    sizeRequest->SetId(Utility::GenerateUniqueNumber());
    // Takes the same path as the speed-dial download: shift 12, with kMaxTransferSize as the
    // limit.
    return Download(
        std::move(sizeRequest), kFileInfoWaitMs,
        [](int32_t size) {
            auto method = std::make_unique<TransferPrsListMethod>();
            method->SetParams(Utility::GenerateUniqueNumber(), size);
            return std::unique_ptr<XmlRpcMethod>(std::move(method));
        },
        localPath, 12, kFileLeastWaitSeconds, kMaxTransferSize, error);
}

// ---- posting ----

TargetHandle CCallControl::Window() const {
    // The handle is copied out under windowMutex_, so a post from the network thread never reads
    // it while the destructor clears it.
    std::lock_guard lock(windowMutex_);
    return targetWindow_;
}

Payload CCallControl::Header(uint64_t id) const {
    auto header = std::make_unique<CallEventHeader>();
    // Only the low byte of tag_ travels, so a tag of 0x1234 arrives as 0x34.
    header->tag = static_cast<uint8_t>(tag_ & 0xFF);
    header->id = id;
    // LinkNumber gives 0 when there is no client.
    header->link = LinkNumber();
    return Payload(std::move(header));
}

void CCallControl::Post(MessageCode code, Payload header, Payload payload, int64_t lParam) const {
    // A post that cannot be delivered frees both records in the message layer.
    Window().Post(Message(code, 0, lParam, std::move(header), std::move(payload)));
}

// ---- events ----

void CCallControl::OnCallArrived(uint64_t id, const PartyInfo& from, const PartyInfo& to,
                                 uint64_t origCallId, const XmlRpcValue* /*ext*/,
                                 const std::string& callGuid) {
    // Most handlers below return without building anything when no window is set. SendCallsList
    // checks its copied handle instead, OnIMArrived answers the message instead, and
    // OnDisconnected checks nothing.
    if (!HasWindow()) {
        return;
    }
    auto offer = std::make_unique<CallOfferEvent>();
    // A party that cannot be formatted drops the event, and nothing is posted.
    if (!from.Format(offer->From) || !to.Format(offer->To)) {
        return;
    }
    offer->OrigCallID = origCallId;
    offer->CallGUID = callGuid;
    Post(WM_CC_CALL_ARRIVED, Header(id), std::move(offer));
}

void CCallControl::OnCallStateChanged(uint64_t id, int state, int errorCode) {
    if (!HasWindow()) {
        return;
    }
    // State 6 is the error state: its receiver wants the error code, not the state.
    if (state == 6) {
        // The error code or the state travels in lParam, with no payload.
        Post(WM_CC_CALL_ERROR, Header(id), Payload(), errorCode);
    } else {
        Post(WM_CC_CALL_STATE_CHANGED, Header(id), Payload(), state);
    }
}

void CCallControl::OnMessagePlayed(uint64_t id) {
    if (HasWindow()) {
        Post(WM_CC_MESSAGE_PLAYED, Header(id), Payload());
    }
}

void CCallControl::OnDTMFInjected(uint64_t id) {
    if (HasWindow()) {
        Post(WM_CC_DTMF_INJECTED, Header(id), Payload());
    }
}

void CCallControl::OnDtmfDigitReceived(uint64_t id, char digit) {
    if (HasWindow()) {
        // The digit goes into lParam through signed char, so '5' arrives as 53 and a byte above
        // 127 as a negative number.
        Post(WM_CC_DTMF_DETECTED, Header(id), Payload(), static_cast<signed char>(digit));
    }
}

void CCallControl::OnCallHeld(uint64_t id, bool held, bool flag) {
    if (!HasWindow()) {
        return;
    }
    // The notification names the direction first and the result second; the message the other
    // way round.
    auto pair = std::make_unique<IntPairEvent>();
    pair->first = flag ? 1 : 0;
    pair->second = held ? 1 : 0;
    Post(WM_CC_CALL_HELD, Header(id), std::move(pair));
}

void CCallControl::OnCallParked(uint64_t id, const std::string& text, bool parked) {
    if (!HasWindow()) {
        return;
    }
    auto result = std::make_unique<CodeTextEvent>();
    // The outcome travels as 1 or 0, with the exchange's text beside it.
    result->code = parked ? 1 : 0;
    result->text = text;
    Post(WM_CC_CALL_PARKED, Header(id), std::move(result));
}

void CCallControl::OnSubscribeResponse(uint64_t id, bool result, int code) {
    if (!HasWindow()) {
        return;
    }
    auto pair = std::make_unique<IntPairEvent>();
    pair->first = result ? 1 : 0;
    // The result travels as 1 or 0, and the code as given.
    pair->second = code;
    Post(WM_CC_SUBSCRIBED, Header(id), std::move(pair));
}

void CCallControl::OnMailArrived(uint64_t id, const PartyInfo& sender, const std::string& time,
                                 int duration, int mailId) {
    if (!HasWindow()) {
        return;
    }
    // The receiver wants the sender as one address text, kept where the number goes.
    std::string address;
    if (!sender.Format(address)) {
        return;
    }
    auto mail = std::make_unique<MailInfo>();
    mail->sender = PartyInfo(std::move(address));
    mail->time = time;
    mail->duration = duration;
    mail->mailId = mailId;
    Post(WM_CC_MAIL_ARRIVED, Header(id), std::move(mail));
}

void CCallControl::OnCDRArrived(uint64_t id, int number, const CdrInfo& record,
                                const CdrStatistics* statistics) {
    if (!HasWindow()) {
        return;
    }
    auto cdr = std::make_unique<CdrEvent>();
    // number becomes kind, narrowed to int16_t, as are the other int16_t fields below.
    cdr->kind = static_cast<int16_t>(number);
    cdr->To = record.To;
    cdr->From = record.From;
    cdr->CallGUID = record.CallGUID;
    cdr->Details = record.Details;
    cdr->AuthenticatedBy = record.AuthenticatedBy;
    cdr->AuthType = static_cast<int16_t>(record.AuthType);
    cdr->StartTime = record.StartTime;
    cdr->Duration = record.Duration;
    cdr->CIRCaller = record.CIRCaller ? 1 : 0;
    cdr->Forwarder = record.Forwarder;
    cdr->Transferer = record.Transferer;
    cdr->RedirectCount = static_cast<int16_t>(record.RedirectCount);
    // Without statistics, the RTP, video and fax fields keep the values CdrEvent gives them by
    // default.
    if (statistics != nullptr) {
        const CdrStatistics& s = *statistics;
        cdr->RTP_Tx_Pack = static_cast<uint32_t>(s.RTP_Tx_Pack);
        cdr->RTP_Tx_Codec = s.RTP_Tx_Codec;
        cdr->RTP_Tx_Pack_sz = s.RTP_Tx_Pack_sz;
        cdr->RTP_Rx_Pack = static_cast<uint32_t>(s.RTP_Rx_Pack);
        cdr->RTP_Rx_Codec = s.RTP_Rx_Codec;
        cdr->RTP_Rx_Pack_sz = s.RTP_Rx_Pack_sz;
        cdr->RTP_Rx_Lost = s.RTP_Rx_Lost;
        cdr->RTP_Rx_Jitter = static_cast<uint32_t>(s.RTP_Rx_Jitter);
        cdr->RTP_Rx_max_delay = static_cast<uint32_t>(s.RTP_Rx_max_delay);
        cdr->RTP_Delay_Inc_Count = s.RTP_Delay_Inc_Count;
        cdr->RTP_Delay_Dec_Count = s.RTP_Delay_Dec_Count;
        cdr->Video_Tx_Pack = static_cast<uint32_t>(s.video.Video_Tx_Pack);
        cdr->Video_Tx_Codec = s.video.Video_Tx_Codec;
        cdr->Video_Rx_Pack = static_cast<uint32_t>(s.video.Video_Rx_Pack);
        cdr->Video_Rx_Codec = s.video.Video_Rx_Codec;
        cdr->Video_Rx_Lost = s.video.Video_Rx_Lost;
        cdr->Fax_Tx_Pack = static_cast<uint32_t>(s.Fax_Tx_Pack);
        cdr->Fax_Tx_Duble_Pack = static_cast<uint32_t>(s.Fax_Tx_Duble_Pack);
        cdr->Fax_Rx_Pack = static_cast<uint32_t>(s.Fax_Rx_Pack);
        cdr->Fax_Rx_Lost = s.Fax_Rx_Lost;
        cdr->Fax_Rx_Bad = s.Fax_Rx_Bad;
        cdr->Fax_Rx_Duble_Pack = static_cast<uint32_t>(s.Fax_Rx_Duble_Pack);
    }
    Post(WM_CC_CDR_ARRIVED, Header(id), std::move(cdr));
}

void CCallControl::OnVMListArrived(uint64_t id, const VoiceMailInfoList& messages) {
    if (!HasWindow()) {
        return;
    }
    auto list = std::make_unique<VoiceMailListEvent>();
    // The list is copied whole into the record that the post hands to the window.
    list->messages = messages;
    Post(WM_CC_VM_LIST, Header(id), std::move(list));
}

void CCallControl::OnDialogArrived(uint64_t id, const DialogInfoList& dialogs) {
    if (!HasWindow()) {
        return;
    }
    auto list = std::make_unique<DialogListEvent>();
    list->dialogs = dialogs;
    Post(WM_CC_DIALOG_ARRIVED, Header(id), std::move(list));
}

void CCallControl::OnExtListArrived(uint64_t id, const ExtListEntryList& extensions) {
    if (!HasWindow()) {
        return;
    }
    auto list = std::make_unique<ExtListEvent>();
    // entries keeps the exchange's list as it came; extensions is derived from that same list.
    list->entries = extensions;
    // Made here, on the network thread: a list of 50,000 would cost the GUI thread frames.
    list->extensions = MakeHudExtensions(extensions);
    Post(WM_CC_EXT_LIST, Header(id), std::move(list));
}

void CCallControl::OnMWIListArrived(uint64_t id, const MwiInfoList& entries) {
    if (!HasWindow()) {
        return;
    }
    auto list = std::make_unique<MwiListEvent>();
    // The entries are copied whole, as for the other lists.
    list->entries = entries;
    Post(WM_CC_MWI_LIST, Header(id), std::move(list));
}

void CCallControl::SendCallsList(uint64_t /*id*/, const std::string& text,
                                 const ActiveCallInfoList& calls) {
    // The handle is copied once, so the same handle is both checked and used.
    const TargetHandle window = Window();
    if (!window.IsValid()) {
        return;
    }
    // The records stay the sender's: the window borrows them for the call and keeps nothing.
    // They are lent as copies because a borrowed record is handed over mutable.
    std::string textCopy = text;
    ActiveCallInfoList callsCopy = calls;
    // The copies live on this stack, and the window borrows them only for the call, so the message
    // is sent rather than posted.
    window.Send(
        Message(WM_CC_CALLS_LIST, 0, 0, Payload::Borrow(textCopy), Payload::Borrow(callsCopy)));
}

void CCallControl::OnPresenceListArrived(uint64_t id, bool dndPresent, int dnd, bool fwdPresent,
                                         int fwd, bool cwPresent, int cw, bool statusPresent,
                                         const std::string& status) {
    if (!HasWindow()) {
        return;
    }
    auto presence = std::make_unique<PresenceEvent>();
    // Items go in the order do-not-disturb, call waiting, forwarding, each only when present and
    // as 1 or 0. The status item always comes last.
    if (dndPresent) {
        presence->items.push_back({PresenceItem::KindDoNotDisturb, dnd != 0 ? 1 : 0, {}});
    }
    if (cwPresent) {
        presence->items.push_back({PresenceItem::KindCallWaiting, cw != 0 ? 1 : 0, {}});
    }
    if (fwdPresent) {
        presence->items.push_back({PresenceItem::KindForwarding, fwd != 0 ? 1 : 0, {}});
    }
    // A status missing from the notification is shown as "Offline".
    presence->items.push_back({PresenceItem::KindStatus, 0, statusPresent ? status : "Offline"});
    Post(WM_CC_PRESENCE, Header(id), std::move(presence));
}

namespace {

// The From text of an origination: the exchange's own extension when it names one.
bool OriginationParties(const std::string& ext, const PartyInfo& from, const PartyInfo& to,
                        CallOfferEvent& offer) {
    // Both parties are formatted first, so a failed To drops the origination even when ext would
    // replace From.
    if (!from.Format(offer.From) || !to.Format(offer.To)) {
        return false;
    }
    if (!ext.empty()) {
        // An ext of "101" makes From "pbx:101", replacing the formatted party.
        offer.From = "pbx:" + ext;
    }
    return true;
}

}  // namespace

void CCallControl::OnCallOriginated(uint64_t id, const std::string& ext, const PartyInfo& from,
                                    const PartyInfo& to, const std::string& pattern) {
    if (!HasWindow()) {
        return;
    }
    auto offer = std::make_unique<CallOfferEvent>();
    if (!OriginationParties(ext, from, to, *offer)) {
        return;
    }
    offer->Pattern = pattern;
    Post(WM_CC_CALL_ORIGINATED, Header(id), std::move(offer));
}

void CCallControl::OnCallOriginatedEx(uint64_t id, const std::string& ext, const PartyInfo& from,
                                      const PartyInfo& to, const std::string& pattern,
                                      const std::string& dialedNumber) {
    if (!HasWindow()) {
        return;
    }
    auto offer = std::make_unique<CallOfferEvent>();
    if (!OriginationParties(ext, from, to, *offer)) {
        return;
    }
    offer->Pattern = pattern;
    // Identical to OnCallOriginated except for the dialed number and the message code.
    offer->DialedNumber = dialedNumber;
    Post(WM_CC_CALL_ORIGINATED_EX, Header(id), std::move(offer));
}

void CCallControl::OnCallIsSplit(uint64_t id, uint64_t firstCallId, const PartyInfo& firstParty,
                                 uint64_t secondCallId, const PartyInfo& secondParty) {
    if (!HasWindow()) {
        return;
    }
    auto split = std::make_unique<SplitCallEvent>();
    // If either leg's party fails to format, the whole split is dropped.
    if (!firstParty.Format(split->first.From) || !secondParty.Format(split->second.From)) {
        return;
    }
    split->first.OrigCallID = firstCallId;
    split->second.OrigCallID = secondCallId;
    Post(WM_CC_CALL_SPLIT, Header(id), std::move(split));
}

void CCallControl::OnUpdateCustomOnlineStatus(uint64_t /*id*/, const std::string& extension,
                                              const std::string& status, const std::string& note) {
    if (!HasWindow()) {
        return;
    }
    auto custom = std::make_unique<CustomStatusEvent>();
    custom->extension = extension;
    custom->status = status;
    custom->note = note;
    // Posted without a CallEventHeader, so the receiver gets no tag, id or link number for it.
    Post(WM_CC_CUSTOM_STATUS, Payload(), std::move(custom));
}

namespace {

// A party of an instant message as the messenger shows it: the number, with "@host" for a SIP
// party, and with a display name in front ("Name" <number@host>, or "Name" number without a
// host). A party without a number cannot be shown.
bool FormatImParty(const PartyInfo& party, std::string& out) {
    out.clear();
    if (party.number.empty()) {
        return false;
    }
    std::string address = party.number;
    if (!party.host.empty()) {
        address += "@" + party.host;
    }
    if (party.displayName.empty()) {
        out = address;
    } else if (party.host.empty()) {
        out = "\"" + party.displayName + "\" " + address;
    } else {
        // Example: number 200, host h and display name Desk give "Desk" <200@h>; with no host they
        // give "Desk" 200.
        out = "\"" + party.displayName + "\" <" + address + ">";
    }
    return true;
}

}  // namespace

void CCallControl::OnIMArrived(uint64_t id, const std::string& from, const PartyInfo& contact,
                               const PartyInfo& to, const MsgContent& content) {
    // Reason 4 in both answers: taken by a console that shows no messages, or refused.
    if (!HasWindow()) {
        ResponseIM(id, 1, 4);
        return;
    }
    auto message = std::make_unique<ImEvent>();
    // A contact or recipient without a number is refused, and nothing is posted.
    if (!FormatImParty(contact, message->Contact) || !FormatImParty(to, message->To)) {
        ResponseIM(id, 0, 4);
        return;
    }
    // From is passed on as the exchange sent it, without formatting.
    message->From = from;
    message->MsgType = content.type;
    message->MsgSubType = content.subType;
    message->MsgBody = content.body;
    Post(WM_CC_IM_ARRIVED, Header(id), std::move(message));
}

void CCallControl::OnResponseIM(uint64_t id, int a, int b) {
    if (!HasWindow()) {
        return;
    }
    auto pair = std::make_unique<IntPairEvent>();
    // Both values are posted as they came.
    pair->first = a;
    pair->second = b;
    Post(WM_CC_IM_RESPONSE, Header(id), std::move(pair));
}

void CCallControl::OnImTaken(uint64_t id) {
    if (!HasWindow()) {
        return;
    }
    Post(WM_CC_IM_TAKEN, Header(id), Payload());
}

void CCallControl::OnRequestFailed(uint64_t id, int code, const std::string& text) {
    if (!HasWindow()) {
        return;
    }
    auto failure = std::make_unique<CodeTextEvent>();
    // The exchange's code and text are posted as given.
    failure->code = code;
    failure->text = text;
    Post(WM_CC_REQUEST_FAILED, Header(id), std::move(failure));
}

void CCallControl::OnDisconnected(int32_t cause) {
    // The cause travels as the value itself, with why a secure link was refused beside it;
    // nothing is allocated.
    const TlsRefusal refusal =
        cause == static_cast<int32_t>(DisconnectCause::SecureConnectionError) && client_
            ? client_->GetTlsRefusal()
            : TlsRefusal::None;
    // The cause goes through uint32_t so a negative value is not sign-extended: -1 arrives as
    // 0xFFFFFFFF.
    Window().Post(WM_CC_DISCONNECTED, static_cast<uint64_t>(static_cast<uint32_t>(cause)),
                  static_cast<int64_t>(refusal));
}
