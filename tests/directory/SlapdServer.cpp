#include "SlapdServer.h"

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

constexpr uint32_t kSecondLoopback = 0x7F000002;  // 127.0.0.2

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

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

SlapdServer::SlapdServer() {
    char pattern[] = "/tmp/halyx-slapd-XXXXXX";
    char* made = mkdtemp(pattern);
    folder_ = made != nullptr ? made : "";
    caFile_ = folder_ + "/ca.pem";
}

SlapdServer::~SlapdServer() {
    Stop();
    if (!folder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

int SlapdServer::UnusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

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

bool SlapdServer::MakeCertificates(std::string& error) {
    const std::string log = folder_ + "/openssl.log";
    const std::string f = folder_ + "/";
    WriteAll(f + "server.ext",
             "subjectAltName=IP:127.0.0.1\n"
             "basicConstraints=CA:FALSE\n"
             "keyUsage=critical,digitalSignature\n"
             "extendedKeyUsage=serverAuth\n");
    const std::vector<std::vector<std::string>> steps = {
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", f + "ca.key", "-out", caFile_, "-days", "2", "-subj",
         "/CN=Halyx Directory Test CA"},
        {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", f + "server.key", "-out", f + "server.csr", "-subj", "/CN=127.0.0.1"},
        {"openssl", "x509", "-req", "-in", f + "server.csr", "-CA", caFile_, "-CAkey", f + "ca.key",
         "-CAcreateserial", "-out", f + "server.pem", "-days", "2", "-extfile", f + "server.ext"},
    };
    for (const auto& step : steps) {
        if (Run(step, log) != 0) {
            error = "openssl failed: " + ReadAll(log);
            return false;
        }
    }
    return true;
}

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
        "TLSCertificateFile " +
        f +
        "server.pem\n"
        "TLSCertificateKeyFile " +
        f +
        "server.key\n"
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
    if (!MakeCertificates(error) || !WriteConfiguration(error)) {
        return false;
    }
    // Another process may take a port between the probe and slapd's bind; try a few pairs.
    for (int attempt = 0; attempt < 5; ++attempt) {
        plainPort_ = UnusedPort();
        tlsPort_ = UnusedPort();
        if (plainPort_ == 0 || tlsPort_ == 0 || plainPort_ == tlsPort_) {
            continue;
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
        Stop();
    }
    return false;
}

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
