/*
 * Pure helpers for the messenger: line-break conversion for the wire, history records for sent and
 * received messages, party names, when sending is possible, and how the party filter changes. A
 * record from BuildSentRecord gets its request id and body padding later through
 * CompleteSentRecord.
 */
#include "panes/MessengerRules.h"

#include "callcontrol/DecodeHtmlEntities.h"
#include "callcontrol/ImEvent.h"
#include "history/CHistoryManager.h"
#include "watch/WatchDirectory.h"

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text. So six characters of three CRLFs become "\r\n
    // \r\n\r\n" in one pass, which still holds a double break.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

bool EndsWithLineFeed(const std::string& text) {
    return !text.empty() && text.back() == '\n';
}

}  // namespace

std::string ToCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // A carriage return is added only before a bare line feed, so CRLF text passes unchanged:
        // "a\nb\r\n" becomes "a\r\nb\r\n".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            out += '\r';
        }
        out += text[i];
    }
    return out;
}

std::string FixUpWireText(std::string text) {
    // One pass leaves an empty line behind where three line breaks followed each other; the
    // replacement runs until none is left, as the wire needs.
    while (text.find("\r\n\r\n") != std::string::npos) {
        ReplaceAll(text, "\r\n\r\n", "\r\n \r\n");
    }
    return CHistoryManager::FixBodyTabs(std::move(text));
}

std::string OwnPartyText(const std::string& displayName, const std::string& phone) {
    // Gives the phone alone, or the quoted name then the phone, as in "Front Desk" 200.
    return displayName.empty() ? phone : "\"" + displayName + "\" " + phone;
}

MessageRecord BuildSentRecord(uint64_t id, const std::string& ownDisplayName,
                              const std::string& ownPhone, const std::string& address,
                              const std::string& wireBody, int64_t now) {
    MessageRecord record;
    // Clear runs first, so fields not set here keep their reset values. Direction 1 is what
    // FindSent takes for a sent message.
    record.Clear();
    record.id = id;
    record.unsaved = 1;
    record.sender.storedText = OwnPartyText(ownDisplayName, ownPhone);
    record.sender.Parse(&DecodeHtmlEntities);
    record.recipient.storedText = address;
    record.recipient.Parse(&DecodeHtmlEntities);
    record.direction = 1;
    record.time = now;
    record.deliveryStatus = 1;
    record.body = wireBody;
    record.type = "text";
    record.subtype = "plain";
    return record;
}

void CompleteSentRecord(MessageRecord& record, uint64_t requestId) {
    record.requestId = requestId;
    // A body ending in a line feed gets a trailing blank; the message box strips that blank again
    // when a refused text is offered back.
    if (EndsWithLineFeed(record.body)) {
        record.body += ' ';
    }
}

MessageRecord BuildReceivedRecord(uint64_t id, const ImEvent& im, int64_t now,
                                  const std::string& ownDisplayName) {
    MessageRecord record;
    record.Clear();
    record.id = id;
    record.unsaved = 1;
    record.sender.storedText = im.Contact;
    record.sender.Parse(&DecodeHtmlEntities);
    record.recipient.storedText = im.To;
    record.recipient.Parse(&DecodeHtmlEntities);
    if (ShownName(record.recipient).empty() && !ownDisplayName.empty()) {
        // The operator is the recipient: named as a sent message names its sender, and as the
        // call history names the operator's own party, not by the bare number.
        record.recipient.storedText = OwnPartyText(ownDisplayName, im.To);
        record.recipient.Parse(&DecodeHtmlEntities);
    }
    record.direction = 0;
    record.time = now;
    record.deliveryStatus = 2;
    record.body = im.MsgBody;
    if (EndsWithLineFeed(record.body)) {
        record.body += ' ';
    }
    record.body = CHistoryManager::FixBodyTabs(std::move(record.body));
    record.type = im.MsgType;
    record.subtype = im.MsgSubType;
    record.exchangeId = im.MessageId;
    return record;
}

std::string PartyName(const HistoryParty& party, const WatchDirectory* directory) {
    std::string name = ShownName(party);
    // The directory is asked only for an unnamed party reached by bare number, whose address
    // equals its user part.
    if (name.empty() && directory != nullptr && !party.userPart.empty() &&
        party.address == party.userPart) {
        name = ExtensionName(*directory, party.userPart);
    }
    return name;
}

bool SendEnabled(const std::string& messageText, const std::string& addressText) {
    return !messageText.empty() && !TrimBlanks(addressText).empty();
}

PartyFilterStep DecidePartyFilter(const std::string& selectedParty, const std::string& text,
                                  bool listHidden, bool slideRunning) {
    PartyFilterStep step;
    // The same text as selected changes nothing. Clearing always relays out, animated unless a
    // slide runs. Opening slides only when the party list is hidden and no slide runs; otherwise
    // only the filter changes.
    if (text == selectedParty) {
        return step;
    }
    step.change = true;
    step.open = !text.empty();
    if (!step.open) {
        step.relayout = true;
        step.animate = !slideRunning;
    } else if (!slideRunning && listHidden) {
        step.relayout = true;
        step.animate = true;
    }
    return step;
}
