#pragma once

#include <cstdint>

// The thread message the contact store posts to the GUI thread when a loader has handed over its
// contacts: wParam the source (0 Outlook import, 2 directory search), lParam the contacts pane.
inline constexpr uint32_t WM_CONTACTS_LOADED = 0x8000 + 0x41;

// Where WM_CONTACTS_LOADED goes: the GUI thread's message loop. Called on a loader's thread, so
// an implementation must only queue the message.
class ContactsLoadedTarget {
public:
    virtual ~ContactsLoadedTarget() = default;
    virtual void PostContactsLoaded(uintptr_t wParam, uintptr_t lParam) = 0;
};
