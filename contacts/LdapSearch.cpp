/*
 * Runs one directory search on a loader thread and fills the ContactLoad with each entry that
 * carries a number. Load checks the settings and builds an ldap or ldaps URI. It then opens a
 * handle owned by Connection, sets the protocol version, the size limit and the timeouts, and
 * demands verified TLS in secure mode. It binds with clipped credentials, confirms a TLS session,
 * and searches once per object class. The stop flag is checked before each search and each entry,
 * and the way the run ended is left in outcome_.
 */
#include "contacts/LdapSearch.h"

#include <ldap.h>
#include <string.h>
#include <sys/time.h>

#include <vector>

#include "contacts/ContactLoad.h"

namespace {

// Unbinding also frees the handle, so every early return in Load closes the connection.
struct Unbinder {
    void operator()(LDAP* ld) const { ldap_unbind_ext_s(ld, nullptr, nullptr); }
};
struct MessageFree {
    void operator()(LDAPMessage* message) const { ldap_msgfree(message); }
};
using Connection = std::unique_ptr<LDAP, Unbinder>;
using Result = std::unique_ptr<LDAPMessage, MessageFree>;

// Each class gets its own subtree search, run in this order; the results are appended one after
// the other.
constexpr const char* kObjectClasses[] = {"user", "contact"};
// Indexed by an attribute's position in nameAttribute: the first listed attribute fills FirstName,
// the second LastName, the third MiddleName, and later ones are ignored.
constexpr const char* kNameLabels[] = {"FirstName", "LastName", "MiddleName"};

bool IsHostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

bool IsIpv6Char(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' ||
           c == '.';
}

// True for an empty text; BuildUri rejects an empty host before this is reached.
bool AllOf(const std::string& text, bool (*accept)(char)) {
    for (char c : text) {
        if (!accept(c)) {
            return false;
        }
    }
    return true;
}

// The position of name in the list, compared exactly; -1 when it is not there.
int PositionIn(const std::vector<std::string>& list, const char* name) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Hands libldap the value's address and reports whether the option took. The calls in Load ignore
// the result; only DemandTls acts on it.
template <typename T>
bool SetOption(LDAP* ld, int option, const T& value) {
    return ldap_set_option(ld, option, &value) == LDAP_OPT_SUCCESS;
}

// The handle verifies the server's certificate (against caFile when one is set) on TLS 1.2 at
// least; false when it cannot be made to.
bool DemandTls(LDAP* ld, const std::string& caFile) {
    int demand = LDAP_OPT_X_TLS_DEMAND;
    int floor = LDAP_OPT_X_TLS_PROTOCOL_TLS1_2;
    int isServer = 0;
    bool applied = SetOption(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, demand) &&
                   SetOption(ld, LDAP_OPT_X_TLS_PROTOCOL_MIN, floor);
    if (applied && !caFile.empty()) {
        applied =
            ldap_set_option(ld, LDAP_OPT_X_TLS_CACERTFILE, caFile.c_str()) == LDAP_OPT_SUCCESS;
    }
    // The handle's own TLS context, made from the settings above.
    return applied && SetOption(ld, LDAP_OPT_X_TLS_NEWCTX, isServer);
}

}  // namespace

LdapSearch::LdapSearch(const LdapConfig& settings) : settings_(settings) {}

// Whole seconds, read by the next Load when it sets the handle's timeouts and each search's limit.
void LdapSearch::SetTimeouts(int networkSeconds, int operationSeconds) {
    networkTimeout_ = networkSeconds;
    operationTimeout_ = operationSeconds;
}

std::string LdapSearch::BuildUri(const std::string& host, int port, bool secure) {
    if (host.empty() || port <= 0 || port > 65535) {
        return std::string();
    }
    std::string authority;
    // An already bracketed literal is taken as is. "[]" fails the size check and is then rejected,
    // because '[' is not a host-name character.
    if (host.front() == '[' && host.back() == ']' && host.size() > 2 &&
        AllOf(host.substr(1, host.size() - 2), IsIpv6Char)) {
        authority = host;
    } else if (host.find(':') != std::string::npos && AllOf(host, IsIpv6Char)) {
        authority = "[" + host + "]";
    } else if (AllOf(host, IsHostNameChar)) {
        authority = host;
    } else {
        return std::string();
    }
    return (secure ? "ldaps://" : "ldap://") + authority + ":" + std::to_string(port);
}

// Example: "telephoneNumber" becomes "TelephoneNumber:" and "mobile" becomes "Mobile:"; only an
// ASCII lower-case first letter is raised.
std::string LdapSearch::NumberLabel(const std::string& attribute) {
    std::string label = attribute;
    if (!label.empty() && label[0] >= 'a' && label[0] <= 'z') {
        label[0] = static_cast<char>(label[0] - 'a' + 'A');
    }
    return label + ":";
}

// Texts within kCredentialLimit bytes pass whole. A longer text is cut at the limit, moved back to
// the start of the UTF-8 character the cut would split, so the result can be a few bytes shorter
// than the limit.
std::string LdapSearch::CutCredential(const std::string& text) {
    if (text.size() <= kCredentialLimit) {
        return text;
    }
    size_t end = kCredentialLimit;
    // Back off over continuation bytes so that no character is cut in half.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

// Only emptiness is checked here; the address and port are vetted later by BuildUri.
LdapSearch::Readiness LdapSearch::CheckSettings(const LdapConfig& settings) {
    if (settings.serverAddress.empty()) {
        return Readiness::NoServer;
    }
    if (settings.nameAttribute.empty() || settings.numberAttribute.empty()) {
        return Readiness::NoAttributes;
    }
    return Readiness::Ready;
}

void LdapSearch::Load(ContactLoad& load) {
    const LdapConfig& s = settings_;
    if (CheckSettings(s) != Readiness::Ready) {
        // Each return records its reason in outcome_; only a pass through both searches ends as
        // Completed.
        outcome_ = Outcome::NothingToSearch;
        return;
    }
    const bool secure = s.secureConnection != 0;
    std::string uri = BuildUri(s.serverAddress, s.serverPort, secure);
    LDAP* raw = nullptr;
    if (uri.empty() || ldap_initialize(&raw, uri.c_str()) != LDAP_SUCCESS || raw == nullptr) {
        outcome_ = Outcome::NoConnection;
        return;
    }
    Connection ld(raw);

    SetOption(ld.get(), LDAP_OPT_PROTOCOL_VERSION, s.version);
    // The limit applies per search, so the two object-class searches together can return up to
    // twice maxHits entries.
    SetOption(ld.get(), LDAP_OPT_SIZELIMIT, s.maxHits);
    // No wait of this thread may be endless: the store joins it when the profile closes.
    timeval network{networkTimeout_, 0};
    timeval operation{operationTimeout_, 0};
    SetOption(ld.get(), LDAP_OPT_NETWORK_TIMEOUT, network);
    SetOption(ld.get(), LDAP_OPT_TIMEOUT, operation);

    // In secure mode the run ends here, before the bind, when certificate checks cannot be
    // demanded; the credentials are then never sent.
    if (secure && !DemandTls(ld.get(), caFile_)) {
        outcome_ = Outcome::SecureModeRefused;
        return;
    }

    // The clipped password copy is wiped right after the bind, whatever the bind's result.
    std::string user = CutCredential(s.username);
    std::string password = CutCredential(s.password);
    // credentials points into the password copy, so that copy must live until the bind returns.
    berval credentials{static_cast<ber_len_t>(password.size()), password.data()};
    int bound = ldap_sasl_bind_s(ld.get(), user.c_str(), LDAP_SASL_SIMPLE, &credentials, nullptr,
                                 nullptr, nullptr);
    explicit_bzero(password.data(), password.size());
    if (bound != LDAP_SUCCESS) {
        outcome_ = Outcome::BindFailed;
        return;
    }
    // After a successful ldaps bind, an unreadable TLS version means no TLS session was set up,
    // and nothing is searched.
    if (secure) {
        char* tlsVersion = nullptr;
        int read = ldap_get_option(ld.get(), LDAP_OPT_X_TLS_VERSION, &tlsVersion);
        bool haveTls = read == LDAP_OPT_SUCCESS && tlsVersion != nullptr;
        ldap_memfree(tlsVersion);
        if (!haveTls) {
            outcome_ = Outcome::NoTlsSession;
            return;
        }
    }

    // The list holds pointers into the settings' strings, so those strings must stay unchanged
    // until the searches end; the trailing null ends the list for the library.
    std::vector<char*> attributes;
    for (const auto* list : {&s.nameAttribute, &s.numberAttribute}) {
        for (const std::string& name : *list) {
            attributes.push_back(const_cast<char*>(name.c_str()));
        }
    }
    attributes.push_back(nullptr);

    for (const char* objectClass : kObjectClasses) {
        if (load.StopRequested()) {
            outcome_ = Outcome::Stopped;
            return;
        }
        std::string filter =
            std::string("(&(objectCategory=person)(objectClass=") + objectClass + "))";
        LDAPMessage* rawResult = nullptr;
        timeval limit{operationTimeout_, 0};
        int found = ldap_search_ext_s(ld.get(), s.base.c_str(), LDAP_SCOPE_SUBTREE, filter.c_str(),
                                      attributes.data(), 0, nullptr, nullptr, &limit, s.maxHits,
                                      &rawResult);
        Result result(rawResult);
        // A server that stops at the size limit still sends the entries before it.
        if (!((found == LDAP_SUCCESS && result) || found == LDAP_SIZELIMIT_EXCEEDED)) {
            // Any other failure skips only this object class; the next one is still searched.
            continue;
        }
        for (LDAPMessage* entry = ldap_first_entry(ld.get(), result.get()); entry != nullptr;
             entry = ldap_next_entry(ld.get(), entry)) {
            if (load.StopRequested()) {
                outcome_ = Outcome::Stopped;
                return;
            }
            ContactFieldMap map;
            bool hasNumber = false;
            BerElement* walk = nullptr;
            for (char* name = ldap_first_attribute(ld.get(), entry, &walk); name != nullptr;
                 name = ldap_next_attribute(ld.get(), entry, walk)) {
                // Only the first value of a multi-valued attribute is used.
                berval** values = ldap_get_values_len(ld.get(), entry, name);
                if (values != nullptr && values[0] != nullptr) {
                    std::string value(values[0]->bv_val, values[0]->bv_len);
                    int position = PositionIn(s.nameAttribute, name);
                    // An attribute listed both as a name and as a number fills both labels.
                    if (position >= 0 && position < 3) {
                        map[kNameLabels[position]] = {0, value};
                    }
                    if (PositionIn(s.numberAttribute, name) >= 0) {
                        // Several number attributes give several entries, ordered by their labels
                        // in the map.
                        map[NumberLabel(name)] = {1, value};
                        hasNumber = true;
                    }
                }
                ldap_value_free_len(values);
                ldap_memfree(name);
            }
            if (walk != nullptr) {
                ber_free(walk, 0);
            }
            if (hasNumber) {
                load.AddContact(map);
            }
        }
    }
    // Sorting runs once after both searches, so contacts of the two object classes end up
    // interleaved by first name; a stopped load is never sorted.
    load.SortByFirstName();
    outcome_ = Outcome::Completed;
}
