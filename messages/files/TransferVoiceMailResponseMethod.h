#pragma once

#include "protocol/MethodTable.h"
#include "protocol/ResultResponseMethod.h"

// The answer to "transfervoicemail": the id, then a boolean, true when the download succeeded.
class TransferVoiceMailResponseMethod : public ResultResponseMethod {
public:
    TransferVoiceMailResponseMethod() : ResultResponseMethod(MethodIndex::TransferVoiceMail) {}
};
