/*
 * Carries the answer to a call GUID request: the id followed by the GUID string. SetParams fills
 * both, and both are required for writing and reading.
 */
#include "protocol/GetCallGUIDResponseMethod.h"

#include "protocol/ParamReader.h"
#include "protocol/ValueSlot.h"

bool GetCallGUIDResponseMethod::SetParams(uint64_t id, const std::string& guid) {
    SetId(id);
    SetSlot(guid_, guid);
    return true;
}

bool GetCallGUIDResponseMethod::toXml(std::string& out) const {
    if (!id_ || !guid_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), guid_.get()});
}

bool GetCallGUIDResponseMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    // There is no End check here, so parameters after the GUID are not examined.
    return params.Required(id_) && params.Required(guid_);
}
