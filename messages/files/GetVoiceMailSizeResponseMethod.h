#pragma once

#include "protocol/MethodTable.h"
#include "protocol/SizeResponseMethod.h"

// The answer to "getvoicemailsize": the id, then the message's size in bytes (0: nothing to
// download).
class GetVoiceMailSizeResponseMethod : public SizeResponseMethod {
public:
    GetVoiceMailSizeResponseMethod() : SizeResponseMethod(MethodIndex::GetVoiceMailSize) {}
};
