/*
 * Builds, writes, reads and dispatches the subscribe request. Each public Set...Params helper
 * calls Set, which picks the event type and adds an extension filter only for the kinds that take
 * one. toXml and parseParams keep one order: id, type, then filter. newResponse pairs the request
 * with its reply type, or with a fault.
 */
#include "messages/subscription/SubscribeMethod.h"

#include "messages/subscription/SubscribeResponseMethod.h"
#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueString.h"

bool SubscribeMethod::Set(uint64_t id, int eventType, const std::string* extension) {
    SetId(id);
    SetSlot(eventType_, eventType);
    // Resetting the filter keeps a reused message from carrying an extension set by an earlier
    // call.
    if (extension == nullptr) {
        filter_.reset();
        return true;
    }
    filter_ = std::make_unique<XmlRpcValueStruct>();
    filter_->AddMember("extension", std::make_unique<XmlRpcValueString>(*extension));
    return true;
}

bool SubscribeMethod::SetExtListParams(uint64_t id) {
    return Set(id, kExtensionList, nullptr);
}

bool SubscribeMethod::SetCdrParams(uint64_t id) {
    return Set(id, kCallRecords, nullptr);
}

bool SubscribeMethod::SetMailParams(uint64_t id, const std::string& extension) {
    return Set(id, kVoiceMail, &extension);
}

bool SubscribeMethod::SetDialogParams(uint64_t id, const std::string& extension) {
    return Set(id, kDialogs, &extension);
}

bool SubscribeMethod::SetPresenceParams(uint64_t id, const std::string& extension, bool flag) {
    // For example, SetPresenceParams(7, "201", true) gives type 9 and the filter {extension:
    // "201"}.
    return Set(id, flag ? kPresenceEx : kPresence, &extension);
}

bool SubscribeMethod::toXml(std::string& out) const {
    // The filter is optional, so only the id and the type are needed to write.
    if (!id_ || !eventType_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), eventType_.get(), filter_.get()});
}

bool SubscribeMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(eventType_) && params.OptionalLenient(filter_) &&
           params.End();
}

std::unique_ptr<XmlRpcResponseMethod> SubscribeMethod::newResponse(bool fault) const {
    if (fault) {
        return MakeFault();
    }
    return std::make_unique<SubscribeResponseMethod>();
}

void SubscribeMethod::execute(IRpcCallback& callback) {
    if (!id_ || !eventType_) {
        return;
    }
    // A missing filter, or an extension member that is not a string, gives the callback an empty
    // extension.
    const XmlRpcValueString* extension =
        filter_ ? filter_->FindAs<XmlRpcValueString>("extension") : nullptr;
    callback.OnSubscribe(GetId(), eventType_->Get(), extension ? extension->Get() : std::string());
}
