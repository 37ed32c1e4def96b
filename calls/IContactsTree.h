#pragma once

// The contacts tree as the call manager uses it (the window class implements it).
class IContactsTree {
public:
    virtual ~IContactsTree() = default;
    // Rebuilds the visible rows from the contact store.
    virtual void RebuildRows(int flag) = 0;
};
