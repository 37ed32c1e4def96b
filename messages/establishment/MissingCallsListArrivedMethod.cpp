/*
 * Reads the list of call ids the exchange no longer has. Unlike its base, it requires the id, then
 * reports it through its own callback.
 */
#include "messages/establishment/MissingCallsListArrivedMethod.h"

#include "protocol/IRpcCallback.h"
#include "xmlrpc/ParamReader.h"

bool MissingCallsListArrivedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    // The id is required here, unlike the base class, where it may be empty.
    return params.Required(id_) && params.OptionalLenient(callIds_) && params.End();
}

void MissingCallsListArrivedMethod::execute(IRpcCallback& callback) {
    if (id_ && callIds_) {
        callback.OnMissingCallsListArrived(GetId(), CallIds());
    }
}
