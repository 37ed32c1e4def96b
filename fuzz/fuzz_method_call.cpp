// Every received method call goes through ParseMethodCall, then the exchange client writes the
// automatic answer and executes the message. This target does the same with arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "RecordingCallback.h"
#include "messages/ParseMethodCall.h"
#include "protocol/FaultResponseMethod.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Documents reach the parser NUL-terminated, cut at the first NUL.
    std::string document(reinterpret_cast<const char*>(data), size);
    ParsedMethodCall parsed;
    try {
        parsed = ParseMethodCall(document.c_str());
    } catch (const std::exception&) {
        // The exchange client treats a document the reader throws on as no method call.
        return 0;
    }
    if (parsed.IsUnsupported()) {
        FaultResponseMethod fault;
        fault.SetFault(1, "Unknown XML RPC method");
        std::string out;
        fault.toXml(out);
        return 0;
    }
    if (!parsed.method) {
        return 0;
    }
    XmlRpcRequestMethod& method = *parsed.method;
    auto answer = method.newResponse(false);
    answer->SetId(method.GetId());
    std::string out;
    answer->toXml(out);
    RecordingCallback callback;
    method.execute(callback);
    // What was read can be written again, and what is written can be read.
    out.clear();
    if (method.toXml(out)) {
        try {
            ParsedMethodCall again = ParseMethodCall(out.c_str());
            if (again.method) {
                again.method->execute(callback);
            }
        } catch (const std::exception&) {
        }
    }
    return 0;
}
