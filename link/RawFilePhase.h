#pragma once

#include <cstdint>
#include <cstring>

#include "link/QueueEntry.h"
#include "platform/Clock.h"

// What a raw phase needs of the link's socket: a bounded wait, and one receive or send that
// never blocks (recv and send results, with errno set on -1).
class RawPhaseSocket {
public:
    enum class WaitResult { Ready, TimedOut, Stopped };

    virtual ~RawPhaseSocket() = default;
    // Waits for the events until the deadline on the link's clock, or until the link is told to
    // stop (a cancel, a disconnect, the client's end).
    virtual WaitResult WaitFor(short events, Clock::TimePoint deadline) = 0;
    virtual long Receive(char* into, size_t size) = 0;
    // What Receive would return, left on the socket.
    virtual long Peek(char* into, size_t size) = 0;
    virtual long Send(const char* data, size_t size) = 0;
};

// One raw file phase: the start signal, then the file's blocks and their acknowledgements, in
// lock step on the link's socket right after the request document. An upload sends blocks of at
// most kBlockSize bytes and reads an acknowledgement after each; a download answers the start with
// "READY" and acknowledges each receive with "OK".
//
// Bounds, all on the link's clock: the start signal and an upload's acknowledgements wait the
// request time-out, as an answer would (the exchange may take its time to store a block); a
// download's next bytes wait at most the stall time, and the whole download its own bound (see
// kLeastBytesPerSecond).
//
// Threads: the network thread's own; it runs inside one pass of the link's loop.
class RawFilePhase {
public:
    enum class Kind { Upload, Download };
    // Where the phase stands; Ended once Run has returned.
    enum class Step { AwaitingStart, Moving, Ended };
    enum class Outcome {
        Moved,       // every byte moved (and a download's bytes are on the disk)
        NotStarted,  // no "OK" to begin with, or none within the request time-out: in step
        FileFailed,  // the local file could not be read or written whole; the link goes on
        OutOfStep,   // the exchange stopped once the phase had begun: the link must end
        // A download's bytes went on past the size the exchange announced, where its answer
        // should have begun: the link must end, and the file is not the message.
        Overrun,
        SocketEnded,  // the socket closed or failed
        Stopped,      // the link was told to stop
    };

    // One start signal or acknowledgement is read into this many bytes; a file moves in blocks
    // of this size.
    static constexpr int kSignalSize = 32;
    static constexpr int kBlockSize = 1024;
    // A phase whose exchange neither sends nor takes a byte for this long (or for the request
    // time-out, when that is shorter) fails; an upload's acknowledgement is the exception.
    static constexpr int kStallSeconds = 10;
    // A download may take its size at this rate, plus kAllowanceSeconds, and no longer: a peer
    // that trickles a byte just inside the stall time must not hold the transfer (and its link)
    // for the caller's whole wait. Blocks move in lock step, so this is a 1,024-byte block per
    // 250 ms round trip, which any working link to an exchange beats.
    static constexpr int64_t kLeastBytesPerSecond = 4096;
    static constexpr int kAllowanceSeconds = 10;

    // requestTimeout in seconds. The file is the phase's, which closes it.
    RawFilePhase(Kind kind, FileHandle file, int64_t length, int requestTimeout, Clock& clock,
                 RawPhaseSocket& socket);

    Outcome Run();
    Step GetStep() const { return step_; }
    // Why the local file failed (errno of the read, write or sync), once Run said FileFailed.
    int FileError() const { return fileError_; }
    // How long the download may take in all.
    static Clock::Duration DownloadBound(int64_t length);

private:
    using Signal = char[kSignalSize + 1];

    // One signal of at most kSignalSize bytes, waited for until the deadline. A signal ends where
    // a document begins: the exchange may write its answer right behind its last acknowledgement,
    // and those bytes are left on the socket for the link. Empty when a document came instead.
    Outcome ReceiveSignal(Signal& signal, Clock::TimePoint deadline);
    Outcome SendAll(const char* data, size_t length);
    // The start signal, waited for up to the request time-out; Moved when it reads "OK".
    Outcome ReceiveStart();
    // After a download's last byte: what the exchange sends next must be its answer.
    Outcome ExpectAnswer();
    Outcome Upload();
    Outcome Download();
    int StallSeconds() const;
    Clock::TimePoint After(int seconds) const;
    // What a wait that did not find the socket ready means for the phase.
    Outcome Failed(RawPhaseSocket::WaitResult wait) const;

    const Kind kind_;
    FileHandle file_;
    const int64_t length_;
    const int requestTimeout_;
    Clock& clock_;
    RawPhaseSocket& socket_;
    Step step_ = Step::AwaitingStart;
    int fileError_ = 0;
};
