/*
 * Tests SecretCipher, which seals a secret under a key and a context string so only the same pair
 * opens it, and ProfileKeyStore, which gives each base folder a key kept either in the desktop
 * keyring or in an owner-only key file. Each case uses its own temporary folder, so key files
 * never meet. The keyring case must not touch the user's own session: the test re-runs this
 * program as a child under a private session bus with an unlocked gnome-keyring, and the parent
 * reads the child's output to pass, fail or skip.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Base64.h"
#include "platform/ProfileKeyStore.h"
#include "platform/SecretCipher.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Only the permission bits are returned, e.g. 0600 for a file its owner alone may read and write;
// a failed stat gives 0, so a missing file never matches 0600.
unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777u) : 0u;
}

// Every byte gets the same value, so KeyOf(1) and KeyOf(2) are sure to differ.
SecretCipher::Key KeyOf(uint8_t fill) {
    SecretCipher::Key key;
    key.fill(fill);
    return key;
}

TEST(SecretCipher, SealsAndOpensOnlyWithSameKeyAndContext) {
    SecretCipher cipher(KeyOf(1));
    std::string sealed;
    ASSERT_TRUE(cipher.Seal("lumo pass", "hudcfg/Password", sealed));
    EXPECT_TRUE(SecretCipher::IsSealed(sealed));
    // The plain text must not show anywhere in the sealed form.
    EXPECT_EQ(std::string::npos, sealed.find("lumo"));
    std::string again;
    ASSERT_TRUE(cipher.Seal("lumo pass", "hudcfg/Password", again));
    EXPECT_NE(sealed, again);  // fresh nonce each time

    std::string clear;
    EXPECT_TRUE(cipher.Open(sealed, "hudcfg/Password", clear));
    EXPECT_EQ("lumo pass", clear);
    // A different context fails even with the right key, and the failed Open leaves clear empty
    // rather than holding the earlier result.
    EXPECT_FALSE(cipher.Open(sealed, "ldapcfg/Password", clear));
    EXPECT_EQ("", clear);
    // The same sealed text under another key fails too.
    EXPECT_FALSE(SecretCipher(KeyOf(2)).Open(sealed, "hudcfg/Password", clear));

    struct Row {
        std::string text;
    };
    std::string flipped = sealed;
    const size_t middle = flipped.size() / 2;  // a byte of the cipher text, not of padding
    // Changing one character keeps the length and shape of the sealed text, so Open must notice
    // the change in content.
    flipped[middle] = flipped[middle] == 'A' ? 'B' : 'A';
    // The rows cover text without the sealed prefix, the prefix alone, the prefix followed by
    // characters that cannot decode, a short body, one changed character, and a sealed text cut
    // four characters short.
    for (const Row& row : {Row{"lumo"}, Row{"$hx1$"}, Row{"$hx1$!!!!"}, Row{"$hx1$QUJD"},
                           Row{flipped}, Row{sealed.substr(0, sealed.size() - 4)}}) {
        SCOPED_TRACE(row.text);
        EXPECT_FALSE(cipher.Open(row.text, "hudcfg/Password", clear));
    }
    std::string empty;
    // An empty secret still seals and opens back to empty, so an empty result is not by itself a
    // sign that Open failed.
    ASSERT_TRUE(cipher.Seal("", "ctx", empty));
    EXPECT_TRUE(cipher.Open(empty, "ctx", clear));
    EXPECT_EQ("", clear);
}

TEST(ProfileKeyStore, KeyFileIsOwnerOnlyAndGivesTheSameKeyAgain) {
    TempDir dir;
    // FileOnly keeps the keyring out, so the key must come from a file in the temporary base
    // folder.
    ProfileKeyStore store(dir.Base(), ProfileKeyStore::Backend::FileOnly);
    SecretCipher::Key first{};
    std::string error;
    ASSERT_TRUE(store.GetKey(first, error)) << error;
    EXPECT_EQ(ProfileKeyStore::Source::KeyFile, store.LastSource());
    EXPECT_EQ(0600u, Mode(store.KeyFilePath()));
    SecretCipher::Key second{};
    // A second store on the same folder must read the key already written rather than make a new
    // one.
    ASSERT_TRUE(
        ProfileKeyStore(dir.Base(), ProfileKeyStore::Backend::FileOnly).GetKey(second, error));
    EXPECT_EQ(first, second);

    // Rights opened by someone are taken back.
    ::chmod(store.KeyFilePath().c_str(), 0644);
    // GetKey both returns the same key and narrows the mode back to 0600, as the next check shows.
    ASSERT_TRUE(store.GetKey(second, error));
    EXPECT_EQ(first, second);
    EXPECT_EQ(0600u, Mode(store.KeyFilePath()));
}

TEST(ProfileKeyStore, DamagedOrLinkedKeyFileIsNeverReplaced) {
    TempDir dir;
    ProfileKeyStore store(dir.Base(), ProfileKeyStore::Backend::FileOnly);
    { std::ofstream(store.KeyFilePath()) << "not a key\n"; }
    SecretCipher::Key key{};
    std::string error;
    // A file that does not hold a key is refused, and its first nine bytes still read as written:
    // GetKey did not rewrite it.
    EXPECT_FALSE(store.GetKey(key, error));
    EXPECT_FALSE(error.empty());
    std::ifstream in(store.KeyFilePath());
    EXPECT_EQ("not a key", std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 9));

    TempDir other;
    // The key file name in the other folder is a symlink to a path that does not exist; GetKey
    // must refuse rather than follow it, and the target stays absent.
    fs::create_symlink(dir.path + "/elsewhere", other.Base() + ProfileKeyStore::kKeyFileName);
    ProfileKeyStore linked(other.Base(), ProfileKeyStore::Backend::FileOnly);
    EXPECT_FALSE(linked.GetKey(key, error));
    EXPECT_FALSE(fs::exists(dir.path + "/elsewhere"));
}

TEST(ProfileKeyStore, AutomaticWithoutSessionBusUsesKeyFile) {
    TempDir dir;
    // Clearing the session bus address leaves no bus to find; the old value is put back at the end
    // so later tests see the same environment.
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The value is copied because the pointer from getenv may not stay valid after unsetenv.
    std::string keep = saved != nullptr ? saved : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ProfileKeyStore store(dir.Base());
    SecretCipher::Key key{};
    std::string error;
    // With no bus address the keyring neither answers nor would ask, so the automatic store falls
    // back to the key file.
    EXPECT_FALSE(ProfileKeyStore::KeyringAnswers());
    EXPECT_FALSE(ProfileKeyStore::KeyringWouldAsk());
    ASSERT_TRUE(store.GetKey(key, error)) << error;
    EXPECT_EQ(ProfileKeyStore::Source::KeyFile, store.LastSource());
    // KeyringOnly has no file to fall back on, so it fails.
    EXPECT_FALSE(
        ProfileKeyStore(dir.Base(), ProfileKeyStore::Backend::KeyringOnly).GetKey(key, error));
    if (saved != nullptr) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
    }
}

// The keyring case runs in a child of this program inside its own session bus, with a
// gnome-keyring unlocked for the test and a temporary HOME, so the user's own keyring is never
// touched. The keyring daemon ends with the session bus.
bool IsKeyringChild() {
    // True only when the variable is exactly "1", which the parent's script sets for the child.
    const char* child = std::getenv("HALYX_KEYRING_CHILD");
    return child != nullptr && std::string(child) == "1";
}

// Looks only in these three folders, not along PATH; a program found nowhere here counts as absent
// and the test skips.
bool HaveProgram(const char* name) {
    for (const char* folder : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
        if (::access((std::string(folder) + name).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

TEST(ProfileKeyStoreKeyring, KeyLivesInTheKeyringWhenSecretServiceAnswers) {
    // Parent side: set up a private home and run the child; the child side begins after this
    // block.
    if (!IsKeyringChild()) {
        for (const char* program : {"dbus-run-session", "gnome-keyring-daemon"}) {
            if (!HaveProgram(program)) {
                GTEST_SKIP() << "keyring test skipped: " << program << " is not installed";
            }
        }
        TempDir home;
        const std::string runtime = home.path + "/run";
        // The runtime folder must be owner-only, as the XDG base directory rules require for
        // XDG_RUNTIME_DIR.
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        const std::string output = home.path + "/child.txt";
        char self[4096];
        // readlink writes no terminator, so one byte is kept back for the one added next; the
        // child re-runs this same executable by that path.
        ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(length, 0);
        self[length] = '\0';
        // The script starts an unlocked keyring daemon with the password fed on standard input,
        // prints a SKIP line and exits 0 if it does not start, and otherwise re-runs this program,
        // passed in as $0, filtered to this suite with the child flag set.
        const std::string script =
            "echo -n halyx-test | gnome-keyring-daemon --unlock --components=secrets "
            "--daemonize >/dev/null 2>&1 || { echo 'SKIP: gnome-keyring-daemon did not start'; "
            "exit 0; }; HALYX_KEYRING_CHILD=1 \"$0\" "
            "--gtest_filter=ProfileKeyStoreKeyring.* 2>&1";
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Both standard output and standard error of the child go to one file, so the parent
            // can read the test summary and any SKIP line there.
            int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::setenv("HOME", home.path.c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            ::setenv("XDG_DATA_HOME", (home.path + "/data").c_str(), 1);
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
            // The child runs this one test whatever shard of the suite the parent runs: with the
            // parent's shard it may find the test in another shard and run none.
            ::unsetenv("GTEST_SHARD_INDEX");
            ::unsetenv("GTEST_TOTAL_SHARDS");
            ::unsetenv("GTEST_SHARD_STATUS_FILE");
            // GLib keeps its bus and type singletons to the end of the process.
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            ::execlp("dbus-run-session", "dbus-run-session", "--", "sh", "-c", script.c_str(), self,
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        // The output is read only after the child has ended, when the file is complete.
        ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
        std::ifstream in(output);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A SKIP line from the script or the child makes the parent skip, with the reason taken up
        // to the end of that line; 6 is the length of "SKIP: ".
        size_t skip = text.find("SKIP: ");
        if (skip != std::string::npos) {
            GTEST_SKIP() << "keyring test skipped: "
                         << text.substr(skip + 6, text.find('\n', skip) - skip - 6);
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status)) << text;
        // This summary line shows the filter found and passed exactly one test in the child.
        EXPECT_NE(std::string::npos, text.find("[  PASSED  ] 1 test")) << text;
        return;
    }

    // Child side from here, running inside the private session bus.
    if (!ProfileKeyStore::KeyringAnswers()) {
        // The skip is printed in the form the parent searches for, since the parent sees only the
        // text.
        std::printf("SKIP: no Secret Service answered on the test's session bus\n");
        return;
    }
    // An unlocked keyring hands its keys out without a question.
    EXPECT_FALSE(ProfileKeyStore::KeyringWouldAsk());
    TempDir dir;
    SecretCipher::Key key{};
    std::string error;
    // The automatic store finds the keyring answering, keeps the key there and writes no key file.
    ProfileKeyStore store(dir.Base());
    ASSERT_TRUE(store.GetKey(key, error)) << error;
    EXPECT_EQ(ProfileKeyStore::Source::Keyring, store.LastSource());
    EXPECT_FALSE(fs::exists(store.KeyFilePath()));
    SecretCipher::Key again{};
    // KeyringOnly reads back the same key, so it is stored under this base folder.
    ASSERT_TRUE(
        ProfileKeyStore(dir.Base(), ProfileKeyStore::Backend::KeyringOnly).GetKey(again, error));
    EXPECT_EQ(key, again);

    // A key kept in a file before the keyring answered moves into the keyring.
    TempDir older;
    SecretCipher::Key fileKey{};
    // A key first written to a file in a second folder stands for one kept before the keyring
    // answered.
    ASSERT_TRUE(
        ProfileKeyStore(older.Base(), ProfileKeyStore::Backend::FileOnly).GetKey(fileKey, error));
    SecretCipher::Key moved{};
    ProfileKeyStore automatic(older.Base());
    ASSERT_TRUE(automatic.GetKey(moved, error)) << error;
    EXPECT_EQ(fileKey, moved);
    EXPECT_EQ(ProfileKeyStore::Source::Keyring, automatic.LastSource());
    EXPECT_FALSE(fs::exists(automatic.KeyFilePath()));
    EXPECT_NE(key, moved);  // one key per base folder

    if (HaveProgram("secret-tool")) {
        // Reads the stored secret straight from the keyring by its application and folder
        // attributes, and expects the Base64 text of the moved key.
        std::string command =
            "secret-tool lookup application halyx-console folder '" + older.Base() + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(nullptr, pipe);
        char buffer[256] = {};
        size_t got = std::fread(buffer, 1, sizeof buffer - 1, pipe);
        ::pclose(pipe);
        EXPECT_EQ(Base64::Encode(moved.data(), moved.size()), std::string(buffer, got));
    }
}

}  // namespace
