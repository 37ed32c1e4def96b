/*
 * Restores the directory settings' defaults and joins attribute lists into the single-blank text
 * form that table ldapcfg keeps.
 */
#include "contacts/LdapConfig.h"

// changed is left as it is; only the search settings are reset.
void LdapConfig::SetDefaults() {
    serverAddress.clear();
    serverPort = 389;
    base.clear();
    username.clear();
    password.clear();
    maxHits = 200;
    nameFilter.clear();
    numberFilter.clear();
    secureConnection = 0;
    nameAttribute = {"cn"};
    numberAttribute = {"telephoneNumber"};
    version = 3;
}

// Example: {"cn", "sn"} gives "cn sn"; an empty list gives an empty text.
std::string LdapConfig::JoinAttributes(const std::vector<std::string>& attributes) {
    std::string text;
    for (size_t i = 0; i < attributes.size(); ++i) {
        if (i != 0) {
            text += ' ';
        }
        text += attributes[i];
    }
    return text;
}
