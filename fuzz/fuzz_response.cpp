// Every answer is read by XmlRpcMethod::ParseResponse of its pending request: first as the
// request's typed answer, then as a fault. This target offers each input to one request of every
// answer class there is, then executes and rewrites what was read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include "RecordingCallback.h"
#include "messages/MethodFactory.h"
#include "protocol/MethodTable.h"
#include "protocol/XmlRpcResponseMethod.h"

namespace {

// One request per answer class, so each input costs one parse per class, not per row.
const std::vector<std::unique_ptr<XmlRpcRequestMethod>>& Requests() {
    static const auto requests = [] {
        std::vector<std::unique_ptr<XmlRpcRequestMethod>> list;
        std::unordered_set<std::type_index> seen;
        for (int index = 0; index < MethodIndex::Count; ++index) {
            auto request = CreateMethodByIndex(index);
            if (!request) {
                continue;
            }
            auto answer = request->newResponse(false);
            const XmlRpcResponseMethod& typed = *answer;
            if (seen.insert(std::type_index(typeid(typed))).second) {
                list.push_back(std::move(request));
            }
        }
        return list;
    }();
    return requests;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string document(reinterpret_cast<const char*>(data), size);
    for (const auto& request : Requests()) {
        std::unique_ptr<XmlRpcResponseMethod> answer = request->ParseResponse(document.c_str());
        if (!answer) {
            continue;
        }
        RecordingCallback callback;
        answer->execute(callback);
        std::string out;
        if (answer->toXml(out)) {
            auto again = request->ParseResponse(out.c_str());
            if (again) {
                again->execute(callback);
            }
        }
    }
    return 0;
}
