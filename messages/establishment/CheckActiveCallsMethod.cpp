/*
 * Carries a list of call ids as decimal strings under a request id. SetParams converts numbers to
 * text. Reading lets either value be missing, and CallIds converts the text back for the callback.
 * MissingCallsListArrivedMethod shares the field, setter and conversion.
 */
#include "messages/establishment/CheckActiveCallsMethod.h"

#include "protocol/IRpcCallback.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueString.h"

bool CheckActiveCallsMethod::setParams(uint64_t id, const std::vector<uint64_t>& callIds) {
    SetId(id);
    // The array is created even for an empty list, so toXml can still write an empty array.
    // Repeated calls append further ids.
    if (!callIds_) {
        callIds_ = std::make_unique<XmlRpcValueArray>();
    }
    for (uint64_t callId : callIds) {
        callIds_->Append(std::make_unique<XmlRpcValueString>(IdToString(callId)));
    }
    return true;
}

bool CheckActiveCallsMethod::toXml(std::string& out) const {
    if (!id_ || !callIds_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), callIds_.get()});
}

bool CheckActiveCallsMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    // Both values are optional here, so a message with no parameters still reads successfully and
    // then does not report.
    return params.OptionalOrEmpty(id_) && params.OptionalLenient(callIds_) && params.End();
}

std::vector<uint64_t> CheckActiveCallsMethod::CallIds() const {
    std::vector<uint64_t> ids;
    // callIds_ is used without a null check, so callers must make sure the array exists first, as
    // execute does.
    for (size_t i = 0; i < callIds_->Size(); ++i) {
        if (const auto* text = XmlRpcCast<XmlRpcValueString>(callIds_->At(i))) {
            // A string element that does not hold a number still yields whatever IdFromString
            // returns.
            ids.push_back(IdFromString(text->Get()));
        }
    }
    return ids;
}

void CheckActiveCallsMethod::execute(IRpcCallback& callback) {
    if (id_ && callIds_) {
        callback.OnCheckActiveCalls(GetId(), CallIds());
    }
}
