/*
 * Carries the exchange's extension list as an array of structs. setParams turns entries into
 * structs and parseParams reads the array as received; toXml writes either form back. execute
 * rebuilds ExtListEntry records from the array by member name for the callback, so member order on
 * the wire does not matter.
 */
#include "messages/subscription/ExtListArrivedMethod.h"

#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"
#include "xmlrpc/XmlRpcValueStruct.h"

bool ExtListArrivedMethod::setParams(uint64_t id, ExtListEntryList& entries) {
    // Swapping into a local empties the caller's list at once, and the structs are built from the
    // local copy.
    ExtListEntryList consumed;
    consumed.swap(entries);
    SetId(id);
    XmlRpcValueArray& array = MakeSlot(entries_);
    for (const ExtListEntry& entry : consumed) {
        auto extension = std::make_unique<XmlRpcValueStruct>();
        extension->AddMember("Ext", std::make_unique<XmlRpcValueString>(entry.ext));
        extension->AddMember("Display", std::make_unique<XmlRpcValueString>(entry.display));
        extension->AddMember("SipAddress", std::make_unique<XmlRpcValueString>(entry.sipAddress));
        extension->AddMember("Type", std::make_unique<XmlRpcValueInt>(entry.type));
        extension->AddMember("Line", std::make_unique<XmlRpcValueInt>(entry.line));
        array.Append(std::move(extension));
    }
    return true;
}

bool ExtListArrivedMethod::toXml(std::string& out) const {
    if (!id_ || !entries_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), entries_.get()});
}

bool ExtListArrivedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(entries_) && params.End();
}

void ExtListArrivedMethod::execute(IRpcCallback& callback) {
    if (!id_ || !entries_) {
        return;
    }
    ExtListEntryList entries;
    ExtListEntry working;
    // A member that is missing or of another type leaves the field untouched.
    auto readText = [](const XmlRpcValueStruct& extension, const char* name, std::string& field) {
        if (const auto* text = extension.FindAs<XmlRpcValueString>(name)) {
            field = text->Get();
        }
    };
    auto readInt = [](const XmlRpcValueStruct& extension, const char* name, int32_t& field) {
        if (const auto* value = extension.FindAs<XmlRpcValueInt>(name)) {
            field = value->Get();
        }
    };
    // Each element is filled from the record as the previous element left it. For example, if the
    // first struct has "Line" 3 and the second lacks it, the second entry also gets 3. If the
    // first struct lacks "Line", it gets the default of -1.
    for (size_t i = 0; i < entries_->Size(); ++i) {
        const auto* extension = XmlRpcCast<XmlRpcValueStruct>(entries_->At(i));
        if (extension == nullptr) {
            continue;
        }
        readText(*extension, "Ext", working.ext);
        readText(*extension, "Display", working.display);
        readText(*extension, "SipAddress", working.sipAddress);
        readInt(*extension, "Line", working.line);
        readInt(*extension, "Type", working.type);
        // The record is copied in, so filling later elements does not alter entries already kept.
        entries.push_back(working);
    }
    // The callback runs even when the array is empty or holds no struct, and then gets an empty
    // list.
    callback.OnExtListArrived(GetId(), entries);
}
