#include "protocol/DialogArrivedMethod.h"

#include "base/SIPAddress.h"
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

// A party that does not split as a SIP address stays empty.
void ReadParty(const XmlRpcValueStruct& dialog, const char* name, DialogParty& party) {
    if (const auto* text = dialog.FindAs<XmlRpcValueString>(name)) {
        ParseSIPAddress(text->Get(), party.displayName, party.user, party.host, party.port, true);
    }
}

void ReadInt(const XmlRpcValueStruct& dialog, const char* name, int32_t& field) {
    if (const auto* value = dialog.FindAs<XmlRpcValueInt>(name)) {
        field = value->Get();
    }
}

void ReadId(const XmlRpcValueStruct& dialog, const char* name, uint64_t& field) {
    if (const auto* text = dialog.FindAs<XmlRpcValueString>(name)) {
        field = IdFromString(text->Get());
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
    if (!id_ || !dialogs_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), dialogs_.get()});
}

bool DialogArrivedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(dialogs_) && params.End();
}

bool DialogArrivedMethod::ReadDialogs(const XmlRpcValueArray& array, DialogInfoList& dialogs) {
    dialogs.clear();
    for (size_t i = 0; i < array.Size(); ++i) {
        const auto* dialog = XmlRpcCast<XmlRpcValueStruct>(array.At(i));
        if (dialog == nullptr) {
            continue;
        }
        // Filled where it is kept: a dialog holds a score of texts.
        DialogInfo& info = dialogs.emplace_back();
        ReadId(*dialog, "CallID", info.callId);
        ReadParty(*dialog, "Local", info.local);
        ReadParty(*dialog, "Remote", info.remote);
        const auto* callType = dialog->FindAs<XmlRpcValueInt>("CallType");
        if (callType == nullptr) {
            dialogs.clear();
            return false;
        }
        info.remote.kind = callType->Get();
        ReadInt(*dialog, "Dir", info.dir);
        ReadInt(*dialog, "DlgState", info.dlgState);
        ReadInt(*dialog, "Event", info.event);
        ReadInt(*dialog, "Dur", info.dur);
        ReadId(*dialog, "Replaces", info.replaces);
        ReadInt(*dialog, "CallState", info.callState);
        ReadParty(*dialog, "ReferredBy", info.referredBy);
        if (const auto* guid = dialog->FindAs<XmlRpcValueString>("CallGUID")) {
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
    if (ReadDialogs(*dialogs_, dialogs)) {
        callback.OnDialogArrived(GetId(), dialogs);
    }
}
