/*
 * Turns each callback's arguments into one flat text, using the layout in the class comment, and
 * hands it to Rec with the callback name. The arguments include parties and dialog, MWI,
 * extension, active-call and message records. A table row can then compare a whole delivery as a
 * single string. The static helpers Party, Dlg and Content format single records for the
 * overrides.
 */
#pragma once

#include <sstream>
#include <string>

#include "RecordingCallback.h"
#include "messages/calls/ActiveCallInfo.h"
#include "messages/im/MsgContent.h"
#include "messages/subscription/DialogInfo.h"
#include "messages/subscription/ExtListEntry.h"
#include "messages/subscription/MwiInfo.h"

// A recording callback that writes the records and lists it receives in full, so a table row can
// state exactly what arrived:
//   party       [address text], "*" after it for a message taker
//   DialogInfo  {callId dir event dlgState dur replaces rb=.. l=.. r=..:kind callState guid}
//               with each dialog party as display/user/host/port
//   MwiInfo     {type new old newUrgent oldUrgent}
//   ExtListEntry {ext|display|sipAddress|line|type}
//   ActiveCallInfo {callId [caller] [callee] guid startTime onHold}
//   MsgContent  type/subType:body
class RecordCapture : public RecordingCallback {
public:
    // Targets are joined with no separator; their brackets keep them apart, as in
    // "[pbx:1][pbx:2]".
    void OnCallOfferRedirected(uint64_t id, const PartyList& targets, const std::string& callerId,
                               const std::string& displayName) override {
        std::string list;
        for (const PartyInfo& target : targets) {
            list += Party(target);
        }
        Rec("OnCallOfferRedirected", id, list, callerId, displayName);
    }
    void OnCreateCall(uint64_t id, const std::string& orig, const PartyInfo& dest,
                      const std::string& name, const std::string& number, int service, int& n8,
                      const std::string& t9, const std::string& t10,
                      const std::string& t7) override {
        // The int reference n8 is recorded by its current value and left unchanged.
        Rec("OnCreateCall", id, orig, Party(dest), name, number, service, n8, t9, t10, t7);
    }
    void OnTransferCall(uint64_t id, const PartyInfo& target, const std::string& text) override {
        Rec("OnTransferCall", id, Party(target), text);
    }
    // The count comes before the list, so an empty delivery still records 0 and an empty string.
    // Only the remote party's kind is added, after its Dlg text and a colon.
    void OnDialogArrived(uint64_t id, const DialogInfoList& dialogs) override {
        std::ostringstream list;
        for (const DialogInfo& d : dialogs) {
            list << '{' << d.callId << ' ' << d.dir << ' ' << d.event << ' ' << d.dlgState << ' '
                 << d.dur << ' ' << d.replaces << " rb=" << Dlg(d.referredBy)
                 << " l=" << Dlg(d.local) << " r=" << Dlg(d.remote) << ':' << d.remote.kind << ' '
                 << d.callState << ' ' << d.callGuid << '}';
        }
        Rec("OnDialogArrived", id, dialogs.size(), list.str());
    }
    void OnMWIListArrived(uint64_t id, const MwiInfoList& entries) override {
        std::ostringstream list;
        for (const MwiInfo& m : entries) {
            // Each entry gives its type, then the new, old, new urgent and old urgent counts.
            list << '{' << m.type << ' ' << m.newMsg << ' ' << m.oldMsg << ' ' << m.newUrgentMsg
                 << ' ' << m.oldUrgentMsg << '}';
        }
        Rec("OnMWIListArrived", id, entries.size(), list.str());
    }
    void OnExtListArrived(uint64_t id, const ExtListEntryList& entries) override {
        std::ostringstream list;
        for (const ExtListEntry& e : entries) {
            list << '{' << e.ext << '|' << e.display << '|' << e.sipAddress << '|' << e.line << '|'
                 << e.type << '}';
        }
        Rec("OnExtListArrived", id, entries.size(), list.str());
    }
    void OnCallsListArrived(uint64_t id, const std::string& text,
                            const ActiveCallInfoList& calls) override {
        std::ostringstream list;
        for (const ActiveCallInfo& c : calls) {
            list << '{' << c.callId << ' ' << Party(c.caller) << ' ' << Party(c.callee) << ' '
                 << c.callGuid << ' ' << c.startTime << ' ' << c.onHold << '}';
        }
        Rec("OnCallsListArrived", id, text, calls.size(), list.str());
    }
    void OnSplitCall(uint64_t id, uint64_t a, const PartyInfo& b, uint64_t c,
                     const PartyInfo& d) override {
        Rec("OnSplitCall", id, a, Party(b), c, Party(d));
    }
    void OnCallIsSplit(uint64_t id, uint64_t a, const PartyInfo& b, uint64_t c,
                       const PartyInfo& d) override {
        Rec("OnCallIsSplit", id, a, Party(b), c, Party(d));
    }
    void OnIMArrived(uint64_t id, const std::string& from, const PartyInfo& contact,
                     const PartyInfo& to, const MsgContent& content) override {
        Rec("OnIMArrived", id, from, Party(contact), Party(to), Content(content));
    }
    void OnSendIM(uint64_t id, const std::string& from, const PartyInfo& sender, int& zero,
                  const PartyInfo& recipient, const MsgContent& content) override {
        // The sender's display name is appended because Party shows only the formatted address,
        // and for kinds such as tel that leaves the name out.
        Rec("OnSendIM", id, from, Party(sender) + "dn=" + sender.displayName, zero,
            Party(recipient), Content(content));
    }

    // An empty party (nothing set) shows as []; otherwise its address text.
    static std::string Party(const PartyInfo& party) {
        // A party whose Format fails also shows as "[]", since the text stays empty. The star
        // comes from the message-taker flag, which Format itself ignores.
        std::string text;
        if (!(party == PartyInfo())) {
            party.Format(text);
        }
        return "[" + text + "]" + (party.IsMessageTaker() ? "*" : "");
    }
    static std::string Dlg(const DialogParty& p) {
        // Fields are joined with slashes even when empty, so a missing port shows as a trailing
        // slash.
        return p.displayName + "/" + p.user + "/" + p.host + "/" + p.port;
    }
    static std::string Content(const MsgContent& c) {
        return c.type + "/" + c.subType + ":" + c.body;
    }
};
