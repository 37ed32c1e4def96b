#pragma once

#include <string>

// The docked panes by kind: the index of a pane's entry in the window layout, of its title and of
// its hover-menu item. The contacts pane carries one of the three contact kinds at a time; kind 6
// has no pane.
enum PaneKind : int {
    kPaneSpeedDial = 0,
    kPaneContacts = 1,
    kPaneLdap = 2,
    kPaneHistory = 3,
    kPaneVoicemail = 4,
    kPaneSendIm = 5,
    kPaneSendSms = 6,
    kPanePhone = 7,
};
inline constexpr int kPaneKindCount = 8;
// The layout has four sites; a fifth open pane would lie over one of them, out of sight.
inline constexpr int kMaxOpenPanes = 4;

// The title of a kind ("Speed Dial" ... "Phone") in the operator's language; empty for a number
// that is no kind.
std::string PaneTitle(int kind);
// The PNG id of a kind's title icon; 0 where the base sets none (the contact kinds: the contacts
// pane sets its own) or for a number that is no kind.
int PaneIconId(int kind);
// The three contact sources share one pane window.
inline bool IsContactKind(int kind) {
    return kind >= kPaneSpeedDial && kind <= kPaneLdap;
}
