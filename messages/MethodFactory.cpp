/*
 * Builds one shared table from row to creator function by running each family's registration
 * function once, then serves lookups by row or by wire name. Registering a class under a row
 * outside the table, or under a row whose name is empty, stops the program. A lookup gives null
 * for a row out of range, a name in no row, or a row with no class.
 */
#include "messages/MethodFactory.h"

#include <cstdlib>
#include <iterator>

#include "protocol/MethodTable.h"

// Each row index must fit in the 128 creator slots.
static_assert(MethodIndex::Count <= 128);

void MethodRegistry::Set(int index, Creator creator) {
    // A class registered under a row outside the table is a programming error of this build.
    if (index < 0 || index >= MethodIndex::Count || GetMethodName(index)[0] == '\0') {
        std::abort();
    }
    // A second class under the same row replaces the first.
    creators_[index] = creator;
}

MethodRegistry::Creator MethodRegistry::Get(int index) const {
    if (index < 0 || index >= MethodIndex::Count) {
        return nullptr;
    }
    return creators_[index];
}

namespace {

const MethodRegistry& Registry() {
    // Built on first use by the language's thread-safe static initialisation; every later call
    // returns the same table.
    static const MethodRegistry registry = [] {
        MethodRegistry r;
        RegisterEstablishmentMethods(r);
        RegisterCallLegMethods(r);
        RegisterSignInMethods(r);
        RegisterCallOfferMethods(r);
        RegisterSubscriptionMethods(r);
        RegisterMailMethods(r);
        RegisterMediaMethods(r);
        RegisterHoldParkMethods(r);
        RegisterInstantMessageMethods(r);
        RegisterFileMethods(r);
        RegisterSystemMethods(r);
        RegisterOriginationMethods(r);
        return r;
    }();
    return registry;
}

}  // namespace

std::unique_ptr<XmlRpcRequestMethod> CreateMethodByIndex(int index) {
    MethodRegistry::Creator creator = Registry().Get(index);
    // A row with no class gives null, never a call through an empty slot.
    return creator ? creator() : nullptr;
}

std::unique_ptr<XmlRpcRequestMethod> CreateMethodByName(std::string_view name) {
    int index = FindMethodIndex(name);
    return index < 0 ? nullptr : CreateMethodByIndex(index);
}
