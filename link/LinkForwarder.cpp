/*
 * Passes each exchange callback on to the owner interface, on the same thread, after asking the
 * subclass for the owner. For most events the subclass's ReadyOwner answers, which is non-null
 * only while the link is signed in; for parked-call and mail notices Owner answers, which needs
 * only an owner to exist. A null answer drops the event with nothing queued. Two relays change
 * things before passing them on: split-call ids are normalised, and the calls list waits until the
 * pending answers have been flushed.
 */
#include "link/LinkForwarder.h"

#include <string>

// The extension response is dropped; nothing of it reaches the owner.
void LinkForwarder::OnGetExtensionResponse(bool, const std::string&) {}

void LinkForwarder::OnCallArrived(uint64_t id, const PartyInfo& from, const PartyInfo& to,
                                  uint64_t origCallId, const XmlRpcValue* ext,
                                  const std::string& callGuid) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCallArrived(id, from, to, origCallId, ext, callGuid);
    }
}

// Each relay asks ReadyOwner afresh, so an event that arrives once the link is no longer signed in
// is not delivered.
void LinkForwarder::OnCallStateChanged(uint64_t id, int state, int errorCode) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCallStateChanged(id, state, errorCode);
    }
}

void LinkForwarder::OnMessagePlayed(uint64_t id) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnMessagePlayed(id);
    }
}

void LinkForwarder::OnDTMFInjected(uint64_t id) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnDTMFInjected(id);
    }
}

void LinkForwarder::OnDtmfDigitReceived(uint64_t id, char digit) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnDtmfDigitReceived(id, digit);
    }
}

void LinkForwarder::OnCallHeld(uint64_t id, bool held, bool flag) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCallHeld(id, held, flag);
    }
}

void LinkForwarder::OnCallParked(uint64_t id, const std::string& text, bool parked) {
    // Uses Owner, not ReadyOwner, so a parked-call notice reaches an owner before sign-in too;
    // OnMailArrived below does the same.
    if (IExtCCOwner* owner = Owner()) {
        owner->OnCallParked(id, text, parked);
    }
}

void LinkForwarder::OnSubscribeResponse(uint64_t id, bool result, int code) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnSubscribeResponse(id, result, code);
    }
}

void LinkForwarder::OnMailArrived(uint64_t id, const PartyInfo& sender, const std::string& time,
                                  int duration, int mailId) {
    if (IExtCCOwner* owner = Owner()) {
        owner->OnMailArrived(id, sender, time, duration, mailId);
    }
}

void LinkForwarder::OnCDRArrived(uint64_t id, int number, const CdrInfo& record,
                                 const CdrStatistics* statistics) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCDRArrived(id, number, record, statistics);
    }
}

void LinkForwarder::OnDialogArrived(uint64_t id, const DialogInfoList& dialogs) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnDialogArrived(id, dialogs);
    }
}

void LinkForwarder::OnPresenceListArrived(uint64_t id, bool dndPresent, int dnd, bool fwdPresent,
                                          int fwd, bool cwPresent, int cw, bool statusPresent,
                                          const std::string& status) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        // The owner is handed a local copy of status, which lives until the call returns, rather
        // than the caller's string.
        const std::string copy = status;
        owner->OnPresenceListArrived(id, dndPresent, dnd, fwdPresent, fwd, cwPresent, cw,
                                     statusPresent, copy);
    }
}

void LinkForwarder::OnExtListArrived(uint64_t id, const ExtListEntryList& extensions) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnExtListArrived(id, extensions);
    }
}

void LinkForwarder::OnCallOriginated(uint64_t id, const std::string& ext, const PartyInfo& from,
                                     const PartyInfo& to, const std::string& pattern) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCallOriginated(id, ext, from, to, pattern);
    }
}

void LinkForwarder::OnCallOriginatedEx(uint64_t id, const std::string& ext, const PartyInfo& from,
                                       const PartyInfo& to, const std::string& pattern,
                                       const std::string& dialedNumber) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCallOriginatedEx(id, ext, from, to, pattern, dialedNumber);
    }
}

void LinkForwarder::OnMWIListArrived(uint64_t id, const MwiInfoList& entries) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnMWIListArrived(id, entries);
    }
}

void LinkForwarder::OnVMListArrived(uint64_t id, const VoiceMailInfoList& messages) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnVMListArrived(id, messages);
    }
}

void LinkForwarder::OnFault(uint64_t id, int code, const std::string& text) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        // A fault answer reaches the owner as a failed request, with the fault's own code and
        // text.
        owner->OnRequestFailed(id, code, text);
    }
}

void LinkForwarder::OnCallsListArrived(uint64_t id, const std::string& text,
                                       const ActiveCallInfoList& calls) {
    // The flush happens only when a signed-in owner exists; without one the list is dropped and
    // nothing is flushed.
    if (IExtCCOwner* owner = ReadyOwner()) {
        // The owner's window may take a while over the list; the answers made so far go out
        // first.
        FlushAnswers();
        owner->SendCallsList(id, text, calls);
    }
}

void LinkForwarder::OnCallIsSplit(uint64_t id, uint64_t firstCallId, const PartyInfo& firstParty,
                                  uint64_t secondCallId, const PartyInfo& secondParty) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        // The ids pass only as a usable pair: if either is 0 or both are the same, both become 0.
        // For example 7 and 9 pass as they are, while 7 and 7, or 7 and 0, reach the owner as 0
        // and 0; the parties pass unchanged in every case.
        if (firstCallId == 0 || secondCallId == 0 || firstCallId == secondCallId) {
            firstCallId = 0;
            secondCallId = 0;
        }
        owner->OnCallIsSplit(id, firstCallId, firstParty, secondCallId, secondParty);
    }
}

void LinkForwarder::OnUpdateCustomOnlineStatus(uint64_t id, const std::string& extension,
                                               const std::string& status, const std::string& note) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnUpdateCustomOnlineStatus(id, extension, status, note);
    }
}

void LinkForwarder::OnIMArrived(uint64_t id, const std::string& from, const PartyInfo& contact,
                                const PartyInfo& to, const MsgContent& content) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnIMArrived(id, from, contact, to, content);
    }
}

// a and b go to the owner as they came, with no check of their values; with no signed-in owner the
// call returns having done nothing.
void LinkForwarder::OnResponseIM(uint64_t id, int a, int b) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnResponseIM(id, a, b);
    }
}
