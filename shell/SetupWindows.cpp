/*
 * Keeps one process-wide factory in a function-local static: SetFactory replaces it, Make calls it
 * with the context or returns null while none is set, and both Ask methods always answer false.
 */
#include "shell/SetupWindows.h"

namespace {

SetupWindows::Factory& FactorySlot() {
    static SetupWindows::Factory factory;
    return factory;
}

}  // namespace

void SetupWindows::SetFactory(Factory factory) {
    FactorySlot() = std::move(factory);
}

bool SetupWindows::AskCardName(const std::string&, std::string&) {
    return false;
}

bool SetupWindows::AskStatusText(const std::string&, std::string&) {
    return false;
}

std::unique_ptr<SetupWindows> SetupWindows::Make(const Context& context) {
    return FactorySlot() ? FactorySlot()(context) : nullptr;
}
