// The link's side of a raw file phase: the request document flushed before it, and what the
// phase's end means for the link.
#include "base/WriteLog.h"
#include "link/ExtCCManager.h"
#include "link/LinkPhaseSocket.h"
#include "link/LinkTrace.h"

RawFilePhase::Outcome ExtCCManager::FlushBeforePhase(RawPhaseSocket& socket) {
    // The request document must be on the wire whole before raw bytes follow it.
    while (HasOutput() && !life_.IsLost()) {
        Flush();
        if (HasOutput() && !life_.IsLost()) {
            const auto wait = socket.WaitFor(
                out_.WaitsFor(),
                clock_.Now() + std::chrono::seconds(std::max(requestTimeout_.load(), 0)));
            if (wait != RawPhaseSocket::WaitResult::Ready) {
                return wait == RawPhaseSocket::WaitResult::Stopped
                           ? RawFilePhase::Outcome::Stopped
                           : RawFilePhase::Outcome::OutOfStep;
            }
        }
    }
    return life_.IsLost() ? RawFilePhase::Outcome::SocketEnded : RawFilePhase::Outcome::Moved;
}

RawFilePhase::Outcome ExtCCManager::RunPhase(RawFilePhase::Kind kind, FileHandle file,
                                             int64_t length, int& fileError) {
    LinkPhaseSocket socket(stream_.Handle(), wake_, life_, clock_, running_);
    RawFilePhase::Outcome outcome = FlushBeforePhase(socket);
    if (outcome == RawFilePhase::Outcome::Moved) {
        RawFilePhase phase(kind, std::move(file), length, requestTimeout_.load(), clock_, socket);
        outcome = phase.Run();
        fileError = phase.FileError();
    }
    switch (outcome) {
        case RawFilePhase::Outcome::Moved:
            return outcome;
        case RawFilePhase::Outcome::OutOfStep:
            // The exchange stopped in the middle of the phase: what it sends next may be raw
            // bytes or a document, so the link cannot go on.
            WriteLog("[CC] The file phase stalled; the link to %s is ended", host_.c_str());
            life_.Lose(FailureType::Timeout);
            break;
        case RawFilePhase::Outcome::Overrun:
            WriteLog(
                "[CC] The exchange sent more than the %lld bytes it announced; the link to %s "
                "is ended",
                static_cast<long long>(length), host_.c_str());
            life_.Lose(FailureType::ClosedRemotely);
            break;
        case RawFilePhase::Outcome::SocketEnded:
            life_.Lose(FailureType::ClosedRemotely);
            break;
        case RawFilePhase::Outcome::NotStarted:
        case RawFilePhase::Outcome::FileFailed:
        case RawFilePhase::Outcome::Stopped:
            break;
    }
    LinkTrace("%s Failed: %lld bytes\n", kind == RawFilePhase::Kind::Upload ? "Upload" : "Download",
              static_cast<long long>(length));
    return outcome;
}
