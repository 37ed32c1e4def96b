/*
 * Makes the store's loaders for one profile. The Outlook import is built over the shared platform
 * layer. The directory search is built from the profile's settings as they are at call time, with
 * the configured CA file.
 */
#include "contacts/DirectoryLoaderFactory.h"

#include "contacts/ContactsHome.h"
#include "contacts/LdapSearch.h"
#include "contacts/OutlookImport.h"
#include "platform/OutlookPlatform.h"

DirectoryLoaderFactory::DirectoryLoaderFactory(ContactsHome* home,
                                               std::shared_ptr<OutlookPlatform> outlook)
    : home_(home), outlook_(std::move(outlook)) {}

std::unique_ptr<ContactSourceLoader> DirectoryLoaderFactory::MakeOutlookImport() {
    return OutlookImport::Make(outlook_);
}

std::unique_ptr<ContactSourceLoader> DirectoryLoaderFactory::MakeLdapSearch() {
    // Without a home, or while the profile has no settings, no search is made and the caller gets
    // none.
    const LdapConfig* settings = home_ != nullptr ? home_->DirectorySettings() : nullptr;
    if (settings == nullptr) {
        return nullptr;
    }
    auto search = std::make_unique<LdapSearch>(*settings);
    search->SetCaFile(ldapCaFile_);
    return search;
}
