/*
 * Builds the loaders for contact sources: an Outlook import over the shared Outlook platform, and
 * an LDAP search made from the profile's current LDAP settings.
 */
#include "store/DirectoryLoaderFactory.h"

#include "platform/OutlookPlatform.h"
#include "store/LdapSearch.h"
#include "store/OutlookImport.h"
#include "store/WinConfig.h"
#include "store/WinProfile.h"

DirectoryLoaderFactory::DirectoryLoaderFactory(WinProfile* profile,
                                               std::shared_ptr<OutlookPlatform> outlook)
    : profile_(profile), outlook_(std::move(outlook)) {}

std::unique_ptr<ContactSourceLoader> DirectoryLoaderFactory::MakeOutlookImport() {
    return OutlookImport::Make(outlook_);
}

std::unique_ptr<ContactSourceLoader> DirectoryLoaderFactory::MakeLdapSearch() {
    WinConfig* config = profile_ != nullptr ? profile_->GetConfig() : nullptr;
    // Without a profile or its config, no search is built and the caller receives null.
    if (config == nullptr) {
        return nullptr;
    }
    auto search = std::make_unique<LdapSearch>(config->GetLdapConfig());
    // Every new search gets the factory's CA file at creation.
    search->SetCaFile(ldapCaFile_);
    return search;
}
