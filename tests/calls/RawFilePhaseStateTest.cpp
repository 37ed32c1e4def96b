// One raw file phase on a scripted socket and the injected clock: the bounds of its waits
// (start, acknowledgement, stall, the whole download) and what each way of ending means for the
// link.
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>

#include <gtest/gtest.h>

#include "link/RawFilePhase.h"
#include "platform/ManualClock.h"

namespace {

using namespace std::chrono_literals;

// A peer that sends each piece after its delay on the clock, and takes whatever is sent.
class ScriptedPeer : public RawPhaseSocket {
public:
    struct Piece {
        std::chrono::seconds after;
        std::string bytes;
    };

    ScriptedPeer(ManualClock& clock, std::deque<Piece> pieces)
        : clock_(clock), pieces_(std::move(pieces)) {}

    WaitResult WaitFor(short events, Clock::TimePoint deadline) override {
        if ((events & POLLOUT) != 0) {
            return WaitResult::Ready;
        }
        if (pieces_.empty() || clock_.Now() + pieces_.front().after > deadline) {
            clock_.Advance(std::max(deadline - clock_.Now(), Clock::Duration::zero()));
            return WaitResult::TimedOut;
        }
        clock_.Advance(pieces_.front().after);
        pieces_.front().after = 0s;
        return WaitResult::Ready;
    }
    long Receive(char* into, size_t size) override {
        std::string& bytes = pieces_.front().bytes;
        const size_t taken = std::min(size, bytes.size());
        bytes.copy(into, taken);
        bytes.erase(0, taken);
        if (bytes.empty()) {
            pieces_.pop_front();
        }
        return static_cast<long>(taken);
    }
    long Peek(char* into, size_t size) override {
        const std::string& bytes = pieces_.front().bytes;
        return static_cast<long>(bytes.copy(into, std::min(size, bytes.size())));
    }
    long Send(const char* data, size_t size) override {
        sent_.append(data, size);
        return static_cast<long>(size);
    }
    const std::string& Sent() const { return sent_; }
    // What the phase left for the link to read.
    std::string Left() const {
        std::string left;
        for (const Piece& piece : pieces_) {
            left += piece.bytes;
        }
        return left;
    }

private:
    ManualClock& clock_;
    std::deque<Piece> pieces_;
    std::string sent_;
};

FileHandle FileWith(const std::string& bytes) {
    FileHandle file(std::tmpfile());
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    std::rewind(file.get());
    return file;
}

TEST(RawFilePhaseStateTest, HowAPhaseEnds) {
    constexpr int kRequestTimeout = 20;
    using Outcome = RawFilePhase::Outcome;
    using Kind = RawFilePhase::Kind;
    struct Row {
        const char* name;
        Kind kind;
        int64_t length;
        std::deque<ScriptedPeer::Piece> pieces;
        Outcome outcome;
    };
    const std::string block(1024, 'b');
    const Row rows[] = {
        {"upload acknowledged after 19 s",
         Kind::Upload,
         1500,
         {{0s, "OK"}, {19s, "OK"}, {19s, "OK"}},
         Outcome::Moved},
        {"upload acknowledgement past the request time-out",
         Kind::Upload,
         1500,
         {{0s, "OK"}, {21s, "OK"}},
         Outcome::OutOfStep},
        {"start after 19 s", Kind::Download, 4, {{19s, "OK"}, {0s, "data"}}, Outcome::Moved},
        {"no start within the request time-out",
         Kind::Download,
         4,
         {{21s, "OK"}},
         Outcome::NotStarted},
        {"a start other than OK", Kind::Upload, 10, {{0s, "NO"}}, Outcome::NotStarted},
        {"download stalls once begun",
         Kind::Download,
         2048,
         {{0s, "OK"}, {0s, block}},
         Outcome::OutOfStep},
        {"download stalls after its first byte",
         Kind::Download,
         2,
         {{0s, "OK"}, {9s, "a"}},
         Outcome::OutOfStep},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ManualClock clock;
        ScriptedPeer peer(clock, row.pieces);
        FileHandle file = row.kind == Kind::Upload ? FileWith(std::string(row.length, 'u'))
                                                   : FileHandle(std::tmpfile());
        RawFilePhase phase(row.kind, std::move(file), row.length, kRequestTimeout, clock, peer);
        EXPECT_EQ(phase.GetStep(), RawFilePhase::Step::AwaitingStart);
        EXPECT_EQ(phase.Run(), row.outcome);
        EXPECT_EQ(phase.GetStep(), RawFilePhase::Step::Ended);
    }
}

// An exchange may write its answer right behind a signal, and the two may arrive in one piece:
// the phase takes the signal and leaves the answer whole for the link.
TEST(RawFilePhaseStateTest, ASignalEndsWhereTheAnswerBegins) {
    using Outcome = RawFilePhase::Outcome;
    using Kind = RawFilePhase::Kind;
    const std::string answer = "<?xml version=\"1.0\"?>\r\n<methodResponse>...";
    struct Row {
        const char* name;
        Kind kind;
        int64_t length;
        std::deque<ScriptedPeer::Piece> pieces;
        Outcome outcome;
    };
    const Row rows[] = {
        {"the last acknowledgement with the answer",
         Kind::Upload,
         1500,
         {{0s, "OK"}, {0s, "OK"}, {0s, "OK" + answer}},
         Outcome::Moved},
        {"a refused start with its answer",
         Kind::Upload,
         10,
         {{0s, "NO" + answer}},
         Outcome::NotStarted},
        {"an answer in place of the start", Kind::Download, 4, {{0s, answer}}, Outcome::NotStarted},
        {"an answer in the middle of an upload",
         Kind::Upload,
         1500,
         {{0s, "OK"}, {0s, answer}},
         Outcome::OutOfStep},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ManualClock clock;
        ScriptedPeer peer(clock, row.pieces);
        FileHandle file = row.kind == Kind::Upload ? FileWith(std::string(row.length, 'u'))
                                                   : FileHandle(std::tmpfile());
        RawFilePhase phase(row.kind, std::move(file), row.length, 20, clock, peer);
        EXPECT_EQ(phase.Run(), row.outcome);
        EXPECT_EQ(peer.Left(), answer);
    }
}

// A peer that trickles one byte just inside the stall time keeps the download going only until
// its bound: its size at the least rate, plus the allowance.
TEST(RawFilePhaseStateTest, ATricklingDownloadEndsAtItsBound) {
    constexpr int64_t kLength = 100;
    std::deque<ScriptedPeer::Piece> pieces{{0s, "OK"}};
    for (int64_t i = 0; i < kLength; ++i) {
        pieces.push_back({std::chrono::seconds(RawFilePhase::kStallSeconds - 1), "t"});
    }
    ManualClock clock;
    ScriptedPeer peer(clock, pieces);
    const Clock::TimePoint start = clock.Now();
    RawFilePhase phase(RawFilePhase::Kind::Download, FileHandle(std::tmpfile()), kLength, 20, clock,
                       peer);
    EXPECT_EQ(phase.Run(), RawFilePhase::Outcome::OutOfStep);
    EXPECT_EQ(clock.Now() - start, RawFilePhase::DownloadBound(kLength));
    // READY, then an acknowledgement for each byte that came within the bound.
    EXPECT_EQ(peer.Sent(), "READYOK");
}

}  // namespace
