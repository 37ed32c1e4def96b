// The answers to arrived messages beyond one run: a message committed after its link ended is kept
// in the memory the book is given (the history), and the book of the next run, given what was
// kept, answers the exchange's next sending of it as taken and lets it go; another operator's
// link, or more unanswered arrivals than the book keeps, let them go too.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "callcontrol/ImEvent.h"
#include "calls/ImAnswerBook.h"

namespace {

// What the history keeps between runs.
struct KeptAnswers {
    ImAnswerBook::Memory Memory() {
        return {[this](const std::string& what) {
                    kept[next] = what;
                    return next++;
                },
                [this](uint64_t key) { kept.erase(key); }};
    }
    std::map<uint64_t, std::string> kept;
    uint64_t next = 1;
};

// One run's book on the links the test numbers, with what it sent.
struct ConsoleRun {
    ConsoleRun()
        : book(
              [this](uint64_t id, bool taken) {
                  if (!up) {
                      return false;
                  }
                  sent.push_back(std::to_string(id) + (taken ? " taken" : " not taken"));
                  return true;
              },
              [this] { return link; }) {}
    ImAnswerBook book;
    uint32_t link = 1;
    bool up = true;
    std::vector<std::string> sent;
};

ImEvent Hello(const std::string& body = "hello") {
    ImEvent im;
    im.From = "201";
    im.Contact = "201";
    im.To = "200";
    im.MsgBody = body;
    return im;
}

// A run whose messages are committed after the link they came on ended: each is kept.
void CommitAfterTheLinkEnded(KeptAnswers& memory, const std::vector<ImEvent>& ims) {
    ConsoleRun first;
    first.book.Remember(memory.Memory(), memory.kept);
    std::vector<uint64_t> tickets;
    for (const ImEvent& im : ims) {
        tickets.push_back(first.book.Hold(im, tickets.size() + 1, 1));
    }
    first.up = false;
    for (const uint64_t ticket : tickets) {
        first.book.Release(ticket, true);
    }
    EXPECT_TRUE(first.sent.empty());
}

TEST(ImAnswerBookAcrossRuns, AMessageNeverAnsweredIsAnsweredWhenSentAgainAfterTheNextStart) {
    KeptAnswers memory;
    CommitAfterTheLinkEnded(memory, {Hello()});
    ASSERT_EQ(memory.kept.size(), 1u);
    EXPECT_EQ(memory.kept.begin()->second, ImAnswerBook::WhatOf(Hello()));

    ConsoleRun next;
    next.book.Remember(memory.Memory(), memory.kept);
    // Another message is a new one; the same sent again is answered at once and not taken again.
    EXPECT_FALSE(next.book.Redelivered(Hello("other"), 8, 1));
    EXPECT_TRUE(next.book.Redelivered(Hello(), 9, 1));
    EXPECT_EQ(next.sent, std::vector<std::string>{"9 taken"});
    EXPECT_TRUE(memory.kept.empty());
    // Once answered, the same text again is a new message.
    EXPECT_FALSE(next.book.Redelivered(Hello(), 10, 2));
}

TEST(ImAnswerBookAcrossRuns, WhatIsKeptGoesWithAnotherOperatorOrBeyondWhatTheBookKeeps) {
    struct Row {
        const char* name;
        size_t unanswered;
        bool otherOperator;
        size_t keptAfter;
    };
    const Row rows[] = {
        {"another operator's link", 2, true, 0},
        {"more than the book keeps", ImAnswerBook::kRemembered + 3, false,
         ImAnswerBook::kRemembered},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KeptAnswers memory;
        std::vector<ImEvent> ims;
        for (size_t i = 0; i < row.unanswered; ++i) {
            ims.push_back(Hello("message " + std::to_string(i)));
        }
        CommitAfterTheLinkEnded(memory, ims);
        ConsoleRun next;
        next.book.Remember(memory.Memory(), memory.kept);
        if (row.otherOperator) {
            next.book.ForgetArrivals();
        }
        EXPECT_EQ(memory.kept.size(), row.keptAfter);
        EXPECT_EQ(next.book.Size(), row.keptAfter);
        EXPECT_EQ(
            next.book.Redelivered(Hello("message " + std::to_string(row.unanswered - 1)), 9, 1),
            row.keptAfter > 0);
    }
}

}  // namespace
