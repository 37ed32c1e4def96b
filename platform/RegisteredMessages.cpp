/*
 * Gives out message codes by name from a fixed range, keeping a map from name to code and a vector
 * from code offset to name. One mutex guards both, so Register and NameOf agree from any thread.
 */
#include "platform/RegisteredMessages.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

struct Registry {
    std::mutex mutex;
    // std::less<> lets find take the string_view directly, without building a string.
    std::map<std::string, MessageCode, std::less<>> codes;
    std::vector<std::string> names;  // index = code - kFirstRegisteredMessage
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

MessageCode RegisteredMessages::Register(std::string_view name) {
    if (name.empty()) {
        return 0;
    }
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    if (auto found = registry.codes.find(name); found != registry.codes.end()) {
        return found->second;
    }
    // Range is inclusive at both ends, hence the + 1.
    const size_t capacity = kLastRegisteredMessage - kFirstRegisteredMessage + 1;
    if (registry.names.size() >= capacity) {
        return 0;
    }
    // Codes are dense in order of first registration: the third new name gets
    // kFirstRegisteredMessage + 2.
    const MessageCode code =
        kFirstRegisteredMessage + static_cast<MessageCode>(registry.names.size());
    registry.names.emplace_back(name);
    registry.codes.emplace(std::string(name), code);
    return code;
}

std::string RegisteredMessages::NameOf(MessageCode code) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // The lower bound is checked first, so the subtraction runs only on codes at or above the
    // range start.
    if (code < kFirstRegisteredMessage || code - kFirstRegisteredMessage >= registry.names.size()) {
        return {};
    }
    return registry.names[code - kFirstRegisteredMessage];
}
