/*
 * Carries one detected digit and its call id. setParams and toXml fill and write it, or
 * parseParams reads it, and execute then hands it to OnDtmfDigitReceived.
 */
#include "messages/media/DtmfDigitReceivedMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool DtmfDigitReceivedMethod::setParams(uint64_t callId, char digit) {
    SetId(callId);
    // The char goes through signed char, so a byte above 127 becomes negative: 0xB5 is stored as
    // -75, while '5' stays 53.
    SetSlot(digit_, static_cast<int>(static_cast<signed char>(digit)));
    return true;
}

bool DtmfDigitReceivedMethod::toXml(std::string& out) const {
    if (!id_ || !digit_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), digit_.get()});
}

bool DtmfDigitReceivedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(digit_) && params.End();
}

void DtmfDigitReceivedMethod::execute(IRpcCallback& callback) {
    if (digit_) {
        // Masking -75 with 0xff gives 181, the byte 0xB5 again, so any char given to setParams
        // comes back unchanged here.
        callback.OnDtmfDigitReceived(
            GetId(), static_cast<char>(static_cast<unsigned char>(digit_->Get() & 0xff)));
    }
}
