/*
 * Resets a message record: numbers go to zero, texts are emptied, and both parties are cleared
 * except their stored text. The record is then flagged unsaved.
 */
#include "store/MessageRecord.h"

namespace {

void ClearParty(HistoryParty& party) {
    party.name.clear();
    party.address.clear();
    party.userPart.clear();
    party.shortNumber.clear();
}

}  // namespace

void MessageRecord::Clear() {
    id = 0;
    direction = 0;
    requestId = 0;
    time = 0;
    deliveryStatus = 0;
    ClearParty(sender);
    ClearParty(recipient);
    body.clear();
    type.clear();
    subtype.clear();
    errorCode = 0;
    unsaved = 1;
}
