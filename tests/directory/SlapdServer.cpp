/*
 * Runs a private slapd for the directory tests. The constructor makes a temporary folder. Start
 * writes slapd.conf there, loads the fixture with slapadd, picks two free loopback ports, spawns
 * slapd in the foreground and polls until all three listeners accept, trying new ports when
 * another process took one first. Stop ends the child, and the destructor also removes the folder.
 * Children get /dev/null as input and append their output to a log whose text goes into error
 * messages.
 */
#include "SlapdServer.h"

#include "tests/support/RefusingPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace {

// How many port pairs Start tries before giving up on the port race.
constexpr int kStartAttempts = 5;
constexpr uint32_t kSecondLoopback = 0x7F000002;  // 127.0.0.2

// A missing or unreadable file gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True only if the stream is still good after the write.
bool WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// One plain TCP connect, closed at once; a failure to make the socket also counts as not
// accepting.
bool Accepts(int port, uint32_t host = INADDR_LOOPBACK) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(host);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// The char pointers point into argv's strings, so argv must outlive the call. File actions run in
// order: fd 1 is opened on the log (created 0600, appended) before stderr is duplicated onto it.
// posix_spawnp searches PATH. Returns -1 if the spawn failed.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& logFile) {
    std::vector<char*> args;
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

}  // namespace

SlapdServer::SlapdServer() : caFile_(HALYX_TEST_CERTS "/ca.pem") {
    char pattern[] = "/tmp/halyx-slapd-XXXXXX";
    // mkdtemp fills in the X's; on failure folder_ stays empty and Start refuses to run.
    char* made = mkdtemp(pattern);
    folder_ = made != nullptr ? made : "";
}

SlapdServer::~SlapdServer() {
    // The child is stopped first so nothing still writes into the folder being removed; the
    // error_code overload keeps the destructor from throwing.
    Stop();
    if (!folder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

// Blocks until the child ends; -1 also when waiting fails or the child died by a signal.
int SlapdServer::Run(const std::vector<std::string>& argv, const std::string& logFile) {
    pid_t pid = Spawn(argv, logFile);
    if (pid < 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The pid file and the mdb directory live in the temporary folder. slapadd loads people.ldif into
// that database before any slapd starts, so the server opens with the fixture in place.
bool SlapdServer::WriteConfiguration(std::string& error) {
    const std::string f = folder_ + "/";
    std::filesystem::create_directory(f + "db");
    std::string config =
        "include /etc/ldap/schema/core.schema\n"
        "include /etc/ldap/schema/cosine.schema\n"
        "include /etc/ldap/schema/inetorgperson.schema\n"
        "include " HALYX_TEST_DATA
        "/directory-test.schema\n"
        "pidfile " +
        f +
        "slapd.pid\n"
        "modulepath /usr/lib/ldap\n"
        "moduleload back_mdb\n"
        "TLSCACertificateFile " +
        caFile_ +
        "\n"
        "TLSCertificateFile " HALYX_TEST_CERTS
        "/server.pem\n"
        "TLSCertificateKeyFile " HALYX_TEST_CERTS
        "/server.key\n"
        "database mdb\n"
        "suffix \"dc=example,dc=test\"\n"
        "directory " +
        f +
        "db\n"
        "maxsize 10485760\n"
        "access to attrs=userPassword by anonymous auth by * none\n"
        "access to * by * read\n";
    if (!WriteAll(f + "slapd.conf", config)) {
        error = "cannot write the configuration";
        return false;
    }
    const std::string log = f + "slapadd.log";
    if (Run({"slapadd", "-q", "-f", f + "slapd.conf", "-l", HALYX_TEST_DATA "/people.ldif"}, log) !=
        0) {
        error = "slapadd failed: " + ReadAll(log);
        return false;
    }
    return true;
}

// Polls every 20 ms for up to 20 s. A child reaped here has ended, so pid_ is cleared and a later
// Stop does nothing. Ready means the plain port and the TLS port on both loopback addresses all
// accept.
bool SlapdServer::WaitUntilListening(std::string& error) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error = "slapd ended at start: " + ReadAll(folder_ + "/slapd.log");
            return false;
        }
        if (Accepts(plainPort_) && Accepts(tlsPort_) && Accepts(tlsPort_, kSecondLoopback)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = "slapd did not listen in time: " + ReadAll(folder_ + "/slapd.log");
    return false;
}

bool SlapdServer::Start(std::string& error) {
    if (folder_.empty()) {
        error = "no temporary folder";
        return false;
    }
    if (!WriteConfiguration(error)) {
        return false;
    }
    // slapd binds its ports itself, so the free ports found here are released just before it
    // starts; another process may take one in between. slapd then ends at start, reporting the
    // port in use, and a new pair is tried (a few times); any other failure ends the start.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        {
            // Both RefusingPorts are freed at the end of this block; a port of 0 means none could
            // be found.
            const RefusingPort plain;
            const RefusingPort tls;
            plainPort_ = plain.Port();
            tlsPort_ = tls.Port();
        }
        if (plainPort_ == 0 || tlsPort_ == 0) {
            error = "no free loopback port";
            return false;
        }
        std::string urls = "ldap://127.0.0.1:" + std::to_string(plainPort_) +
                           "/ ldaps://127.0.0.1:" + std::to_string(tlsPort_) +
                           "/ ldaps://127.0.0.2:" + std::to_string(tlsPort_) + "/";
        // -d keeps slapd in the foreground, so it stays this process's child.
        pid_ = Spawn({"slapd", "-f", folder_ + "/slapd.conf", "-h", urls, "-d", "0"},
                     folder_ + "/slapd.log");
        if (pid_ < 0) {
            error = "slapd did not start";
            return false;
        }
        if (WaitUntilListening(error)) {
            return true;
        }
        // Stop reaps the failed child before its log is read for the port-in-use text.
        Stop();
        if (ReadAll(folder_ + "/slapd.log").find("Address already in use") == std::string::npos) {
            return false;
        }
        // The log of the attempt that lost its port is not the next attempt's.
        std::filesystem::remove(folder_ + "/slapd.log");
    }
    // Every attempt lost its port; error keeps the last attempt's message.
    return false;
}

// SIGTERM first, then a poll every 10 ms. After 10 s it sends SIGKILL and waits without a limit.
// The loop also ends if waitpid fails. pid_ is cleared either way, so a second call does nothing.
void SlapdServer::Stop() {
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
}
