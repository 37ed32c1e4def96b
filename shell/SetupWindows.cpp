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

std::unique_ptr<SetupWindows> SetupWindows::Make(const Context& context) {
    return FactorySlot() ? FactorySlot()(context) : nullptr;
}
