// What a signed-in link forwards to its owner of the exchange's calls, on the network thread.
#include <string>

#include "calls/ExtCCManager.h"

// The extension response is accepted and dropped: nothing reaches the owner, whatever the success
// flag or text.
void ExtCCManager::OnGetExtensionResponse(bool, const std::string&) {}

void ExtCCManager::OnCallArrived(uint64_t id, const PartyInfo& from, const PartyInfo& to,
                                 uint64_t origCallId, const XmlRpcValue* ext,
                                 const std::string& callGuid) {
    // Every forwarder that goes through ReadyOwner reaches the owner only when that call returns a
    // non-null owner; otherwise the event is silently discarded, with no queueing or retry.
    if (IExtCCOwner* owner = ReadyOwner()) {
        // All arguments, including the ext pointer and the call GUID, pass through unchanged, so
        // the owner sees exactly what the link delivered.
        owner->OnCallArrived(id, from, to, origCallId, ext, callGuid);
    }
}

void ExtCCManager::OnCallStateChanged(uint64_t id, int state, int errorCode) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCallStateChanged(id, state, errorCode);
    }
}

void ExtCCManager::OnMessagePlayed(uint64_t id) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnMessagePlayed(id);
    }
}

void ExtCCManager::OnDTMFInjected(uint64_t id) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnDTMFInjected(id);
    }
}

void ExtCCManager::OnDtmfDigitReceived(uint64_t id, char digit) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnDtmfDigitReceived(id, digit);
    }
}

void ExtCCManager::OnCallHeld(uint64_t id, bool held, bool flag) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCallHeld(id, held, flag);
    }
}

void ExtCCManager::OnCallParked(uint64_t id, const std::string& text, bool parked) {
    // Unlike most forwarders here, this one tests owner_ directly instead of asking ReadyOwner, so
    // it is gated only on an owner being set.
    if (owner_ != nullptr) {
        owner_->OnCallParked(id, text, parked);
    }
}

void ExtCCManager::OnSubscribeResponse(uint64_t id, bool result, int code) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnSubscribeResponse(id, result, code);
    }
}

void ExtCCManager::OnMailArrived(uint64_t id, const PartyInfo& sender, const std::string& time,
                                 int duration, int mailId) {
    // Mail notices, like park notices, are gated on owner_ being set rather than on ReadyOwner.
    if (owner_ != nullptr) {
        owner_->OnMailArrived(id, sender, time, duration, mailId);
    }
}

void ExtCCManager::OnCDRArrived(uint64_t id, int number, const CdrInfo& record,
                                const CdrStatistics* statistics) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCDRArrived(id, number, record, statistics);
    }
}

void ExtCCManager::OnDialogArrived(uint64_t id, const DialogInfoList& dialogs) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnDialogArrived(id, dialogs);
    }
}

void ExtCCManager::OnPresenceListArrived(uint64_t id, bool dndPresent, int dnd, bool fwdPresent,
                                         int fwd, bool cwPresent, int cw, bool statusPresent,
                                         const std::string& status) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        // The owner receives a local copy of status, so the string it sees for the duration of the
        // call is separate from the caller's object.
        const std::string copy = status;
        owner->OnPresenceListArrived(id, dndPresent, dnd, fwdPresent, fwd, cwPresent, cw,
                                     statusPresent, copy);
    }
}

void ExtCCManager::OnExtListArrived(uint64_t id, const ExtListEntryList& extensions) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnExtListArrived(id, extensions);
    }
}

void ExtCCManager::OnCallOriginated(uint64_t id, const std::string& ext, const PartyInfo& from,
                                    const PartyInfo& to, const std::string& pattern) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCallOriginated(id, ext, from, to, pattern);
    }
}

void ExtCCManager::OnCallOriginatedEx(uint64_t id, const std::string& ext, const PartyInfo& from,
                                      const PartyInfo& to, const std::string& pattern,
                                      const std::string& dialedNumber) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCallOriginatedEx(id, ext, from, to, pattern, dialedNumber);
    }
}

void ExtCCManager::OnMWIListArrived(uint64_t id, const MwiInfoList& entries) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnMWIListArrived(id, entries);
    }
}

void ExtCCManager::OnVMListArrived(uint64_t id, const VoiceMailInfoList& messages) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnVMListArrived(id, messages);
    }
}

// A fault from the exchange becomes OnRequestFailed on the owner; id, code and text are passed
// unchanged, so the owner can match the failure to the request it made.
void ExtCCManager::OnFault(uint64_t id, int code, const std::string& text) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnRequestFailed(id, code, text);
    }
}

void ExtCCManager::OnCallsListArrived(uint64_t id, const std::string& text,
                                      const ActiveCallInfoList& calls) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        // The owner's window may take a while; the answers made so far go out first.
        if (HasOutput()) {
            // Flushing only when HasOutput is true avoids an empty send. Earlier answers therefore
            // leave before the possibly slow calls-list handling, which keeps their order ahead of
            // it.
            Flush();
        }
        owner->SendCallsList(id, text, calls);
    }
}

void ExtCCManager::OnCallIsSplit(uint64_t id, uint64_t firstCallId, const PartyInfo& firstParty,
                                 uint64_t secondCallId, const PartyInfo& secondParty) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        // The call-id pair is normalised to both-or-none. For example, (0, 7) and (5, 5) both
        // become (0, 0), while (3, 4) passes unchanged. The two PartyInfo values are forwarded as
        // given in every case.
        if (firstCallId == 0 || secondCallId == 0 || firstCallId == secondCallId) {
            firstCallId = 0;
            secondCallId = 0;
        }
        // After the check above, the owner always gets either two distinct non-zero ids or two
        // zeros, never exactly one valid id.
        owner->OnCallIsSplit(id, firstCallId, firstParty, secondCallId, secondParty);
    }
}

void ExtCCManager::OnUpdateCustomOnlineStatus(uint64_t id, const std::string& extension,
                                              const std::string& status, const std::string& note) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnUpdateCustomOnlineStatus(id, extension, status, note);
    }
}

void ExtCCManager::OnIMArrived(uint64_t id, const std::string& from, const PartyInfo& contact,
                               const PartyInfo& to, const MsgContent& content) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnIMArrived(id, from, contact, to, content);
    }
}

// The two integers are relayed verbatim, and nothing here interprets or range-checks them.
void ExtCCManager::OnResponseIM(uint64_t id, int a, int b) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnResponseIM(id, a, b);
    }
}
