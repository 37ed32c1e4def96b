#pragma once

#include <cstdint>
#include <string>

#include "history/MessageRecord.h"
#include "popups/HistoryTexts.h"  // TrimBlanks

struct ImEvent;
class WatchDirectory;

// What the messenger pane decides without its windows: the text that goes on the wire, the
// records it stores for sent and received messages, when Send may be pressed and how the
// one-party list follows the address box.

// The message box gives lone line feeds; a message travels with CR LF line breaks. Every line
// feed that does not follow a carriage return gets one.
std::string ToCrLf(const std::string& text);

// The typed text as the exchange gets it: no empty line remains (each becomes a line holding one
// blank, so no document end can form), and every tab becomes four blanks except a tab right
// before a line break.
std::string FixUpWireText(std::string text);

// The operator as a message's sender: "\"name\" phone", or the phone alone without a name.
std::string OwnPartyText(const std::string& displayName, const std::string& phone);

// The record of a message the operator sends to the address (trimmed, as typed), before it is
// sent: pending, outgoing, "text"/"plain", the body as it goes on the wire.
MessageRecord BuildSentRecord(uint64_t id, const std::string& ownDisplayName,
                              const std::string& ownPhone, const std::string& address,
                              const std::string& wireBody, int64_t now);
// After the send: the request id that the delivery report will carry, and the stored copy's body
// gets a blank after a final line feed (the wire text is not changed).
void CompleteSentRecord(MessageRecord& record, uint64_t requestId);

// The record of a message that arrived: delivered, incoming, the parties from the event's
// contact and recipient texts, the body with a blank after a final line feed and its tabs fixed.
// A recipient without a name of its own is the operator, named by ownDisplayName (when known).
MessageRecord BuildReceivedRecord(uint64_t id, const ImEvent& im, int64_t now,
                                  const std::string& ownDisplayName = std::string());

// The name of a message's party as the console says it: the message's own, else for an
// extension of the exchange (an address without a host) the name the watch list or the
// exchange's list gives it. directory may be none.
std::string PartyName(const HistoryParty& party, const WatchDirectory* directory);

// Send can be pressed when a message is written and an address is given.
bool SendEnabled(const std::string& messageText, const std::string& addressText);

// How the one-party list follows a change of the address box.
struct PartyFilterStep {
    bool change = false;    // the selected party becomes the text and the list is refilled
    bool open = false;      // the one-party view (else all messages, list closed)
    bool animate = false;   // the lists slide to their new places
    bool relayout = false;  // the lists are laid out again (split when open)
};
// selectedParty: the history store's; listHidden: the one-party list is not shown now;
// slideRunning: a slide of the lists has not ended yet.
PartyFilterStep DecidePartyFilter(const std::string& selectedParty, const std::string& text,
                                  bool listHidden, bool slideRunning);
