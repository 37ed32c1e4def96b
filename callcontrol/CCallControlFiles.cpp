// The synchronous requests, which wait for the answer: a call's id, file lists and the files
// themselves.
#include "callcontrol/CCallControl.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "base/StringUtils.h"
#include "base/Utility.h"
#include "base/WriteLog.h"
#include "messages/calls/GetCallGUIDMethod.h"
#include "messages/files/FileTransferMethod.h"
#include "messages/files/GetFilesMethod.h"
#include "messages/files/GetVoiceMailSizeMethod.h"
#include "messages/files/TransferVoiceMailMethod.h"
#include "messages/session/GetGlobalSpeedDialInfoMethod.h"
#include "messages/session/GetPrsListInfoMethod.h"
#include "messages/session/TransferGlobalSpeedDialMethod.h"
#include "messages/session/TransferPrsListMethod.h"
#include "protocol/WireLimits.h"

namespace {

// A size the exchange reported, as the decimal text the link makes of it; anything that is not
// a number gives 0.
uint64_t SizeFromText(const std::string& text) {
    uint64_t size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || end != text.data() + text.size()) {
        return 0;
    }
    return size;
}

// A new empty file beside path, opened for writing, for a download to go into until it is whole.
FileHandle OpenBeside(const std::string& path, std::string& aside) {
    std::string pattern = path + ".part-XXXXXX";
    const int handle = mkostemp(pattern.data(), O_CLOEXEC);
    if (handle < 0) {
        return nullptr;
    }
    FileHandle file(fdopen(handle, "wb"));
    if (!file) {
        close(handle);
        std::remove(pattern.c_str());
        return nullptr;
    }
    aside = pattern;
    return file;
}

}  // namespace

TransferError CCallControl::FailureWithoutAnswer() const {
    // The network thread gave the request up while the link stayed: its own time-out, which
    // races with the caller's wait of the same length, or an answer that was a fault.
    return IsReady() ? TransferError::TimedOut : TransferError::NoError;
}

uint32_t CCallControl::RequestWaitMs() const {
    return static_cast<uint32_t>(std::max(client_->GetRequestTimeout(), 0)) * 1000u;
}

bool CCallControl::WaitForAnswer(QueueEntry entry, Waited& waited, TransferError& error) {
    waited = QueueAndWait(std::move(entry), RequestWaitMs());
    if (!waited.released) {
        error = TransferError::TimedOut;
        return false;
    }
    if (!waited.results.answered) {
        error = FailureWithoutAnswer();
        return false;
    }
    return true;
}

bool CCallControl::GetCallGUID(uint64_t callId, std::string& guid, TransferError& error) {
    guid.clear();
    error = TransferError::NoError;
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<GetCallGUIDMethod>();
    method->SetId(callId);
    // A failed request leaves no GUID, and an empty one would be taken for the call's.
    Waited waited;
    if (!WaitForAnswer(QueueEntry(std::move(method)), waited, error)) {
        return false;
    }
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
    // A request that failed (timed out, faulted, or lost with the link) is no empty list.
    Waited waited;
    if (!WaitForAnswer(QueueEntry(std::move(method)), waited, error)) {
        return false;
    }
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
    method->SetParams(Utility::GenerateUniqueNumber(), extension,
                      std::filesystem::path(localPath).filename().string(),
                      static_cast<int>(length));
    QueueEntry entry(std::move(method));
    entry.uploadFile = std::move(file);
    entry.length = length;
    Waited waited;
    if (!WaitForAnswer(std::move(entry), waited, error)) {
        return false;
    }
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
    Waited sized = QueueAndWait(QueueEntry(std::move(sizeRequest)), sizeWaitMs);
    if (!sized.released) {
        error = TransferError::TimedOut;
        return false;
    }
    const uint64_t announced = SizeFromText(sized.results.first);
    if (announced == 0) {
        error = TransferError::NothingToTransfer;
        return false;
    }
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
    FileHandle file = OpenBeside(localPath, aside);
    if (!file) {
        fileFailed(errno);
        return false;
    }
    QueueEntry entry(transfer(size));
    entry.downloadFile = std::move(file);
    entry.length = size;
    const uint32_t waitSeconds =
        std::max(static_cast<uint32_t>(size) >> sizeShift, leastWaitSeconds);
    Waited waited = QueueAndWait(std::move(entry), waitSeconds * 1000u);
    bool ok = false;
    if (!waited.released) {
        error = TransferError::TimedOut;
    } else if (waited.results.overrun) {
        error = TransferError::Overrun;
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
    return Download(
        std::move(sizeRequest), kFileInfoWaitMs,
        [](int32_t size) {
            auto method = std::make_unique<TransferPrsListMethod>();
            method->SetParams(Utility::GenerateUniqueNumber(), size);
            return std::unique_ptr<XmlRpcMethod>(std::move(method));
        },
        localPath, 12, kFileLeastWaitSeconds, kMaxTransferSize, error);
}
