#pragma once

#include <vector>

#include "protocol/IRpcCallback.h"
#include "protocol/MwiInfo.h"
#include "protocol/VoiceMailInfo.h"

class VoiceMailRows;

// The voice-mail pane's own copy of every message the exchange has listed for the operator's
// mailbox, in arrival order, and how a newly received list changes the list's rows.
class ReceivedVoiceMail {
public:
    // Adds the messages not known yet, takes over changed states and removes what the exchange
    // no longer lists, in the rows as in the copy. An id names one message: of a list that names
    // an id twice only the first counts. Fields other than the state of a known message are not
    // taken over. True when the rows changed.
    bool Apply(const VoiceMailInfoList& received, VoiceMailRows& rows);
    // Empties the copy and the rows; false when the copy was already empty.
    bool Clear(VoiceMailRows& rows);

    const VoiceMailInfoList& Messages() const { return messages_; }

    // The messages waiting in the mailbox: new, old, new urgent and old urgent of every entry
    // of type 0, saturated at the largest int; a count below zero is unknown and adds nothing.
    static int WaitingMessages(const MwiInfoList& counts);

private:
    VoiceMailInfoList messages_;
};
