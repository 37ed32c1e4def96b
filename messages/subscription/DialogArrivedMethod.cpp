#include "messages/subscription/DialogArrivedMethod.h"

#include "base/FindByte.h"
#include "base/SIPAddress.h"
#include "base/XMLException.h"
#include "base/XMLNavigator.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/AsciiCase.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"
#include "xmlrpc/XmlRpcValueStruct.h"
#include "xmlrpc/XmlText.h"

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
    // Spelt as the protocol spells it, the name compares as a few words.
    const auto is = [name](std::string_view candidate, DialogField field) {
        return name == candidate || EqualsNoCase(name, candidate) ? field : -1;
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
    const XmlRpcValue* value[kFieldCount] = {};

    explicit DialogMembers(const XmlRpcValueStruct& dialog) {
        bool seen[kFieldCount] = {};
        for (size_t i = 0; i < dialog.Size(); ++i) {
            const XmlRpcValueStruct::Member& member = dialog.At(i);
            const int field = DialogFieldOf(member.name);
            if (field >= 0 && !seen[field]) {
                seen[field] = true;
                value[field] = member.value.get();
            }
        }
    }

    bool Int(DialogField field, int32_t& number) const {
        const auto* found = XmlRpcCast<XmlRpcValueInt>(value[field]);
        if (found == nullptr) {
            return false;
        }
        number = found->Get();
        return true;
    }

    bool Text(DialogField field, std::string_view& text) const {
        const auto* found = XmlRpcCast<XmlRpcValueString>(value[field]);
        if (found == nullptr) {
            return false;
        }
        text = found->Get();
        return true;
    }
};

// The same fields as the texts of a struct read in one go: the first member of each field
// counts, whatever its type; ints are read from the text as received, strings decoded.
class DialogMemberTexts {
public:
    void Add(std::string_view name, bool isInt, std::string_view text) {
        const int field = DialogFieldOf(name);
        if (field >= 0 && !seen_[field]) {
            seen_[field] = true;
            isInt_[field] = isInt;
            text_[field] = text;
        }
    }

    bool Int(DialogField field, int32_t& number) const {
        if (!seen_[field] || !isInt_[field]) {
            return false;
        }
        number = XmlRpcValueInt::ParseText(text_[field]);
        return true;
    }

    // The text stays valid until the next call. Most texts hold no entity and are used where
    // they lie in the document.
    bool Text(DialogField field, std::string_view& text) {
        if (!seen_[field] || isInt_[field]) {
            return false;
        }
        text = text_[field];
        if (FindByte(text.data(), text.data() + text.size(), '&') != text.data() + text.size()) {
            decoded_.assign(text.data(), text.size());
            UnescapeXmlText(decoded_);
            text = decoded_;
        }
        return true;
    }

private:
    std::string_view text_[kFieldCount];
    bool isInt_[kFieldCount] = {};
    bool seen_[kFieldCount] = {};
    std::string decoded_;
};

// Fills a dialog from its members, read either way; false when it lacks its call type. A party
// that does not split as a SIP address stays empty.
template <class Members>
bool FillDialog(Members& members, DialogInfo& info) {
    std::string_view text;
    const auto readParty = [&members, &text](DialogField field, DialogParty& party) {
        if (members.Text(field, text)) {
            ParseSIPAddress(text, party.displayName, party.user, party.host, party.port, true);
        }
    };
    const auto readId = [&members, &text](DialogField field, uint64_t& target) {
        if (members.Text(field, text)) {
            target = IdFromString(text);
        }
    };
    readId(kCallId, info.callId);
    readParty(kLocal, info.local);
    readParty(kRemote, info.remote);
    if (!members.Int(kCallType, info.remote.kind)) {
        return false;
    }
    members.Int(kDir, info.dir);
    members.Int(kDlgState, info.dlgState);
    members.Int(kEvent, info.event);
    members.Int(kDur, info.dur);
    readId(kReplaces, info.replaces);
    members.Int(kCallState, info.callState);
    readParty(kReferredBy, info.referredBy);
    if (members.Text(kCallGuid, text)) {
        info.callGuid.assign(text.data(), text.size());
    }
    return true;
}

}  // namespace

bool DialogArrivedMethod::setParams(uint64_t id, const std::string& callId, int dir, int dlgState,
                                    int event, int dur, const std::string& replaces, int callState,
                                    const std::string& referredBy, const std::string& local,
                                    const std::string& remote, int callType,
                                    const std::string& callGuid) {
    SetId(id);
    if (!dialogs_ && !readText_.empty()) {
        // A list read in one go grows as values from here on.
        dialogs_ = ArrayFromReadText();
        read_.clear();
        readText_.clear();
    }
    auto dialog = std::make_unique<XmlRpcValueStruct>();
    if (callId != "0") {
        AddString(*dialog, "CallID", callId);
    }
    if (!local.empty()) {
        AddString(*dialog, "Local", local);
    }
    if (!remote.empty()) {
        AddString(*dialog, "Remote", remote);
    }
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
    MakeSlot(dialogs_).Append(std::move(dialog));
    return true;
}

bool DialogArrivedMethod::toXml(std::string& out) const {
    if (!id_) {
        return false;
    }
    if (dialogs_) {
        return WriteDocument(out, {id_.get(), dialogs_.get()});
    }
    const std::unique_ptr<XmlRpcValueArray> dialogs = ArrayFromReadText();
    return dialogs && WriteDocument(out, {id_.get(), dialogs.get()});
}

bool DialogArrivedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && (ReadListAsWritten(nav) || params.Required(dialogs_)) &&
           params.End();
}

bool DialogArrivedMethod::ReadListAsWritten(XMLNavigator& nav) {
    XMLNavigator::Lookahead look = nav.Look();
    if (!look.Tag("<param>")) {
        return false;
    }
    const char* arrayStart = look.NextTag();
    if (!look.Tag("<value>") || !look.Tag("<array>") || !look.Tag("<data>")) {
        return false;
    }
    DialogInfoList dialogs;
    bool complete = true;
    while (look.Tag("<value>")) {
        if (!look.Tag("<struct>")) {
            return false;
        }
        DialogMemberTexts members;
        XMLNavigator::SimpleMember member;
        while (look.Member(member)) {
            // The two types the protocol writes dialogs with, spelt as it spells them; any
            // other is left to the general reading.
            if (member.type == "int") {
                members.Add(member.name, true, member.text);
            } else if (member.type == "string") {
                members.Add(member.name, false, member.text);
            } else {
                return false;
            }
        }
        if (!look.Tag("</struct>") || !look.Tag("</value>")) {
            return false;
        }
        // One dialog without its call type drops the notification; the rest is still read
        // through, as it may need the general reading.
        if (complete && !FillDialog(members, dialogs.emplace_back())) {
            complete = false;
            dialogs.clear();
        }
    }
    if (!look.Tag("</data>") || !look.Tag("</array>") || !look.Tag("</value>")) {
        return false;
    }
    const char* arrayEnd = look.Here();
    if (!look.Tag("</param>")) {
        return false;
    }
    nav.Take(look);
    read_ = std::move(dialogs);
    readComplete_ = complete;
    readText_.assign(arrayStart, static_cast<size_t>(arrayEnd - arrayStart));
    return true;
}

std::unique_ptr<XmlRpcValueArray> DialogArrivedMethod::ArrayFromReadText() const {
    if (readText_.empty()) {
        return nullptr;
    }
    XMLNavigator nav;
    nav.SetXMLSource(readText_);
    std::unique_ptr<XmlRpcValue> value;
    try {
        if (ReadXmlRpcValueEx(nav, value) != NextElement::Match || !value->read(nav)) {
            return nullptr;
        }
    } catch (const XMLException&) {
        return nullptr;
    }
    if (XmlRpcCast<XmlRpcValueArray>(value.get()) == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<XmlRpcValueArray>(static_cast<XmlRpcValueArray*>(value.release()));
}

bool DialogArrivedMethod::ReadDialogs(const XmlRpcValueArray& array, DialogInfoList& dialogs) {
    dialogs.clear();
    for (size_t i = 0; i < array.Size(); ++i) {
        const auto* dialog = XmlRpcCast<XmlRpcValueStruct>(array.At(i));
        if (dialog == nullptr) {
            continue;
        }
        // Filled where it is kept: a dialog holds a score of texts.
        const DialogMembers members(*dialog);
        if (!FillDialog(members, dialogs.emplace_back())) {
            dialogs.clear();
            return false;
        }
    }
    return true;
}

void DialogArrivedMethod::execute(IRpcCallback& callback) {
    if (!id_) {
        return;
    }
    if (dialogs_) {
        DialogInfoList dialogs;
        if (ReadDialogs(*dialogs_, dialogs)) {
            callback.OnDialogArrived(GetId(), dialogs);
        }
        return;
    }
    if (!readText_.empty() && readComplete_) {
        callback.OnDialogArrived(GetId(), read_);
    }
}
