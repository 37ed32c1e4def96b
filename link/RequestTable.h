#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>

#include "link/QueueEntry.h"
#include "platform/Clock.h"
#include "protocol/XmlRpcMethod.h"
#include "protocol/XmlRpcResponseMethod.h"

// The requests a link has written and whose answers it waits for, oldest first, and the requests
// a fault has failed, whose own answers may still come. It matches a received answer to its
// request and finds the requests past their time-out; what to tell of them, and whom, is the
// link's: each one found is handed back, out of the table.
//
// Threads: the network thread's own.
class RequestTable {
public:
    // How many requests failed by a fault are remembered for their late answers.
    static constexpr size_t kRefusedKept = 32;

    // A request taken out of the table by its answer.
    struct Answered {
        QueueEntry entry;
        std::unique_ptr<XmlRpcResponseMethod> answer;
        // The answer is a fault, taken as the refusal of the oldest request written.
        bool refusal = false;
    };

    RequestTable() = default;
    RequestTable(const RequestTable&) = delete;
    RequestTable& operator=(const RequestTable&) = delete;

    // The entry's document has been written; its answer is due.
    void Add(QueueEntry&& entry) { pending_.push_back(std::move(entry)); }
    bool IsEmpty() const { return pending_.empty(); }

    // The request the document answers, taken out of the table. None when it answers no request
    // the owner waits for: the late answer to a request a fault has failed, and an answer to the
    // link's own question (whatever its shape) are dropped here.
    std::optional<Answered> Match(std::string_view document);
    // Remembers a request that a fault failed, so that its own answer, should it still come, is
    // known and dropped; only the last kRefusedKept are kept.
    void KeepRefused(std::unique_ptr<XmlRpcMethod> method);

    // The oldest request when its time-out (limit, from when it was written) has passed by now;
    // a sign-in holds itself and everything behind it, and a question whose time is up goes
    // without a word (whether anything came meanwhile is the liveness check's to judge).
    std::optional<QueueEntry> TakeExpired(Clock::TimePoint now, Clock::Duration limit);
    // When the oldest request times out; max when none does.
    Clock::TimePoint Deadline(Clock::Duration limit) const;
    // Whether the link's own question whether the exchange is there is still unanswered.
    bool QuestionOut() const;

    // The oldest request, taken out of the table; none when it is empty. For a link that ends.
    std::optional<QueueEntry> TakeOldest();
    // A new link: no late answer of the last one can come on it.
    void ForgetRefused() { refused_.clear(); }

private:
    // True when the document is the answer to a request a fault has already failed.
    bool DropLateAnswer(std::string_view document);

    std::deque<QueueEntry> pending_;
    // Requests a fault has failed, oldest first (at most kRefusedKept).
    std::deque<std::unique_ptr<XmlRpcMethod>> refused_;
};
