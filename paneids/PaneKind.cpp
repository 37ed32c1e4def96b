#include "paneids/PaneKind.h"

#include "platform/StringTable.h"

namespace {

// A pane's title by string id, and its title icon.
struct KindInfo {
    uint32_t title;
    int icon;
};

constexpr KindInfo kKinds[kPaneKindCount] = {
    {4850, 532}, {4851, 0},   {4852, 0},   {4853, 528},
    {4854, 533}, {4855, 529}, {4856, 531}, {4857, 530},
};

bool IsKind(int kind) {
    return kind >= 0 && kind < kPaneKindCount;
}

}  // namespace

std::string PaneTitle(int kind) {
    return IsKind(kind) ? strings::Load(kKinds[kind].title) : std::string();
}

int PaneIconId(int kind) {
    return IsKind(kind) ? kKinds[kind].icon : 0;
}
