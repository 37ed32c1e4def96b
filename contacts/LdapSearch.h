#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "contacts/ContactSourceLoader.h"
#include "contacts/LdapConfig.h"

class ContactLoad;

// The directory search: every person entry of object class user or contact below the configured
// base becomes a contact of the directory source, named from the configured name attributes and
// numbered from the configured number attributes, sorted by first name. Made on the GUI thread
// with its own copy of the directory settings; Load runs on the search's own thread. Nothing is
// logged (the settings hold the bind password).
//
// With the secure flag the connection is LDAP over TLS from its first byte, TLS 1.2 at least,
// and the server's certificate must verify against the trusted authorities and name the host
// the settings give.
class LdapSearch : public ContactSourceLoader {
public:
    enum class Outcome {
        NotRun,
        NothingToSearch,    // no server address or no attributes: nothing was contacted
        NoConnection,       // the address could not be used or the library refused it
        SecureModeRefused,  // the TLS settings could not be applied
        BindFailed,         // no connection, a failed handshake or refused credentials
        NoTlsSession,       // bound, but not over TLS
        Stopped,            // the store asked the search to end
        Completed,
    };

    static constexpr int kNetworkTimeoutSeconds = 10;
    static constexpr int kOperationTimeoutSeconds = 30;
    // The user name and the password each go out cut to this many bytes.
    static constexpr size_t kCredentialLimit = 127;

    // Whether the settings allow a search at all, and what is missing when they do not.
    enum class Readiness { Ready, NoServer, NoAttributes };
    static Readiness CheckSettings(const LdapConfig& settings);

    explicit LdapSearch(const LdapConfig& settings);

    // Where the trusted authorities of a secure connection come from: a PEM file; empty for
    // the system's own (the default).
    void SetCaFile(const std::string& path) { caFile_ = path; }
    // Bounds for connecting and for each request, in seconds.
    void SetTimeouts(int networkSeconds, int operationSeconds);

    void Load(ContactLoad& load) override;

    // How the last Load ended (readable once the loader's thread has ended).
    Outcome GetOutcome() const { return outcome_.load(); }

    // "ldap://host:port" or "ldaps://host:port"; empty for an address or port that cannot be
    // used (so one setting never names a list of servers or a path).
    static std::string BuildUri(const std::string& host, int port, bool secure);
    // The label of a number attribute: its name with the first character upper-cased, and ":".
    static std::string NumberLabel(const std::string& attribute);
    // At most kCredentialLimit bytes of text, never ending inside a UTF-8 sequence.
    static std::string CutCredential(const std::string& text);

private:
    LdapConfig settings_;
    std::string caFile_;
    int networkTimeout_ = kNetworkTimeoutSeconds;
    int operationTimeout_ = kOperationTimeoutSeconds;
    std::atomic<Outcome> outcome_{Outcome::NotRun};
};
