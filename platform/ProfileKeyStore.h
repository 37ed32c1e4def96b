#pragma once

#include <functional>
#include <string>

#include "platform/SecretCipher.h"

// Where the per-user key that seals the stored passwords is kept: in the desktop keyring through
// the Secret Service when one answers on the session bus, otherwise in an owner-only key file in
// the base folder. A key found in the file while the keyring answers is moved into the keyring.
// The key file is written whole to a temporary file, flushed and renamed into place, so a crash
// never leaves a key file that holds no key. A key file left empty or cut short by an older
// version's crash can never have sealed anything: it is reported in the log and replaced by a
// fresh key. Any other key file that holds no key is kept and refused, since passwords may have
// been sealed with what it held. One owner thread.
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
    // True when the last GetKey found a key file cut short and replaced it.
    bool ReplacedCutShortKeyFile() const { return replacedCutShort_; }
    std::string KeyFilePath() const { return baseFolder_ + kKeyFileName; }

    // Backend::Automatic's choice: a session bus is named in the environment and a Secret
    // Service answers on it.
    static bool KeyringAnswers();
    // The keyring answers but would ask the user before it hands out or keeps a key: it has no
    // default collection yet (it asks for a password for a new one) or that collection is locked
    // (it asks for the password that unlocks it). Asking this asks the user nothing.
    static bool KeyringWouldAsk();

    // The steps of writing a key file, in order; a test stops the process at each one to show
    // that no crash leaves a key file without a key.
    enum class WriteStep { TemporaryCreated, KeyWritten, KeyFlushed, Renamed };
    using WriteStepHook = std::function<void(WriteStep)>;
    void SetWriteStepHook(WriteStepHook hook) { writeStepHook_ = std::move(hook); }

private:
    // CutShort: the key file is empty or holds the start of a key only.
    enum class Lookup { Found, Missing, CutShort, NoService };
    Lookup LookupKeyring(SecretCipher::Key& key, std::string& error) const;
    bool StoreKeyring(const SecretCipher::Key& key, std::string& error) const;
    Lookup ReadKeyFile(SecretCipher::Key& key, std::string& error) const;
    // replace: a cut-short key file is there and is to be replaced; otherwise an existing file
    // is never overwritten.
    bool WriteKeyFile(const SecretCipher::Key& key, bool replace, std::string& error) const;
    void Step(WriteStep step) const;
    void RemoveTemporaryKeyFiles() const;

    std::string baseFolder_;
    Backend backend_;
    Source source_ = Source::None;
    bool replacedCutShort_ = false;
    WriteStepHook writeStepHook_;
};
