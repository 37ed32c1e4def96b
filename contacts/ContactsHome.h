#pragma once

#include <string>

struct LdapConfig;

// What the contact store and its directory sources ask of the profile that owns them: the folder
// where the exchange's speed-dial file arrives, and the directory server's settings as they are
// now. The profile is the one home; the stores never outlive it.
class ContactsHome {
public:
    virtual const std::string& GetProfileFolder() const = 0;
    // None while the profile has no settings.
    virtual const LdapConfig* DirectorySettings() const = 0;

protected:
    ~ContactsHome() = default;
};
