/*
 * Keeps the 32-byte profile key either as a Secret Service item, found by its "application" and
 * "folder" attributes, or as one base64 line in an owner-only key file. GetKey is the entry point
 * and picks between the two by the backend. It first clears stray temporary files, then tries the
 * keyring and moves a file key into it when the keyring has none. Otherwise it reads or creates
 * the key file. Key files are written through a temporary file, fsync, rename and a folder fsync,
 * and Step reports each of these stages to the test hook. Buffers that held key text are wiped
 * with OPENSSL_cleanse once used.
 */
#include "platform/ProfileKeyStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <libsecret/secret.h>
#include <openssl/crypto.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Base64.h"
#include "base/WriteLog.h"

namespace {

// Built once on first call as a function-local static, so lookup and store always pass the same
// schema; the two string attributes keep one base folder's key apart from another's.
const SecretSchema* KeySchema() {
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = "com.quorvel.Halyx.ProfileKey";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"folder", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

// Value of the "application" attribute; with the base folder it identifies the one keyring item.
constexpr const char* kApplication = "halyx-console";

bool KeyFromText(const std::string& text, SecretCipher::Key& key) {
    std::string bytes;
    // The decoded length must be exactly the key size, 32 bytes; the decoded bytes are wiped on
    // failure too, since they may be most of a key.
    if (!Base64::Decode(text, bytes) || bytes.size() != key.size()) {
        OPENSSL_cleanse(bytes.data(), bytes.size());
        return false;
    }
    std::memcpy(key.data(), bytes.data(), key.size());
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return true;
}

std::string ErrorText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// "user name (uid N)", or "uid N" for a user the system does not know.
std::string UserName(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    // Built before the lookup so both returns share it; an entry larger than the 1024-byte buffer
    // makes getpwuid_r fail and the bare uid form is returned.
    const std::string number = "uid " + std::to_string(uid);
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_name != nullptr) {
        return "user " + std::string(found->pw_name) + " (" + number + ")";
    }
    return "user " + number;
}

// The start of a key's text and nothing else: what a write cut short by a crash leaves.
bool IsCutShortKeyText(const std::string& text) {
    // Base64 length of a whole key: ((32 + 2) / 3) * 4 = 11 * 4 = 44 characters.
    const size_t fullLength = ((SecretCipher::kKeySize + 2) / 3) * 4;
    if (text.size() >= fullLength) {
        return false;
    }
    // Empty text passes this loop, so an empty file counts as cut short; '=' is not accepted, so
    // text carrying padding is not a prefix.
    for (char c : text) {
        const bool base64 = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!base64) {
            return false;
        }
    }
    return true;
}

// Temporary key files are the key file's name, a dot and six characters (mkstemp's pattern).
constexpr size_t kTemporarySuffixLength = 7;

bool IsTemporaryKeyFileName(const char* name) {
    const size_t prefixLength = std::strlen(ProfileKeyStore::kKeyFileName);
    // name[prefixLength] is read only once strncmp has matched the whole prefix, so it is within
    // the string; "profile.key." plus six characters is 18 long.
    return std::strncmp(name, ProfileKeyStore::kKeyFileName, prefixLength) == 0 &&
           name[prefixLength] == '.' && std::strlen(name) == prefixLength + kTemporarySuffixLength;
}

// Moves from onto to only when to does not exist yet.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE fails with EEXIST when to exists; EINVAL or ENOSYS mean the flag itself is
    // unsupported, which alone triggers the fallback.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the flag: a hard link fails just as well on an existing name.
    if (::link(from.c_str(), to.c_str()) != 0) {
        // from is left in place; the caller removes its temporary file.
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

// Makes a rename in the folder survive a power loss.
void SyncFolder(const std::string& folder) {
    // Best effort: failure to open or sync is ignored, as the rename has already succeeded.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

ProfileKeyStore::ProfileKeyStore(std::string baseFolder, Backend backend)
    : baseFolder_(std::move(baseFolder)), backend_(backend) {}

bool ProfileKeyStore::KeyringAnswers() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Without a bus address no connection to the Secret Service is tried.
    if (bus == nullptr || *bus == '\0') {
        return false;
    }
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    bool answers = false;
    if (service != nullptr) {
        // Asking for the collections makes the service speak; a bus without one fails here.
        answers = secret_service_load_collections_sync(service, nullptr, &error) != FALSE;
        g_object_unref(service);
    }
    if (error != nullptr) {
        g_error_free(error);
    }
    return answers;
}

bool ProfileKeyStore::KeyringWouldAsk() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || *bus == '\0') {
        return false;
    }
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    bool asks = false;
    if (service != nullptr) {
        SecretCollection* collection = secret_collection_for_alias_sync(
            service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
        // When the alias lookup failed the answer is unknown and false is returned, so only a
        // clear absence or a locked collection counts as asking.
        if (error == nullptr) {
            asks = collection == nullptr || secret_collection_get_locked(collection) != FALSE;
        }
        if (collection != nullptr) {
            g_object_unref(collection);
        }
        g_object_unref(service);
    }
    if (error != nullptr) {
        g_error_free(error);
    }
    return asks;
}

// No bus or any library error gives NoService; no item gives Missing, and so does an item whose
// text does not decode, so GetKey stores a key over it instead of refusing.
ProfileKeyStore::Lookup ProfileKeyStore::LookupKeyring(SecretCipher::Key& key,
                                                       std::string& error) const {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || *bus == '\0') {
        error = "no session bus";
        return Lookup::NoService;
    }
    GError* gerror = nullptr;
    gchar* text = secret_password_lookup_sync(KeySchema(), nullptr, &gerror, "application",
                                              kApplication, "folder", baseFolder_.c_str(), nullptr);
    if (gerror != nullptr) {
        error = gerror->message != nullptr ? gerror->message : "keyring lookup failed";
        g_error_free(gerror);
        // text is freed on the error path as well as on success.
        secret_password_free(text);
        return Lookup::NoService;
    }
    if (text == nullptr) {
        return Lookup::Missing;
    }
    bool ok = KeyFromText(text, key);
    secret_password_free(text);
    if (!ok) {
        error = "the keyring holds no usable key";
        return Lookup::Missing;
    }
    return Lookup::Found;
}

bool ProfileKeyStore::StoreKeyring(const SecretCipher::Key& key, std::string& error) const {
    std::string text = Base64::Encode(key.data(), key.size());
    GError* gerror = nullptr;
    // The label names the base folder so a user looking in the keyring can tell profiles apart.
    std::string label = "Halyx Console profile key (" + baseFolder_ + ")";
    gboolean stored = secret_password_store_sync(
        KeySchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(), nullptr, &gerror,
        "application", kApplication, "folder", baseFolder_.c_str(), nullptr);
    // Wiped right after the call, before any error handling, so every return leaves no key text
    // behind.
    OPENSSL_cleanse(text.data(), text.size());
    if (gerror != nullptr) {
        error = gerror->message != nullptr ? gerror->message : "keyring store failed";
        g_error_free(gerror);
        return false;
    }
    // Success needs both no GError and a true result.
    return stored != FALSE;
}

// Missing only for a file that does not exist; CutShort for an empty or partial key text;
// NoService for anything else that prevents use, which GetKey refuses rather than replaces.
ProfileKeyStore::Lookup ProfileKeyStore::ReadKeyFile(SecretCipher::Key& key,
                                                     std::string& error) const {
    const std::string path = KeyFilePath();
    // O_NOFOLLOW makes a symbolic link at the path fail to open, which ends as NoService.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT) {
            return Lookup::Missing;
        }
        error = ErrorText("cannot open the key file");
        return Lookup::NoService;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "the key file " + path + " is not a regular file";
        return Lookup::NoService;
    }
    if (st.st_uid != ::geteuid()) {
        ::close(fd);
        // Another user's key is never used: whoever owns it could have chosen it.
        error = "the key file " + path + " belongs to " + UserName(st.st_uid) + ", not to " +
                UserName(::geteuid());
        return Lookup::NoService;
    }
    // fchmod's result is ignored; the key is read either way.
    if ((st.st_mode & 077) != 0) {
        // Somebody opened it up; take it back before reading.
        ::fchmod(fd, 0600);
        WriteLog("Key file had group or other rights; reset to owner-only\n");
    }
    // One read of at most 128 bytes: a whole key file is 44 characters and a newline.
    char buffer[128];
    ssize_t length = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    std::string text(buffer, length > 0 ? static_cast<size_t>(length) : 0);
    OPENSSL_cleanse(buffer, sizeof buffer);
    // Strips the newline WriteKeyFile adds, and a carriage return if the file was edited
    // elsewhere.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    const bool ok = KeyFromText(text, key);
    // Decided before the text is wiped, since the check needs its characters.
    const bool cutShort = !ok && IsCutShortKeyText(text);
    OPENSSL_cleanse(text.data(), text.size());
    // Only a pure base64 prefix shorter than 44 characters reaches here; other undecodable content
    // falls to NoService below.
    if (cutShort) {
        error = "the key file holds no key: its write was cut short";
        return Lookup::CutShort;
    }
    if (!ok) {
        error = "the key file holds no usable key";
        return Lookup::NoService;
    }
    return Lookup::Found;
}

void ProfileKeyStore::Step(WriteStep step) const {
    // With no hook installed the steps cost nothing.
    if (writeStepHook_) {
        writeStepHook_(step);
    }
}

// Runs at the start of GetKey, before anything is written; removal failures are ignored.
void ProfileKeyStore::RemoveTemporaryKeyFiles() const {
    DIR* folder = ::opendir(baseFolder_.c_str());
    if (folder == nullptr) {
        return;
    }
    // A temporary file is left only by a write that never reached its rename.
    while (const dirent* entry = ::readdir(folder)) {
        if (IsTemporaryKeyFileName(entry->d_name)) {
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

bool ProfileKeyStore::WriteKeyFile(const SecretCipher::Key& key, bool replace,
                                   std::string& error) const {
    const std::string path = KeyFilePath();
    std::string temporary = path + ".XXXXXX";
    // mkostemp fills in the six X characters in temporary itself, so the unlink and rename below
    // use the created name.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = ErrorText("cannot create the key file");
        return false;
    }
    Step(WriteStep::TemporaryCreated);
    ::fchmod(fd, 0600);
    std::string text = Base64::Encode(key.data(), key.size()) + "\n";
    // A short write counts as failure; a whole key file is written in one call.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    OPENSSL_cleanse(text.data(), text.size());
    Step(WriteStep::KeyWritten);
    ok = ok && ::fsync(fd) == 0;
    // close runs even after a failure, and its own failure also fails the write.
    ok = (::close(fd) == 0) && ok;
    Step(WriteStep::KeyFlushed);
    if (ok) {
        // Plain rename overwrites only when a cut-short file is being replaced; otherwise a key
        // file that appeared meanwhile is never overwritten.
        ok = replace ? ::rename(temporary.c_str(), path.c_str()) == 0
                     : RenameNoReplace(temporary, path);
    }
    if (!ok) {
        error = ErrorText("cannot write the key file");
        ::unlink(temporary.c_str());
        return false;
    }
    Step(WriteStep::Renamed);
    SyncFolder(baseFolder_);
    return true;
}

// Resets source_ and replacedCutShort_ first, so after a failure LastSource is None and the
// cut-short flag is false.
bool ProfileKeyStore::GetKey(SecretCipher::Key& key, std::string& error) {
    source_ = Source::None;
    replacedCutShort_ = false;
    RemoveTemporaryKeyFiles();
    std::string keyringError;
    // FileOnly skips the keyring entirely and goes straight to the file path.
    if (backend_ != Backend::FileOnly) {
        Lookup found = LookupKeyring(key, keyringError);
        if (found == Lookup::Found) {
            source_ = Source::Keyring;
            return true;
        }
        if (found == Lookup::Missing) {
            // A key kept in the file so far moves into the keyring; otherwise a new one is made.
            std::string fileError;
            const Lookup inFile = ReadKeyFile(key, fileError);
            const bool fromFile = inFile == Lookup::Found;
            // A file that is missing, cut short or refused gets a fresh random key for the
            // keyring; a refused file is left where it is.
            if (!fromFile && !SecretCipher::RandomKey(key)) {
                error = "no random key";
                return false;
            }
            // The file is removed only after the keyring holds the key, so a failed store never
            // loses a key kept in the file.
            if (StoreKeyring(key, keyringError)) {
                if (fromFile || inFile == Lookup::CutShort) {
                    ::unlink(KeyFilePath().c_str());
                }
                if (inFile == Lookup::CutShort) {
                    WriteLog("Key file %s removed: %s\n", KeyFilePath().c_str(), fileError.c_str());
                    replacedCutShort_ = true;
                }
                source_ = Source::Keyring;
                return true;
            }
            // The keyring refused the store but the file key still works, so it stays in use from
            // the file.
            if (fromFile) {
                source_ = Source::KeyFile;
                return true;
            }
        }
        // Reached when the keyring failed, or when it had no key, refused the store and the file
        // gave no key.
        if (backend_ == Backend::KeyringOnly) {
            error = "keyring: " + keyringError;
            return false;
        }
    }
    std::string fileError;
    Lookup found = ReadKeyFile(key, fileError);
    if (found == Lookup::Found) {
        source_ = Source::KeyFile;
        return true;
    }
    if (found == Lookup::NoService) {
        // A key file that held a whole key once is kept: a new key would silently orphan the
        // passwords sealed with it.
        error = fileError;
        return false;
    }
    // A missing file is created without replacing anything; only a cut-short one is overwritten.
    const bool cutShort = found == Lookup::CutShort;
    if (cutShort) {
        WriteLog("Key file %s replaced by a new key: %s\n", KeyFilePath().c_str(),
                 fileError.c_str());
    }
    if (!SecretCipher::RandomKey(key)) {
        error = "no random key";
        return false;
    }
    if (!WriteKeyFile(key, cutShort, fileError)) {
        error = fileError;
        return false;
    }
    // Set only after the new key file is in place.
    replacedCutShort_ = cutShort;
    source_ = Source::KeyFile;
    return true;
}
