/*
 * Fills, writes and reads the two required parameters, the id and then one text; writing fails
 * until both are set.
 */
#include "protocol/IdAndTextRequestMethod.h"

#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool IdAndTextRequestMethod::SetParams(uint64_t id, const std::string& text) {
    SetId(id);
    SetSlot(text_, text);
    return true;
}

bool IdAndTextRequestMethod::toXml(std::string& out) const {
    if (!id_ || !text_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), text_.get()});
}

bool IdAndTextRequestMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    // The && chain stops at the first failing step, so the text is read only after the id has been
    // read.
    return params.Required(id_) && params.Required(text_) && params.End();
}
