/*
 * Writes and reads a request whose sole parameter is the id; writing fails while no id is set.
 */
#include "protocol/IdOnlyRequestMethod.h"

#include "xmlrpc/ParamReader.h"

bool IdOnlyRequestMethod::toXml(std::string& out) const {
    if (!id_) {
        return false;
    }
    return WriteDocument(out, {id_.get()});
}

bool IdOnlyRequestMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.End();
}
