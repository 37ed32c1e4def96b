/*
 * Reports that a played sound ended by calling OnMessagePlayed with the request's id only.
 */
#include "messages/media/MessagePlayedMethod.h"

#include "protocol/IRpcCallback.h"

void MessagePlayedMethod::execute(IRpcCallback& callback) {
    callback.OnMessagePlayed(GetId());
}
