#pragma once

#include <memory>
#include <string>

#include "contacts/ContactLoaderFactory.h"

class ContactsHome;
class OutlookPlatform;

// Makes the contact store's Outlook import and directory search for a profile: the import over
// the platform's Outlook layer, the search with a copy of the profile's directory settings as
// they are when the search is asked for.
class DirectoryLoaderFactory : public ContactLoaderFactory {
public:
    DirectoryLoaderFactory(ContactsHome* home, std::shared_ptr<OutlookPlatform> outlook);

    // The trusted authorities for secure directory connections (a PEM file); empty for the
    // system's own.
    void SetLdapCaFile(const std::string& path) { ldapCaFile_ = path; }

    std::unique_ptr<ContactSourceLoader> MakeOutlookImport() override;
    std::unique_ptr<ContactSourceLoader> MakeLdapSearch() override;

private:
    ContactsHome* home_;
    std::shared_ptr<OutlookPlatform> outlook_;
    std::string ldapCaFile_;
};
