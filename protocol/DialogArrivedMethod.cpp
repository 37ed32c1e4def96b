/*
 * Builds and reads the dialog notification. setParams writes one struct per call, leaving out each
 * member that holds its unset value, and appends it to the dialogs array; parseParams takes the id
 * and then the array. execute turns each struct into a DialogInfo through a one-pass member index
 * (DialogFieldOf, DialogMembers). It calls OnDialogArrived only when every struct in the array
 * carries an int CallType.
 */
#include "protocol/DialogArrivedMethod.h"

#include "base/SIPAddress.h"
#include "protocol/AsciiCase.h"
#include "protocol/ParamReader.h"
#include "protocol/ValueSlot.h"
#include "protocol/XmlRpcValueInt.h"
#include "protocol/XmlRpcValueString.h"
#include "protocol/XmlRpcValueStruct.h"

namespace {

void AddString(XmlRpcValueStruct& dialog, const char* name, const std::string& text) {
    dialog.AddMember(name, std::make_unique<XmlRpcValueString>(text));
}

void AddInt(XmlRpcValueStruct& dialog, const char* name, int value) {
    dialog.AddMember(name, std::make_unique<XmlRpcValueInt>(value));
}

// The members a dialog reader looks at, found in one pass over the struct.
enum DialogField {
    kCallId,
    kLocal,
    kRemote,
    kCallType,
    kDir,
    kDlgState,
    kEvent,
    kDur,
    kReplaces,
    kCallState,
    kReferredBy,
    kCallGuid,
    kFieldCount
};

// The field a member name stands for: a letter or two pick the only candidate of that length,
// which is then compared whole.
int DialogFieldOf(std::string_view name) {
    // Yields the field only when the whole name matches ignoring case, else -1: "dir" has length 3
    // and a second letter 'i', so it is compared with "Dir" and gives kDir, while "Dux" is
    // compared with "Dur" and gives -1.
    const auto is = [name](std::string_view candidate, DialogField field) {
        return EqualsNoCase(name, candidate) ? field : -1;
    };
    switch (name.size()) {
        case 3:
            return AsciiLower(name[1]) == 'i' ? is("Dir", kDir) : is("Dur", kDur);
        case 5:
            return AsciiLower(name[0]) == 'l' ? is("Local", kLocal) : is("Event", kEvent);
        case 6:
            return AsciiLower(name[0]) == 'c' ? is("CallID", kCallId) : is("Remote", kRemote);
        case 8:
            switch (AsciiLower(name[0])) {
                case 'c':
                    // The fifth letter splits the two eight-letter "Call" names: 'T' in
                    // "CallType", 'G' in "CallGUID".
                    return AsciiLower(name[4]) == 't' ? is("CallType", kCallType)
                                                      : is("CallGUID", kCallGuid);
                case 'd':
                    return is("DlgState", kDlgState);
                case 'r':
                    return is("Replaces", kReplaces);
                default:
                    return -1;
            }
        case 9:
            return is("CallState", kCallState);
        case 10:
            return is("ReferredBy", kReferredBy);
        default:
            return -1;
    }
}

// The value of each field's first member (a struct may name one twice; the first counts).
struct DialogMembers {
    // Entries stay null for fields the struct does not name.
    const XmlRpcValue* value[kFieldCount] = {};

    explicit DialogMembers(const XmlRpcValueStruct& dialog) {
        bool seen[kFieldCount] = {};
        for (size_t i = 0; i < dialog.Size(); ++i) {
            const XmlRpcValueStruct::Member& member = dialog.At(i);
            const int field = DialogFieldOf(member.name);
            // A later member with the same field, such as a second "Dir", is ignored.
            if (field >= 0 && !seen[field]) {
                seen[field] = true;
                value[field] = member.value.get();
            }
        }
    }

    template <class T>
    const T* As(DialogField field) const {
        return XmlRpcCast<T>(value[field]);
    }
};

// A party that does not split as a SIP address stays empty.
void ReadParty(const DialogMembers& dialog, DialogField field, DialogParty& party) {
    if (const auto* text = dialog.As<XmlRpcValueString>(field)) {
        ParseSIPAddress(text->Get(), party.displayName, party.user, party.host, party.port, true);
    }
}

// When the member is absent or not read as an int, target keeps its value.
void ReadInt(const DialogMembers& dialog, DialogField field, int32_t& target) {
    if (const auto* value = dialog.As<XmlRpcValueInt>(field)) {
        target = value->Get();
    }
}

void ReadId(const DialogMembers& dialog, DialogField field, uint64_t& target) {
    if (const auto* text = dialog.As<XmlRpcValueString>(field)) {
        // As in ReadInt, an absent member leaves target as it was.
        target = IdFromString(text->Get());
    }
}

}  // namespace

bool DialogArrivedMethod::setParams(uint64_t id, const std::string& callId, int dir, int dlgState,
                                    int event, int dur, const std::string& replaces, int callState,
                                    const std::string& referredBy, const std::string& local,
                                    const std::string& remote, int callType,
                                    const std::string& callGuid) {
    SetId(id);
    auto dialog = std::make_unique<XmlRpcValueStruct>();
    // Each member equal to the value the code treats as unset is left out: callId or replaces "0",
    // dir 2, dlgState 5, event 7, dur -1, callState 0, and empty texts.
    if (callId != "0") {
        AddString(*dialog, "CallID", callId);
    }
    if (!local.empty()) {
        AddString(*dialog, "Local", local);
    }
    if (!remote.empty()) {
        AddString(*dialog, "Remote", remote);
    }
    // CallType is always written because ReadDialogs rejects the whole array when any struct lacks
    // it.
    AddInt(*dialog, "CallType", callType);
    if (dir != 2) {
        AddInt(*dialog, "Dir", dir);
    }
    if (dlgState != 5) {
        AddInt(*dialog, "DlgState", dlgState);
    }
    if (event != 7) {
        AddInt(*dialog, "Event", event);
    }
    if (dur != -1) {
        AddInt(*dialog, "Dur", dur);
    }
    if (replaces != "0") {
        AddString(*dialog, "Replaces", replaces);
    }
    if (callState != 0) {
        AddInt(*dialog, "CallState", callState);
    }
    if (!referredBy.empty()) {
        AddString(*dialog, "ReferredBy", referredBy);
    }
    if (!callGuid.empty()) {
        AddString(*dialog, "CallGUID", callGuid);
    }
    // Each call appends this dialog as the next element of the dialogs array.
    MakeSlot(dialogs_).Append(std::move(dialog));
    return true;
}

bool DialogArrivedMethod::toXml(std::string& out) const {
    if (!id_ || !dialogs_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), dialogs_.get()});
}

bool DialogArrivedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    // Parsing succeeds only when the id, the array and End all succeed, read in that order.
    return params.Required(id_) && params.Required(dialogs_) && params.End();
}

bool DialogArrivedMethod::ReadDialogs(const XmlRpcValueArray& array, DialogInfoList& dialogs) {
    // Clearing first means a repeated read starts from an empty list.
    dialogs.clear();
    for (size_t i = 0; i < array.Size(); ++i) {
        const auto* dialog = XmlRpcCast<XmlRpcValueStruct>(array.At(i));
        // An element that is not a struct is skipped without failing the read.
        if (dialog == nullptr) {
            continue;
        }
        // Filled where it is kept: a dialog holds a score of texts.
        DialogInfo& info = dialogs.emplace_back();
        const DialogMembers members(*dialog);
        ReadId(members, kCallId, info.callId);
        ReadParty(members, kLocal, info.local);
        ReadParty(members, kRemote, info.remote);
        const auto* callType = members.As<XmlRpcValueInt>(kCallType);
        // One struct without an int CallType discards every dialog read so far and fails, so
        // execute makes no callback at all.
        if (callType == nullptr) {
            dialogs.clear();
            return false;
        }
        // The call type is kept as the remote party's kind.
        info.remote.kind = callType->Get();
        ReadInt(members, kDir, info.dir);
        ReadInt(members, kDlgState, info.dlgState);
        ReadInt(members, kEvent, info.event);
        ReadInt(members, kDur, info.dur);
        ReadId(members, kReplaces, info.replaces);
        ReadInt(members, kCallState, info.callState);
        ReadParty(members, kReferredBy, info.referredBy);
        if (const auto* guid = members.As<XmlRpcValueString>(kCallGuid)) {
            info.callGuid = guid->Get();
        }
    }
    return true;
}

void DialogArrivedMethod::execute(IRpcCallback& callback) {
    if (!id_ || !dialogs_) {
        return;
    }
    DialogInfoList dialogs;
    // The callback gets the list only when every struct was read.
    if (ReadDialogs(*dialogs_, dialogs)) {
        callback.OnDialogArrived(GetId(), dialogs);
    }
}
