/*
 * Turns a typed XML-RPC answer into the text a waiting caller reads from results.first, choosing
 * by the answer's method index and checking its class with dynamic_cast before reading it.
 */
#include "calls/WaitedAnswer.h"

#include <string>

#include "protocol/GetFilesResponseMethod.h"
#include "protocol/MethodTable.h"
#include "protocol/ResultResponseMethod.h"
#include "protocol/SizeResponseMethod.h"
#include "protocol/XmlRpcResponseMethod.h"

void StoreWaitedAnswer(const XmlRpcResponseMethod& answer, RequestResults& results) {
    // A fault leaves results as they were, so the waiter finds no answer text.
    if (answer.IsFault()) {
        return;
    }
    switch (answer.GetMethodIndex()) {
        case MethodIndex::GetFiles:
            // An answer that is not of the class its method index expects stores nothing.
            if (const auto* files = dynamic_cast<const GetFilesResponseMethod*>(&answer)) {
                results.first = files->JoinedNames();
            }
            return;
        case MethodIndex::FileTransfer:
        case MethodIndex::TransferVoiceMail:
        case MethodIndex::TransferGlobalSpeedDial:
        case MethodIndex::TransferPrsList:
            if (const auto* result = dynamic_cast<const ResultResponseMethod*>(&answer)) {
                results.first = result->Succeeded() ? "OK" : "FAILED";
            }
            return;
        case MethodIndex::GetVoiceMailSize:
        case MethodIndex::GetGlobalSpeedDialInfo:
        case MethodIndex::GetPrsListInfo:
            if (const auto* size = dynamic_cast<const SizeResponseMethod*>(&answer)) {
                results.first = std::to_string(size->GetSize());
            }
            return;
        // Answers of any other method store nothing here.
        default:
            return;
    }
}
