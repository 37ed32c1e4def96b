/*
 * Reads typed answers of the exchange into what a waiting caller sees. A fault is a refusal only
 * when it is a fault document with a struct holding an integer faultCode. For the listed requests
 * the method index chooses the case, and a checked cast then fetches the value into the caller's
 * first text.
 */
#include "link/AnswerResults.h"

#include <string>

#include "messages/calls/GetCallGUIDResponseMethod.h"
#include "messages/files/GetFilesResponseMethod.h"
#include "protocol/FaultResponseMethod.h"
#include "protocol/MethodTable.h"
#include "protocol/ResultResponseMethod.h"
#include "protocol/SizeResponseMethod.h"
#include "xmlrpc/XmlRpcValueInt.h"

bool IsRefusal(const XmlRpcResponseMethod& answer) {
    if (!answer.IsFault()) {
        return false;
    }
    // A fault that is not a FaultResponseMethod, has no struct, or has a faultCode of another type
    // is not a refusal.
    const auto* fault = dynamic_cast<const FaultResponseMethod*>(&answer);
    return fault != nullptr && fault->GetFaultStruct() != nullptr &&
           fault->GetFaultStruct()->FindAs<XmlRpcValueInt>("faultCode") != nullptr;
}

void StoreAnswerResults(const XmlRpcResponseMethod& answer, RequestResults& results) {
    switch (answer.GetMethodIndex()) {
        case MethodIndex::GetCallGUID:
            // When the cast fails, the first text keeps whatever it held before.
            if (const auto* guid = dynamic_cast<const GetCallGUIDResponseMethod*>(&answer)) {
                results.first = guid->GetGuid();
            }
            return;
        case MethodIndex::GetFiles:
            if (const auto* files = dynamic_cast<const GetFilesResponseMethod*>(&answer)) {
                results.first = files->JoinedNames();
            }
            return;
        case MethodIndex::FileTransfer:
        case MethodIndex::TransferVoiceMail:
        case MethodIndex::TransferGlobalSpeedDial:
        case MethodIndex::TransferPrsList:
            if (const auto* result = dynamic_cast<const ResultResponseMethod*>(&answer)) {
                // A Succeeded answer gives "OK", any other "FAILED".
                results.first = result->Succeeded() ? "OK" : "FAILED";
            }
            return;
        case MethodIndex::GetVoiceMailSize:
        case MethodIndex::GetGlobalSpeedDialInfo:
        case MethodIndex::GetPrsListInfo:
            if (const auto* size = dynamic_cast<const SizeResponseMethod*>(&answer)) {
                // A size of 1024 is stored as "1024".
                results.first = std::to_string(size->GetSize());
            }
            return;
        default:
            return;
    }
}
