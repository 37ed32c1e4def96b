/*
 * Maps pane kinds to their title string and title icon through one table indexed by kind, checking
 * every lookup against the kind range.
 */
#include "paneids/PaneKind.h"

#include "platform/StringTable.h"

namespace {

// A pane's title by string id, and its title icon.
struct KindInfo {
    StringId title;
    int icon;
};

// Entries must stay in PaneKind order, because the kind is the array index; for example, kind 3
// yields kHistoryPane and icon 528.
constexpr KindInfo kKinds[kPaneKindCount] = {
    {StringId::kSpeedDialPane, 532}, {StringId::kContactsPane, 0},    {StringId::kLdapPane, 0},
    {StringId::kHistoryPane, 528},   {StringId::kVoiceMailPane, 533}, {StringId::kSendImPane, 529},
    {StringId::kSendSmsPane, 531},   {StringId::kPhonePane, 530},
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
