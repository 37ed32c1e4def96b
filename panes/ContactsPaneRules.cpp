/*
 * Maps the contacts pane's three kinds to contact-store sources and back, picks the starting kind
 * from the layout, and decides what an activation or a search does. These are pure functions with
 * no window or store state.
 */
#include "panes/ContactsPaneRules.h"

#include "contacts/CContactStore.h"
#include "profile/WinLayout.h"

int ContactSourceOfKind(int kind) {
    switch (kind) {
        case kSpeedDialKind:
            return CContactStore::kSpeedDialSource;
        case kContactsKind:
            return CContactStore::kOutlookSource;
        case kLdapKind:
            return CContactStore::kLdapSource;
        default:
            return -1;
    }
}

// Searches the three kinds through ContactSourceOfKind, so it stays in step with that mapping:
// kOutlookSource gives kind 1, and an unmapped source gives -1.
int ContactKindOfSource(int source) {
    for (int kind : {kSpeedDialKind, kContactsKind, kLdapKind}) {
        if (ContactSourceOfKind(kind) == source) {
            return kind;
        }
    }
    return -1;
}

int ContactsKindFromLayout(const WinLayout& layout) {
    // The order here sets the precedence (contacts, then speed dial, then directory), which
    // differs from the kinds' numbering.
    for (int kind : {kContactsKind, kSpeedDialKind, kLdapKind}) {
        if (layout.IsPaneOn(kind) != 0) {
            return kind;
        }
    }
    return kContactsKind;
}

ContactsActivation ActivateContactsKind(int kind, int currentSource, const std::string& search) {
    ContactsActivation activation;
    activation.source = ContactSourceOfKind(kind);
    activation.resetScroll = currentSource != activation.source;
    activation.loadSpeedDial = SearchLoadsSpeedDial(kind, search);
    return activation;
}

bool SearchLoadsSpeedDial(int kind, const std::string& search) {
    return kind == kSpeedDialKind && search.empty();
}

bool ContactsLoadConcernsKind(int kind, int source) {
    return (kind == kContactsKind && source == CContactStore::kOutlookSource) ||
           (kind == kLdapKind && source == CContactStore::kLdapSource);
}
