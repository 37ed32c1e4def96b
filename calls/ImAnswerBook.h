#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "callcontrol/ImEvent.h"

// Where the exchange's answers to arrived messages are kept until they are sent. An answer
// belongs to the link its message came on: the exchange numbers a message for one link, and the
// same number on another link names another message or none. So an answer let go once its link
// has ended is not sent (the exchange sends the message again on the next link), and a message
// that comes again on a later link is recognised by what it is (sender, contact, recipient, type
// and text), as no number of the exchange's survives the link:
// - while its first arrival's commit is still under way, the answer moves to the new link and
//   its number, and is sent there once the commit is known;
// - once that arrival was committed, the new arrival is answered as taken at once;
// - an arrival that was not committed is not remembered: its next delivery is a new message.
// A message recognised is neither stored nor listed again. The committed arrivals whose answer
// did not reach the exchange are remembered, the newest kRemembered of them; with a Memory, also
// beyond the run (the history keeps them), so that the exchange's sending at the next start is
// answered and not stored a second time.
//
// GUI thread only.
class ImAnswerBook {
public:
    static constexpr size_t kRemembered = 1000;

    // Sends one answer on the current link; false when it did not go out (no link).
    using Send = std::function<bool(uint64_t messageId, bool taken)>;
    // The number of the current link (CallEventHeader::link).
    using CurrentLink = std::function<uint32_t()>;

    ImAnswerBook(Send send, CurrentLink currentLink);
    ImAnswerBook(const ImAnswerBook&) = delete;
    ImAnswerBook& operator=(const ImAnswerBook&) = delete;

    // True when the message, arrived under that id on that link, is one that came before on an
    // earlier link; it is then answered here (now, or with its first arrival's commit) and must
    // not be taken again.
    bool Redelivered(const ImEvent& im, uint64_t messageId, uint32_t link);
    // Keeps the answer owed for the message until Release; returns the ticket that names it.
    uint64_t Hold(const ImEvent& im, uint64_t messageId, uint32_t link);
    // The commit of the ticket's message is known: the answer goes out on its link when that is
    // still the current one, and is otherwise dropped (logged).
    void Release(uint64_t ticket, bool taken);

    // Another exchange, or another operator on it: no message that comes from now on is one that
    // came before. The answers held still go out as Release says.
    void ForgetArrivals();

    // Where the unanswered arrivals are kept beyond the run: keep gives the key of one kept (0
    // when it could not be), drop lets it go.
    struct Memory {
        std::function<uint64_t(const std::string& what)> keep;
        std::function<void(uint64_t key)> drop;
    };
    // From now on the unanswered arrivals are kept there as well; those it kept in earlier runs
    // (by key, what WhatOf made of them) are arrivals of an earlier link. Once.
    void Remember(Memory memory, const std::map<uint64_t, std::string>& kept);
    bool Remembers() const { return remembering_; }

    // What the book knows a message by (its senders, type and text), as the memory keeps it.
    static std::string WhatOf(const ImEvent& im);

    // The answers held and the committed arrivals remembered, for the tests.
    size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        // Empty once forgotten: nothing is recognised as it.
        std::string what;
        uint64_t messageId = 0;
        uint32_t link = 0;
        // Committed, and its answer never reached the exchange.
        bool unanswered = false;
        // Its key in the memory; 0 when not kept there.
        uint64_t kept = 0;
    };

    void ForgetOldest();
    // An unanswered arrival goes: the memory lets it go too.
    void Drop(const Entry& entry);

    Send send_;
    CurrentLink currentLink_;
    // By ticket, which is the order of arrival.
    std::map<uint64_t, Entry> entries_;
    size_t unanswered_ = 0;
    uint64_t nextTicket_ = 1;
    Memory memory_;
    bool remembering_ = false;
};
