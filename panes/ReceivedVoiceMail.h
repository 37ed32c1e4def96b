#pragma once

#include <vector>

#include "callcontrol/VoiceMessage.h"
#include "lists/VoiceMailRows.h"
#include "messages/files/VoiceMailInfo.h"
#include "messages/subscription/MwiInfo.h"
#include "protocol/IRpcCallback.h"

// The voice-mail pane's own copy of every message the exchange has listed for the operator's
// mailbox, in arrival order, as the rows show it, and how a newly received list changes the
// list's rows.
class ReceivedVoiceMail {
public:
    // Adds the messages not known yet, takes over changed states and removes what the exchange
    // no longer lists, in the rows as in the copy. An id names one message: of a list that names
    // an id twice only the first counts. A known id listed for what is not the same message
    // (SameVoiceMessage: another caller, time, duration, type or size) is another message now (an
    // exchange that reuses ids): its row is replaced by what the exchange says. dropped (when
    // given) takes the rows, as they were, of the messages the exchange no longer lists under their
    // id, gone or replaced. True when the rows changed. The list is taken over; prepared, when not
    // empty, holds the row of each of its entries, its message as VoiceMessageOf makes it (made
    // where the list arrived), else they are made here. The cost grows with the messages listed and
    // held, never with their product.
    bool Apply(VoiceMailInfoList received, VoiceMailRows::Rows prepared, VoiceMailRows& rows,
               VoiceMailRows::Rows* dropped = nullptr);
    bool Apply(const VoiceMailInfoList& received, VoiceMailRows& rows,
               VoiceMailRows::Rows* dropped = nullptr) {
        return Apply(received, {}, rows, dropped);
    }
    // Empties the copy and the rows; false when the copy was already empty.
    bool Clear(VoiceMailRows& rows);

    const std::vector<VoiceMessage>& Messages() const { return messages_; }

    // The messages waiting in the mailbox: new, old, new urgent and old urgent of every entry
    // of type 0, saturated at the largest int; a count below zero is unknown and adds nothing.
    static int WaitingMessages(const MwiInfoList& counts);

private:
    std::vector<VoiceMessage> messages_;
};
