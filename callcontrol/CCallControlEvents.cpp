// The link's events, each posted to the window as a message with its header and record.
#include "callcontrol/CCallControl.h"

#include <utility>

#include "base/WriteLog.h"
#include "callcontrol/CallControlCodes.h"
#include "callcontrol/CallOfferEvent.h"
#include "callcontrol/CdrEvent.h"
#include "callcontrol/CodeTextEvent.h"
#include "callcontrol/CustomStatusEvent.h"
#include "callcontrol/DialogListEvent.h"
#include "callcontrol/ExtListEvent.h"
#include "callcontrol/ImEvent.h"
#include "callcontrol/IntPairEvent.h"
#include "callcontrol/MwiListEvent.h"
#include "callcontrol/PresenceEvent.h"
#include "callcontrol/SplitCallEvent.h"
#include "callcontrol/VoiceMailListEvent.h"
#include "link/DisconnectCause.h"
#include "messages/calls/ActiveCallInfo.h"
#include "messages/files/CdrInfo.h"
#include "messages/files/CdrStatistics.h"
#include "messages/files/MailInfo.h"
#include "messages/files/VoiceMailInfo.h"
#include "messages/im/MsgContent.h"

// Builds a CallOfferEvent from both parties' formatted text, the original call id and the call
// GUID, and posts it under the call's header.
void CCallControl::OnCallArrived(uint64_t id, const PartyInfo& from, const PartyInfo& to,
                                 uint64_t origCallId, const XmlRpcValue* /*ext*/,
                                 const std::string& callGuid) {
    // Without a window nothing is built, so an unwatched link costs no allocation.
    if (!HasWindow()) {
        return;
    }
    auto offer = std::make_unique<CallOfferEvent>();
    // If either party cannot be formatted the whole offer is dropped; the partly filled event is
    // freed on return.
    if (!from.Format(offer->From) || !to.Format(offer->To)) {
        return;
    }
    offer->OrigCallID = origCallId;
    offer->CallGUID = callGuid;
    Post(WM_CC_CALL_ARRIVED, Header(id), std::move(offer));
}

void CCallControl::OnCallStateChanged(uint64_t id, int state, int errorCode) {
    if (!HasWindow()) {
        return;
    }
    // State 6 is the error state: its receiver wants the error code, not the state.
    if (state == 6) {
        // Only the error code travels here; the state value itself is not sent.
        Post(WM_CC_CALL_ERROR, Header(id), Payload(), errorCode);
    } else {
        // Every state other than 6 goes out as its own value, and errorCode is ignored.
        Post(WM_CC_CALL_STATE_CHANGED, Header(id), Payload(), state);
    }
}

void CCallControl::OnMessagePlayed(uint64_t id) {
    if (HasWindow()) {
        Post(WM_CC_MESSAGE_PLAYED, Header(id), Payload());
    }
}

void CCallControl::OnDTMFInjected(uint64_t id) {
    if (HasWindow()) {
        Post(WM_CC_DTMF_INJECTED, Header(id), Payload());
    }
}

void CCallControl::OnDtmfDigitReceived(uint64_t id, char digit) {
    if (HasWindow()) {
        // Whether plain char is signed depends on the platform, so the cast makes the posted
        // value's sign the same everywhere.
        Post(WM_CC_DTMF_DETECTED, Header(id), Payload(), static_cast<signed char>(digit));
    }
}

void CCallControl::OnCallHeld(uint64_t id, bool held, bool flag) {
    if (!HasWindow()) {
        return;
    }
    // The notification names the direction first and the result second; the message the other
    // way round.
    auto pair = std::make_unique<IntPairEvent>();
    // For held=true and flag=false the pair becomes first=0, second=1.
    pair->first = flag ? 1 : 0;
    pair->second = held ? 1 : 0;
    Post(WM_CC_CALL_HELD, Header(id), std::move(pair));
}

void CCallControl::OnCallParked(uint64_t id, const std::string& text, bool parked) {
    if (!HasWindow()) {
        return;
    }
    auto result = std::make_unique<CodeTextEvent>();
    // The bool becomes a code of 1 or 0, and the exchange's text goes beside it unchanged.
    result->code = parked ? 1 : 0;
    result->text = text;
    Post(WM_CC_CALL_PARKED, Header(id), std::move(result));
}

void CCallControl::OnSubscribeResponse(uint64_t id, bool result, int code) {
    if (!HasWindow()) {
        return;
    }
    auto pair = std::make_unique<IntPairEvent>();
    // The result is reduced to 1 or 0; the response code is passed through as given.
    pair->first = result ? 1 : 0;
    pair->second = code;
    Post(WM_CC_SUBSCRIBED, Header(id), std::move(pair));
}

void CCallControl::OnMailArrived(uint64_t id, const PartyInfo& sender, const std::string& time,
                                 int duration, int mailId) {
    if (!HasWindow()) {
        return;
    }
    // The receiver wants the sender as one address text, kept where the number goes.
    std::string address;
    // A sender that cannot be formatted drops the mail notice entirely.
    if (!sender.Format(address)) {
        return;
    }
    auto mail = std::make_unique<MailInfo>();
    mail->sender = PartyInfo(std::move(address));
    mail->time = time;
    mail->duration = duration;
    mail->mailId = mailId;
    Post(WM_CC_MAIL_ARRIVED, Header(id), std::move(mail));
}

void CCallControl::OnCDRArrived(uint64_t id, int number, const CdrInfo& record,
                                const CdrStatistics* statistics) {
    if (!HasWindow()) {
        return;
    }
    // Record fields are copied one by one; kind, AuthType and RedirectCount are narrowed to
    // int16_t, and a value outside that range does not survive the cast.
    auto cdr = std::make_unique<CdrEvent>();
    cdr->kind = static_cast<int16_t>(number);
    cdr->To = record.To;
    cdr->From = record.From;
    cdr->CallGUID = record.CallGUID;
    cdr->Details = record.Details;
    cdr->AuthenticatedBy = record.AuthenticatedBy;
    cdr->AuthType = static_cast<int16_t>(record.AuthType);
    cdr->StartTime = record.StartTime;
    cdr->Duration = record.Duration;
    // The flag is normalised to exactly 1 or 0.
    cdr->CIRCaller = record.CIRCaller ? 1 : 0;
    cdr->Forwarder = record.Forwarder;
    cdr->Transferer = record.Transferer;
    cdr->RedirectCount = static_cast<int16_t>(record.RedirectCount);
    // Without statistics the RTP, video and fax fields keep whatever CdrEvent starts them with.
    if (statistics != nullptr) {
        const CdrStatistics& s = *statistics;
        cdr->RTP_Tx_Pack = static_cast<uint32_t>(s.RTP_Tx_Pack);
        cdr->RTP_Tx_Codec = s.RTP_Tx_Codec;
        cdr->RTP_Tx_Pack_sz = s.RTP_Tx_Pack_sz;
        cdr->RTP_Rx_Pack = static_cast<uint32_t>(s.RTP_Rx_Pack);
        cdr->RTP_Rx_Codec = s.RTP_Rx_Codec;
        cdr->RTP_Rx_Pack_sz = s.RTP_Rx_Pack_sz;
        cdr->RTP_Rx_Lost = s.RTP_Rx_Lost;
        cdr->RTP_Rx_Jitter = static_cast<uint32_t>(s.RTP_Rx_Jitter);
        cdr->RTP_Rx_max_delay = static_cast<uint32_t>(s.RTP_Rx_max_delay);
        cdr->RTP_Delay_Inc_Count = s.RTP_Delay_Inc_Count;
        cdr->RTP_Delay_Dec_Count = s.RTP_Delay_Dec_Count;
        cdr->Video_Tx_Pack = static_cast<uint32_t>(s.video.Video_Tx_Pack);
        cdr->Video_Tx_Codec = s.video.Video_Tx_Codec;
        cdr->Video_Rx_Pack = static_cast<uint32_t>(s.video.Video_Rx_Pack);
        cdr->Video_Rx_Codec = s.video.Video_Rx_Codec;
        cdr->Video_Rx_Lost = s.video.Video_Rx_Lost;
        cdr->Fax_Tx_Pack = static_cast<uint32_t>(s.Fax_Tx_Pack);
        cdr->Fax_Tx_Duble_Pack = static_cast<uint32_t>(s.Fax_Tx_Duble_Pack);
        cdr->Fax_Rx_Pack = static_cast<uint32_t>(s.Fax_Rx_Pack);
        cdr->Fax_Rx_Lost = s.Fax_Rx_Lost;
        cdr->Fax_Rx_Bad = s.Fax_Rx_Bad;
        cdr->Fax_Rx_Duble_Pack = static_cast<uint32_t>(s.Fax_Rx_Duble_Pack);
    }
    Post(WM_CC_CDR_ARRIVED, Header(id), std::move(cdr));
}

void CCallControl::OnVMListArrived(uint64_t id, const VoiceMailInfoList& messages) {
    // The lambda fills the event in place: the raw list is kept, and beside it one prepared row is
    // built per message.
    PostEvent<VoiceMailListEvent>(WM_CC_VM_LIST, id, [&](VoiceMailListEvent& list) {
        list.messages = messages;
        // The rows are pushed in list order, so prepared[i] always belongs to messages[i].
        list.prepared.reserve(messages.size());
        for (const VoiceMailInfo& info : messages) {
            list.prepared.push_back(std::make_unique<VoiceMailRow>());
            list.prepared.back()->message = VoiceMessageOf(info);
        }
    });
}

void CCallControl::OnDialogArrived(uint64_t id, const DialogInfoList& dialogs) {
    // The dialog list is copied into the event as it is.
    PostEvent<DialogListEvent>(WM_CC_DIALOG_ARRIVED, id,
                               [&](DialogListEvent& list) { list.dialogs = dialogs; });
}

void CCallControl::OnExtListArrived(uint64_t id, const ExtListEntryList& extensions) {
    if (!HasWindow()) {
        return;
    }
    auto list = std::make_unique<ExtListEvent>();
    // The raw entries travel with the prepared extensions, so the receiver has both.
    list->entries = extensions;
    // Made here, on the network thread: a list of 50,000 would cost the GUI thread frames.
    list->extensions = MakeHudExtensions(extensions);
    Post(WM_CC_EXT_LIST, Header(id), std::move(list));
}

void CCallControl::OnMWIListArrived(uint64_t id, const MwiInfoList& entries) {
    // The MWI entries are copied into the event unchanged.
    PostEvent<MwiListEvent>(WM_CC_MWI_LIST, id,
                            [&](MwiListEvent& list) { list.entries = entries; });
}

void CCallControl::SendCallsList(uint64_t /*id*/, const std::string& text,
                                 const ActiveCallInfoList& calls) {
    // Unlike the other events this one is sent rather than posted, and it carries no header: the
    // id is ignored and both numeric fields are zero.
    const TargetHandle window = Window();
    if (!window.IsValid()) {
        return;
    }
    // The records stay the sender's: the window borrows them for the call and keeps nothing.
    // They are lent as copies because a borrowed record is handed over mutable.
    std::string textCopy = text;
    ActiveCallInfoList callsCopy = calls;
    // The copies live on this frame until Send returns, which is what lets the window only borrow
    // them.
    window.Send(
        Message(WM_CC_CALLS_LIST, 0, 0, Payload::Borrow(textCopy), Payload::Borrow(callsCopy)));
}

void CCallControl::OnPresenceListArrived(uint64_t id, bool dndPresent, int dnd, bool fwdPresent,
                                         int fwd, bool cwPresent, int cw, bool statusPresent,
                                         const std::string& status) {
    if (!HasWindow()) {
        return;
    }
    // Items are appended in a fixed order: do-not-disturb, call waiting, forwarding, then status.
    // This is not the order of the parameters.
    auto presence = std::make_unique<PresenceEvent>();
    if (dndPresent) {
        // Any non-zero setting counts as on; for example dnd=5 gives the value 1.
        presence->items.push_back({PresenceItem::KindDoNotDisturb, dnd != 0 ? 1 : 0, {}});
    }
    if (cwPresent) {
        presence->items.push_back({PresenceItem::KindCallWaiting, cw != 0 ? 1 : 0, {}});
    }
    if (fwdPresent) {
        presence->items.push_back({PresenceItem::KindForwarding, fwd != 0 ? 1 : 0, {}});
    }
    // A status item is always added, and it is always last. With no status present its text is
    // "Offline", so dndPresent alone with dnd=5 gives {DND,1} then {Status,0,"Offline"}.
    presence->items.push_back({PresenceItem::KindStatus, 0, statusPresent ? status : "Offline"});
    Post(WM_CC_PRESENCE, Header(id), std::move(presence));
}

namespace {

// The From text of an origination: the exchange's own extension when it names one.
bool OriginationParties(const std::string& ext, const PartyInfo& from, const PartyInfo& to,
                        CallOfferEvent& offer) {
    // Both parties must still format even when ext is set. Only From is replaced afterwards, so a
    // failing From fails the origination anyway.
    if (!from.Format(offer.From) || !to.Format(offer.To)) {
        return false;
    }
    if (!ext.empty()) {
        // For ext "100" the From text becomes "pbx:100".
        offer.From = "pbx:" + ext;
    }
    return true;
}

}  // namespace

void CCallControl::OnCallOriginated(uint64_t id, const std::string& ext, const PartyInfo& from,
                                    const PartyInfo& to, const std::string& pattern) {
    // The plain origination has no dialed number and posts an empty one.
    PostOrigination(WM_CC_CALL_ORIGINATED, id, ext, from, to, pattern, std::string());
}

void CCallControl::OnCallOriginatedEx(uint64_t id, const std::string& ext, const PartyInfo& from,
                                      const PartyInfo& to, const std::string& pattern,
                                      const std::string& dialedNumber) {
    // Same path as the plain origination, with the dialed number filled in and its own message
    // code.
    PostOrigination(WM_CC_CALL_ORIGINATED_EX, id, ext, from, to, pattern, dialedNumber);
}

// This is the shared body of both originations; the message code is the only thing that tells them
// apart for the receiver.
void CCallControl::PostOrigination(MessageCode code, uint64_t id, const std::string& ext,
                                   const PartyInfo& from, const PartyInfo& to,
                                   const std::string& pattern, const std::string& dialedNumber) {
    if (!HasWindow()) {
        return;
    }
    auto offer = std::make_unique<CallOfferEvent>();
    if (!OriginationParties(ext, from, to, *offer)) {
        return;
    }
    offer->Pattern = pattern;
    offer->DialedNumber = dialedNumber;
    Post(code, Header(id), std::move(offer));
}

void CCallControl::OnCallIsSplit(uint64_t id, uint64_t firstCallId, const PartyInfo& firstParty,
                                 uint64_t secondCallId, const PartyInfo& secondParty) {
    if (!HasWindow()) {
        return;
    }
    auto split = std::make_unique<SplitCallEvent>();
    // Only the From text of each half is filled; To stays as SplitCallEvent starts it.
    if (!firstParty.Format(split->first.From) || !secondParty.Format(split->second.From)) {
        return;
    }
    // Each half carries its own call id, while the header carries the id of the notification.
    split->first.OrigCallID = firstCallId;
    split->second.OrigCallID = secondCallId;
    Post(WM_CC_CALL_SPLIT, Header(id), std::move(split));
}

void CCallControl::OnUpdateCustomOnlineStatus(uint64_t /*id*/, const std::string& extension,
                                              const std::string& status, const std::string& note) {
    if (!HasWindow()) {
        return;
    }
    auto custom = std::make_unique<CustomStatusEvent>();
    custom->extension = extension;
    custom->status = status;
    custom->note = note;
    // No header is built: an empty Payload takes its place and the id is ignored.
    Post(WM_CC_CUSTOM_STATUS, Payload(), std::move(custom));
}

namespace {

// A party of an instant message as the messenger shows it: the number, with "@host" for a SIP
// party, and with a display name in front ("Name" <number@host>, or "Name" number without a
// host). A party without a number cannot be shown.
bool FormatImParty(const PartyInfo& party, std::string& out) {
    // Clearing first means a party that fails leaves empty text behind, which OnIMArrived uses to
    // tell which party failed.
    out.clear();
    if (party.number.empty()) {
        return false;
    }
    std::string address = party.number;
    // For number "200", host "pbx" and display name "Desk" the result is "\"Desk\" <200@pbx>";
    // without the host it is "\"Desk\" 200", and without the name it is "200@pbx".
    if (!party.host.empty()) {
        address += "@" + party.host;
    }
    if (party.displayName.empty()) {
        out = address;
    } else if (party.host.empty()) {
        out = "\"" + party.displayName + "\" " + address;
    } else {
        out = "\"" + party.displayName + "\" <" + address + ">";
    }
    return true;
}

}  // namespace

void CCallControl::OnIMArrived(uint64_t id, const std::string& from, const PartyInfo& contact,
                               const PartyInfo& to, const MsgContent& content) {
    // Reason 4 in both answers: taken by a console that shows no messages, or refused.
    if (!HasWindow()) {
        ResponseIM(id, 1, 4);
        return;
    }
    auto message = std::make_unique<ImEvent>();
    if (!FormatImParty(contact, message->Contact) || !FormatImParty(to, message->To)) {
        WriteLog("[IM] Message %llu not taken: its %s cannot be read\n", LogId(id),
                 message->Contact.empty() ? "sender" : "recipient");
        ResponseIM(id, 0, 4);
        return;
    }
    // The notification id is stored in the body as well as the header.
    message->MessageId = id;
    message->From = from;
    message->MsgType = content.type;
    message->MsgSubType = content.subType;
    message->MsgBody = content.body;
    Post(WM_CC_IM_ARRIVED, Header(id), std::move(message));
}

void CCallControl::OnResponseIM(uint64_t id, int a, int b) {
    // Both values are passed through unchanged, in their given order.
    PostEvent<IntPairEvent>(WM_CC_IM_RESPONSE, id, [&](IntPairEvent& pair) {
        pair.first = a;
        pair.second = b;
    });
}

void CCallControl::OnImTaken(uint64_t id) {
    if (!HasWindow()) {
        return;
    }
    // The event carries nothing beyond its header.
    Post(WM_CC_IM_TAKEN, Header(id), Payload());
}

void CCallControl::OnRequestFailed(uint64_t id, int code, const std::string& text) {
    // The failure's code and text are copied into the event as received.
    PostEvent<CodeTextEvent>(WM_CC_REQUEST_FAILED, id, [&](CodeTextEvent& failure) {
        failure.code = code;
        failure.text = text;
    });
}

void CCallControl::OnDisconnected(int32_t cause) {
    // The cause travels as the value itself, with why a secure link was refused beside it;
    // nothing is allocated.
    const TlsRefusal refusal =
        cause == static_cast<int32_t>(DisconnectCause::SecureConnectionError) && client_
            ? client_->GetTlsRefusal()
            : TlsRefusal::None;
    // The cause goes through uint32_t first, so a negative value is zero-extended: -1 arrives as
    // 0xFFFFFFFF rather than all 64 bits set. Unlike the other handlers there is no HasWindow
    // check here.
    Window().Post(WM_CC_DISCONNECTED, static_cast<uint64_t>(static_cast<uint32_t>(cause)),
                  static_cast<int64_t>(refusal));
}
