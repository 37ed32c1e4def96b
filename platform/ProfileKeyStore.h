#pragma once

#include <string>

#include "platform/SecretCipher.h"

// Where the per-user key that seals the stored passwords is kept: in the desktop keyring through
// the Secret Service when one answers on the session bus, otherwise in an owner-only key file in
// the base folder. A key found in the file while the keyring answers is moved into the keyring.
// One owner thread.
class ProfileKeyStore {
public:
    enum class Backend { Automatic, KeyringOnly, FileOnly };
    enum class Source { None, Keyring, KeyFile };

    // baseFolder ends with a path separator; the key file is baseFolder + kKeyFileName.
    explicit ProfileKeyStore(std::string baseFolder, Backend backend = Backend::Automatic);

    static constexpr const char* kKeyFileName = "profile.key";

    // The key, made and stored on first use. false (with a reason) when no key can be had.
    bool GetKey(SecretCipher::Key& key, std::string& error);

    Source LastSource() const { return source_; }
    std::string KeyFilePath() const { return baseFolder_ + kKeyFileName; }

    // Backend::Automatic's choice: a session bus is named in the environment and a Secret
    // Service answers on it.
    static bool KeyringAnswers();

private:
    enum class Lookup { Found, Missing, NoService };
    Lookup LookupKeyring(SecretCipher::Key& key, std::string& error) const;
    bool StoreKeyring(const SecretCipher::Key& key, std::string& error) const;
    Lookup ReadKeyFile(SecretCipher::Key& key, std::string& error) const;
    bool WriteKeyFile(const SecretCipher::Key& key, std::string& error) const;

    std::string baseFolder_;
    Backend backend_;
    Source source_ = Source::None;
};
