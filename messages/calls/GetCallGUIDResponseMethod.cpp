/*
 * Fills, writes and reads the call-GUID reply. SetParams stores the id and GUID, and toXml refuses
 * a reply missing either. Reading needs the id first and then the GUID.
 */
#include "messages/calls/GetCallGUIDResponseMethod.h"

#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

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
    return params.Required(id_) && params.Required(guid_);
}
