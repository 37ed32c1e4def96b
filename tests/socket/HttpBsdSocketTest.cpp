/*
 * Checks that HttpBsdSocket reads header lines and bodies correctly from bytes a loopback peer
 * writes, and how many bytes its read-ahead holds after each call. Each table case opens a fresh
 * HttpPair, sends its wire bytes and may close the peer. It then runs each step through
 * ReadHttpHeaderLine or ReadHttpResponse and compares the result, the text, the guard bytes,
 * ReadAheadCount and the last error text. Two further tests check that a body the read-ahead
 * already holds needs no receive, and that a failed line read keeps what it received.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "SocketTestSupport.h"
#include "socket/HttpBsdSocket.h"

namespace http_bsd_socket_test {

using namespace sockettest;

namespace {

// An HTTP reader connected to a loopback peer that writes whatever the test says.
struct HttpPair {
    BsdSocket listener{false};
    HttpBsdSocket reader;
    BsdSocket peer{false};

    // The order is required: the listener binds port 0 so the system picks one, the reader
    // connects to that port through GetSelfPort, and only then can Accept fill peer, which must
    // return 1.
    bool Open() {
        return listener.CreateTCPSocket(true, Loopback(0), 0, 0) &&
               reader.CreateTCPSocket(false, Loopback(listener.GetSelfPort()), 0, 0) &&
               listener.Accept(peer) == 1;
    }
    // True only when every byte goes out within the 5-second limit; a short write counts as a
    // failure.
    bool Say(const std::string& bytes) {
        return peer.Write(bytes.data(), static_cast<int>(bytes.size()), 5) ==
               static_cast<int>(bytes.size());
    }
};

constexpr int kTimeOut = 5;  // seconds, per receive

}  // namespace

static_assert(!std::is_copy_constructible_v<HttpBsdSocket> &&
                  !std::is_copy_assignable_v<HttpBsdSocket>,
              "a copy would share the read-ahead with its original");

TEST(HttpBsdSocket, HeaderLinesAndBodies) {
    enum Kind { kLine, kBody };
    struct Step {
        Kind kind;
        int size;  // line buffer size, or body length
        int expected;
        std::string text;  // what lands in the caller's buffer
        // Example from the first case: 12 bytes arrive in one receive, the first line takes 6, so
        // 6 remain held and the second line needs no receive.
        int heldAfter;     // bytes left in the read-ahead afterwards
    };
    struct Case {
        const char* what;
        std::string wire;
        bool closeAfter;
        std::vector<Step> steps;
        // Compared against the text ErrorProbe::Mark leaves, so a null entry proves that no step
        // set an error.
        const char* errorText;  // error text after the last step, null when unchanged
    };
    const std::string longLine(1200, 'a');
    // In the cut-line case a buffer of 8 gets 7 characters plus the terminator, the rest up to the
    // line feed is discarded, and 6 bytes of "X: y\r\n" stay held. A bare line feed returns 0 and
    // consumes nothing, so all 10 bytes remain.
    const Case cases[] = {
        {"two lines arrive together; the second needs no receive",
         "A: 1\r\nB: 2\r\n",
         false,
         {{kLine, 100, 6, "A: 1\r\n", 6}, {kLine, 100, 6, "B: 2\r\n", 0}},
         nullptr},
        {"a line longer than the caller's buffer is cut, its tail dropped",
         "Content-Type: text/plain\r\nX: y\r\n",
         false,
         {{kLine, 8, 7, "Content", 6}, {kLine, 100, 6, "X: y\r\n", 0}},
         nullptr},
        {"a bare line feed gives 0, again and again",
         "Bad\nGood\r\n",
         false,
         {{kLine, 100, 0, "", 10}, {kLine, 100, 0, "", 10}},
         nullptr},
        {"body bytes that came with the header come first",
         "H: v\r\n\r\nBODY",
         false,
         {{kLine, 100, 6, "H: v\r\n", 6}, {kLine, 100, 2, "\r\n", 4}, {kBody, 4, 4, "BODY", 0}},
         nullptr},
        {"a short body read takes only what fits and keeps the rest",
         "\r\n0123456789",
         false,
         {{kLine, 100, 2, "\r\n", 10}, {kBody, 4, 4, "0123", 6}, {kBody, 6, 6, "456789", 0}},
         nullptr},
        {"a body cut short by the peer gives what arrived",
         "\r\nabc",
         true,
         {{kLine, 100, 2, "\r\n", 3}, {kBody, 10, 3, "abc", 0}},
         nullptr},
        {"the peer closes before a whole line",
         "partial",
         true,
         {{kLine, 100, -3, "", 7}},
         "ReadHeaderLine error"},
        {"a line longer than the read-ahead",
         longLine + "\r\n",
         false,
         {{kLine, 100, -3, "", HttpBsdSocket::kReadAheadSize}},
         "ReadHeaderLine error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpPair pair;
        ASSERT_TRUE(pair.Open()) << BsdSocket::GetLastError();
        ASSERT_TRUE(pair.Say(c.wire));
        if (c.closeAfter) {
            ASSERT_TRUE(pair.peer.Close());
        }
        // Sets a known error text so the check after the steps can tell whether any step replaced
        // it.
        ErrorProbe::Mark();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            // Guard bytes after the caller's buffer show any write beyond it.
            std::vector<char> buffer(static_cast<size_t>(step.size) + 8, 'G');
            const int result =
                step.kind == kLine
                    ? pair.reader.ReadHttpHeaderLine(buffer.data(), step.size, kTimeOut)
                    : pair.reader.ReadHttpResponse(buffer.data(), step.size, kTimeOut);
            EXPECT_EQ(result, step.expected);
            if (result > 0) {
                EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(result)), step.text);
                if (step.kind == kLine) {
                    // A line read writes a terminator just past the returned count, so the
                    // caller's size must leave room for it; body reads are not checked for one.
                    EXPECT_EQ(buffer[static_cast<size_t>(result)], '\0');
                }
            }
            EXPECT_EQ(std::string(buffer.end() - 8, buffer.end()), std::string(8, 'G'));
            EXPECT_EQ(pair.reader.ReadAheadCount(), step.heldAfter);
        }
        EXPECT_EQ(BsdSocket::GetLastError(), c.errorText != nullptr ? c.errorText : "marker error");
    }
}

TEST(HttpBsdSocket, ABodyTheReadAheadAlreadyHoldsNeedsNoReceive) {
    HttpPair pair;
    ASSERT_TRUE(pair.Open());
    ASSERT_TRUE(pair.Say("\r\nxyz"));
    char line[16];
    ASSERT_EQ(pair.reader.ReadHttpHeaderLine(line, sizeof line, kTimeOut), 2);
    // TCP may deliver the body in a later segment, and then the timing claim below would not
    // apply.
    if (pair.reader.ReadAheadCount() != 3) {
        GTEST_SKIP() << "the body did not arrive with the header line";
    }
    // The peer stays silent: a receive would wait the full second.
    char body[3];
    Stopwatch watch;
    EXPECT_EQ(pair.reader.ReadHttpResponse(body, sizeof body, 1), 3);
    // Under half the one-second time-out shows that the three bytes came from the read-ahead and
    // not from a receive.
    EXPECT_LT(watch.Seconds(), 0.5);
}

TEST(HttpBsdSocket, FailedLineKeepsWhatArrived) {
    struct Case {
        const char* what;
        bool reset;
        const char* text;
    };
    const Case cases[] = {
        {"time-out", false, "ReadHeaderLine error"},
        {"reset", true, "ReadHeaderLine error #10054"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpPair pair;
        ASSERT_TRUE(pair.Open());
        char line[64];
        if (!c.reset) {
            ASSERT_TRUE(pair.Say("Partial"));
            // Waiting until "Partial" is readable makes sure the read starts with those bytes in
            // hand, so the failure comes from the missing line end.
            ASSERT_TRUE(WaitReadable(pair.reader));
            EXPECT_EQ(pair.reader.ReadHttpHeaderLine(line, sizeof line, 5000), -3);
            EXPECT_EQ(BsdSocket::GetLastError(), c.text);
            // All 7 partial bytes stay in the read-ahead, and the next call joins them with the
            // rest into one 14-byte line.
            EXPECT_EQ(pair.reader.ReadAheadCount(), 7);
            ASSERT_TRUE(pair.Say(": yes\r\n"));
            EXPECT_EQ(pair.reader.ReadHttpHeaderLine(line, sizeof line, kTimeOut), 14);
            EXPECT_STREQ(line, "Partial: yes\r\n");
        } else {
            ResetAndClose(pair.peer);
            ASSERT_TRUE(WaitReadable(pair.reader));
            EXPECT_EQ(pair.reader.ReadHttpHeaderLine(line, sizeof line, kTimeOut), -3);
            // After a reset the error text carries the socket error number after the same prefix.
            EXPECT_EQ(BsdSocket::GetLastError(), c.text);
        }
    }
}

}  // namespace http_bsd_socket_test
