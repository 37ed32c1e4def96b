#pragma once

#include <memory>

#include "contacts/ContactSourceLoader.h"

// Makes the loaders of the contact store's threaded sources, on the GUI thread, each with its own
// copy of the settings it needs.
class ContactLoaderFactory {
public:
    virtual ~ContactLoaderFactory() = default;
    // None when no usable Outlook is installed (the maker logs why).
    virtual std::unique_ptr<ContactSourceLoader> MakeOutlookImport() = 0;
    // None when there is nothing to search; the attempt is still announced.
    virtual std::unique_ptr<ContactSourceLoader> MakeLdapSearch() = 0;
};
