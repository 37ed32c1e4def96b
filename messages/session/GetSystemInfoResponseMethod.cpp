/*
 * Holds the two texts of the system-info reply. SetParams sets only the texts, so toXml fails
 * until id_ is also set; parseParams reads the id, then the first and second text.
 */
#include "messages/session/GetSystemInfoResponseMethod.h"

#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool GetSystemInfoResponseMethod::SetParams(const std::string& first, const std::string& second) {
    SetSlot(first_, first);
    SetSlot(second_, second);
    return true;
}

bool GetSystemInfoResponseMethod::toXml(std::string& out) const {
    if (!id_ || !first_ || !second_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), first_.get(), second_.get()});
}

bool GetSystemInfoResponseMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(first_) && params.Required(second_);
}
