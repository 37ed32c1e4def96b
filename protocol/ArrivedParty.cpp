#include "protocol/ArrivedParty.h"

#include "base/WriteLog.h"
#include "protocol/XmlRpcMethod.h"

bool ParseArrivedParty(PartyInfo& party, const std::string& text, const XmlRpcMethod& arrived,
                       const char* member) {
    if (party.Parse(text)) {
        return true;
    }
    // The text itself stays out of the log: what the exchange sends could forge a line there.
    WriteLog("[CC] %s %llu dropped: its %s (%zu bytes) is no address\n", arrived.GetMethodName(),
             LogId(arrived.GetId()), member, text.size());
    return false;
}
