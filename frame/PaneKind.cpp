/*
 * Looks up a pane kind's title and icon id in one table indexed by kind; a kind outside 0 to
 * kPaneKindCount - 1 gets an empty title and icon 0.
 */
#include "frame/PaneKind.h"

namespace {

struct KindInfo {
    const char* title;
    int icon;
};

constexpr KindInfo kKinds[kPaneKindCount] = {
    {"Speed Dial", 532}, {"Contacts", 0},  {"LDAP", 0},       {"History", 528},
    {"Voicemail", 533},  {"Send IM", 529}, {"Send SMS", 531}, {"Phone", 530},
};

bool IsKind(int kind) {
    return kind >= 0 && kind < kPaneKindCount;
}

}  // namespace

const char* PaneTitle(int kind) {
    return IsKind(kind) ? kKinds[kind].title : "";
}

int PaneIconId(int kind) {
    return IsKind(kind) ? kKinds[kind].icon : 0;
}
