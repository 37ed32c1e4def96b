#pragma once

#include <string>

struct WinLayout;

// The contacts pane's rules without its window: one pane serves the speed-dial (kind 0), Outlook
// contacts (kind 1) and directory (kind 2) panes, each with a source of the contact store.

inline constexpr int kSpeedDialKind = 0;
inline constexpr int kContactsKind = 1;
inline constexpr int kLdapKind = 2;

// Kind 0 -> source 3 (speed dial), 1 -> 0 (Outlook), 2 -> 2 (directory); -1 for another kind.
int ContactSourceOfKind(int kind);
// The inverse; -1 for a source no kind shows.
int ContactKindOfSource(int source);

// The kind the pane starts with: the Outlook contacts when open, else the speed dial, else the
// directory; with none open, the Outlook contacts.
int ContactsKindFromLayout(const WinLayout& layout);

// What an activation of the pane does besides filtering the new source.
struct ContactsActivation {
    int source = -1;             // the source to make current
    bool resetScroll = false;    // another source: the list goes back to the top
    bool loadSpeedDial = false;  // the speed dial with an empty search fetches the list again
};
ContactsActivation ActivateContactsKind(int kind, int currentSource, const std::string& search);

// What the search button does: fetch the speed dial again (kind 0, empty text) before filtering.
bool SearchLoadsSpeedDial(int kind, const std::string& search);

// Whether a finished load of the source concerns the pane in this kind.
bool ContactsLoadConcernsKind(int kind, int source);
