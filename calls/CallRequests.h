#pragma once

#include <cstdint>
#include <string>

// The call requests the call manager sends to the exchange, in the form of the call control's
// operations: each returns true when the request went out (false: not signed in, or an address
// that does not parse). The manager sends through the adapter over its own call control; tests
// may put a recorder in between.
class CallRequests {
public:
    virtual ~CallRequests() = default;

    virtual bool CreateCall(uint64_t& callId, const std::string& originator,
                            const std::string& destination, const std::string& display,
                            const std::string& second, int serviceType) = 0;
    virtual bool CloseCall(uint64_t callId) = 0;
    virtual bool TransferCall(uint64_t callId, const std::string& target,
                              const std::string& text) = 0;
    virtual bool JoinCalls(uint64_t first, uint64_t second) = 0;
    virtual bool UnjoinCalls(uint64_t first, uint64_t second) = 0;
    virtual bool PlayMessage(uint64_t callId, const std::string& file, int16_t value) = 0;
    virtual bool HoldCall(uint64_t callId, bool hold) = 0;
    virtual bool RedirectCall(uint64_t callId, const std::string& target,
                              const std::string& callerId, const std::string& displayName) = 0;
    virtual bool GetActiveCalls(const std::string& extension) = 0;
    // Synchronous: true and the GUID (at most 99 characters) when the answer came; timedOut
    // tells a wait that ran out.
    virtual bool GetCallGUID(uint64_t callId, std::string& guid, bool& timedOut) = 0;
};
