#pragma once

#include <string>
#include <vector>

// The settings of the directory (LDAP) search. The bind password is clear text in memory only;
// table ldapcfg keeps it sealed.
struct LdapConfig {
    LdapConfig() { SetDefaults(); }

    void SetDefaults();
    // An attribute list as table ldapcfg keeps it: the entries joined by one blank.
    static std::string JoinAttributes(const std::vector<std::string>& attributes);

    int changed = 0;
    std::string serverAddress;
    int serverPort = 389;
    std::string base;
    std::string username;
    std::string password;
    int maxHits = 200;  // 1 to 32000
    std::string nameFilter;
    std::string numberFilter;
    int secureConnection = 0;
    std::vector<std::string> nameAttribute;
    std::vector<std::string> numberAttribute;
    int version = 3;
};
