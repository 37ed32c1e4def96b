/*
 * Tracks answers to arrived messages in a map ordered by ticket. Hold adds a pending entry.
 * Release either sends the answer or turns the entry into a remembered unanswered arrival.
 * Redelivered matches a new arrival against entries from earlier links by the key WhatOf builds.
 * unanswered_ counts the entries marked unanswered, and ForgetOldest caps it at kRemembered.
 * Remember loads arrivals kept by the memory in earlier runs.
 */
#include "calls/ImAnswerBook.h"

#include <utility>

#include "base/WriteLog.h"

ImAnswerBook::ImAnswerBook(Send send, CurrentLink currentLink)
    : send_(std::move(send)), currentLink_(std::move(currentLink)) {}

std::string ImAnswerBook::WhatOf(const ImEvent& im) {
    // Each text with its length in front, so that no two messages give the same key.
    std::string what;
    for (const std::string* text :
         {&im.From, &im.Contact, &im.To, &im.MsgType, &im.MsgSubType, &im.MsgBody}) {
        what += std::to_string(text->size());
        what += ':';
        what += *text;
    }
    return what;
}

bool ImAnswerBook::Redelivered(const ImEvent& im, uint64_t messageId, uint32_t link) {
    if (entries_.empty()) {
        return false;
    }
    const std::string what = WhatOf(im);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        Entry& entry = it->second;
        // The same text twice on one link is two messages.
        if (entry.link >= link || entry.what != what) {
            continue;
        }
        WriteLog("[IM] Message %llu is message %llu again, sent again after a new link\n",
                 LogId(messageId), LogId(entry.messageId));
        if (!entry.unanswered) {
            // Its commit is still under way: its answer is owed on this link now.
            entry.messageId = messageId;
            entry.link = link;
            return true;
        }
        // An arrival committed but never answered is answered as taken at once. If that send
        // fails, the entry moves to this link and id and stays unanswered.
        if (send_(messageId, true)) {
            Drop(entry);
            entries_.erase(it);
            --unanswered_;
        } else {
            entry.messageId = messageId;
            entry.link = link;
        }
        return true;
    }
    return false;
}

uint64_t ImAnswerBook::Hold(const ImEvent& im, uint64_t messageId, uint32_t link) {
    // Tickets rise from 1, so the map's order is the order of arrival, which ForgetOldest relies
    // on.
    const uint64_t ticket = nextTicket_++;
    entries_.emplace(ticket, Entry{WhatOf(im), messageId, link, false});
    return ticket;
}

void ImAnswerBook::Release(uint64_t ticket, bool taken) {
    const auto it = entries_.find(ticket);
    if (it == entries_.end()) {
        return;
    }
    Entry& entry = it->second;
    // The answer goes out only while the entry's link is still the current one and the send
    // succeeds.
    if (entry.link == currentLink_() && send_(entry.messageId, taken)) {
        entries_.erase(it);
        return;
    }
    WriteLog("[IM] Answer to message %llu not sent: its link has ended\n", LogId(entry.messageId));
    // An entry whose key ForgetArrivals cleared could never be recognised, so keeping it serves
    // nothing.
    if (!taken || entry.what.empty()) {
        // Not kept: when it comes again it is a new message.
        entries_.erase(it);
        return;
    }
    entry.unanswered = true;
    ++unanswered_;
    if (memory_.keep) {
        entry.kept = memory_.keep(entry.what);
    }
    // Example: with 1001 unanswered arrivals, the oldest one is dropped here.
    ForgetOldest();
}

void ImAnswerBook::Drop(const Entry& entry) {
    if (entry.kept != 0 && memory_.drop) {
        memory_.drop(entry.kept);
    }
}

void ImAnswerBook::Remember(Memory memory, const std::map<uint64_t, std::string>& kept) {
    // Any later call is ignored, so a memory's stored arrivals are loaded at most once.
    if (remembering_) {
        return;
    }
    remembering_ = true;
    memory_ = std::move(memory);
    for (const auto& [key, what] : kept) {
        // Link 0 comes before every link of this run.
        Entry entry{what, 0, 0, true, key};
        entries_.emplace(nextTicket_++, std::move(entry));
        ++unanswered_;
    }
    ForgetOldest();
}

void ImAnswerBook::ForgetOldest() {
    // The walk runs from the oldest ticket and stops as soon as the count is back at kRemembered.
    // Pending entries are skipped.
    for (auto it = entries_.begin(); unanswered_ > kRemembered && it != entries_.end();) {
        if (it->second.unanswered) {
            Drop(it->second);
            it = entries_.erase(it);
            --unanswered_;
        } else {
            ++it;
        }
    }
}

void ImAnswerBook::ForgetArrivals() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Unanswered arrivals go entirely. Pending answers stay so that Release still sends them,
        // but with an empty key nothing matches them.
        if (it->second.unanswered) {
            Drop(it->second);
            it = entries_.erase(it);
        } else {
            it->second.what.clear();
            ++it;
        }
    }
    unanswered_ = 0;
}
