#include "support/TestExchange.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/Base64.h"

extern char** environ;

namespace {

// Python starts slowly on a loaded machine; a reply may also wait behind a command's own wait.
constexpr int kStartWaitMs = 20000;
constexpr int kReplySlackMs = 15000;

using Clock = std::chrono::steady_clock;

std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Starts argv with the given descriptor as its standard input and output (or the inherited ones
// when fd is -1).
pid_t Spawn(const std::vector<std::string>& args, int fd, std::string& error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, fd, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "posix_spawnp " + args[0] + ": " + std::strerror(rc);
        return -1;
    }
    return pid;
}

// Waits up to timeoutMs for the child to end, on its process descriptor; its exit status, or -1
// while it still runs.
int WaitChild(pid_t pid, int timeoutMs) {
    int status = 0;
    pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == 0 && timeoutMs > 0) {
        // Through the system call: glibc 2.36 declares pidfd_open without C linkage for C++.
        const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (handle >= 0) {
            pollfd ready{handle, POLLIN, 0};
            const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
            for (;;) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                if (left.count() <= 0) {
                    break;
                }
                if (poll(&ready, 1, static_cast<int>(left.count())) >= 0 || errno != EINTR) {
                    break;
                }
            }
            close(handle);
        }
        ended = waitpid(pid, &status, WNOHANG);
    }
    if (ended == pid) {
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return ended < 0 ? 255 : -1;
}

void KillChild(pid_t pid) {
    if (WaitChild(pid, 0) >= 0) {
        return;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

RecordedDocument ToDocument(const nlohmann::json& record) {
    RecordedDocument doc;
    doc.record = record;
    doc.index = record.value("index", -1);
    doc.link = record.value("link", 0);
    doc.kind = record.value("kind", "");
    if (record.contains("method") && record["method"].is_string()) {
        doc.method = record["method"].get<std::string>();
    }
    doc.id = record.value("id", "");
    doc.params = record.contains("params") ? record["params"] : nlohmann::json::array();
    return doc;
}

}  // namespace

std::string RecordedDocument::Raw() const {
    return TestExchange::Base64Decode(record.value("raw_b64", ""));
}

std::string RecordedDocument::Data() const {
    return TestExchange::Base64Decode(record.value("data_b64", ""));
}

TestExchange::~TestExchange() {
    Stop();
}

std::string TestExchange::ToolFolder() {
    return HALYX_TEST_EXCHANGE_DIR;
}

bool TestExchange::Fail(const std::string& why) {
    error_ = why;
    return false;
}

bool TestExchange::Start(const TestExchangeOptions& options) {
    if (pid_ > 0) {
        return Fail("already running");
    }
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        return Fail(ErrnoText("socketpair"));
    }
    std::vector<std::string> args = {HALYX_PYTHON, "-B", ToolFolder() + "/exchange.py"};
    if (!options.tlsCert.empty()) {
        args.insert(args.end(), {"--tls-cert", options.tlsCert, "--tls-key", options.tlsKey});
    }
    if (!options.clientId.empty()) {
        args.insert(args.end(), {"--client-id", options.clientId});
    }
    pid_ = Spawn(args, fds[1], error_);
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        return false;
    }
    channel_ = fds[0];
    input_.clear();
    auto hello = ReadLine(kStartWaitMs);
    nlohmann::json reply = hello ? nlohmann::json::parse(*hello, nullptr, false) : nlohmann::json();
    if (!reply.is_object() || !reply.value("ready", false)) {
        std::string why = hello ? "unexpected greeting: " + *hello : error_;
        Stop();
        return Fail("the test exchange did not start: " + why);
    }
    port_ = reply.value("port", 0);
    return options.scenario.empty() || Configure(options.scenario);
}

void TestExchange::Stop() {
    if (channel_ >= 0) {
        // The end of its control channel makes the exchange close its links and leave.
        close(channel_);
        channel_ = -1;
    }
    if (pid_ > 0) {
        // It leaves at once; only a hung exchange is killed.
        if (WaitChild(pid_, 20000) < 0) {
            KillChild(pid_);
        }
        pid_ = -1;
    }
    port_ = 0;
}

bool TestExchange::WriteLine(const std::string& line) {
    std::string data = line + "\n";
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = send(channel_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return Fail(ErrnoText("control channel write"));
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> TestExchange::ReadLine(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t end = input_.find('\n');
        if (end != std::string::npos) {
            std::string line = input_.substr(0, end);
            input_.erase(0, end + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            Fail("no reply from the test exchange within " + std::to_string(timeoutMs) + " ms");
            return std::nullopt;
        }
        pollfd p{channel_, POLLIN, 0};
        int rc = poll(&p, 1, static_cast<int>(left.count()));
        if (rc < 0 && errno != EINTR) {
            Fail(ErrnoText("poll"));
            return std::nullopt;
        }
        if (rc <= 0) {
            continue;
        }
        char buffer[65536];
        ssize_t n = recv(channel_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            Fail("the test exchange ended");
            return std::nullopt;
        }
        input_.append(buffer, static_cast<size_t>(n));
    }
}

std::optional<nlohmann::json> TestExchange::Command(nlohmann::json command, int replyWaitMs) {
    if (channel_ < 0) {
        Fail("the test exchange is not running");
        return std::nullopt;
    }
    if (!WriteLine(command.dump())) {
        return std::nullopt;
    }
    auto line = ReadLine(replyWaitMs + kReplySlackMs);
    if (!line) {
        return std::nullopt;
    }
    nlohmann::json reply = nlohmann::json::parse(*line, nullptr, false);
    if (!reply.is_object()) {
        Fail("unreadable reply: " + *line);
        return std::nullopt;
    }
    if (!reply.value("ok", false)) {
        Fail(command.value("cmd", "") + ": " + reply.value("error", std::string("failed")));
        return std::nullopt;
    }
    return reply;
}

bool TestExchange::SimpleCommand(nlohmann::json command, int link, int replyWaitMs) {
    if (link > 0) {
        command["link"] = link;
    }
    return Command(std::move(command), replyWaitMs > 0 ? replyWaitMs : kDefaultWaitMs).has_value();
}

bool TestExchange::Configure(const nlohmann::json& scenario) {
    return SimpleCommand({{"cmd", "configure"}, {"scenario", scenario}}, 0);
}

bool TestExchange::Send(const nlohmann::json& documents, const SendOptions& options) {
    const int waitMs = options.replyWaitMs > 0 ? options.replyWaitMs : kSendWaitMs;
    // The exchange's own wait for its link to write the bytes is the same bound.
    nlohmann::json command = {{"cmd", "send"}, {"documents", documents}, {"timeout_ms", waitMs}};
    if (options.chunk > 0) {
        command["chunk"] = options.chunk;
        command["delay_ms"] = options.delayMs;
    }
    return SimpleCommand(std::move(command), options.link, waitMs);
}

bool TestExchange::Notify(const std::string& method, const nlohmann::json& params,
                          const SendOptions& options) {
    return Send(nlohmann::json::array({{{"method", method}, {"params", params}}}), options);
}

bool TestExchange::SendRaw(const std::string& bytes, const SendOptions& options) {
    return Send(nlohmann::json::array({{{"raw_b64", Base64Encode(bytes)}}}), options);
}

bool TestExchange::CloseLink(int link, bool reset) {
    return SimpleCommand({{"cmd", "close"}, {"how", reset ? "reset" : "close"}}, link);
}

bool TestExchange::Stall(int link) {
    return SimpleCommand({{"cmd", "stall"}}, link);
}

bool TestExchange::Resume(int link) {
    return SimpleCommand({{"cmd", "resume"}}, link);
}

bool TestExchange::WaitUnread(size_t bytes, int link, int timeoutMs) {
    nlohmann::json command = {{"cmd", "wait_unread"}, {"bytes", bytes}, {"timeout_ms", timeoutMs}};
    if (link > 0) {
        command["link"] = link;
    }
    return Command(std::move(command), timeoutMs).has_value();
}

std::optional<nlohmann::json> TestExchange::WaitLink(const std::string& state, int link,
                                                     int timeoutMs) {
    nlohmann::json command = {{"cmd", "wait_link"}, {"state", state}, {"timeout_ms", timeoutMs}};
    if (link > 0) {
        command["link"] = link;
    }
    auto reply = Command(std::move(command), timeoutMs);
    if (!reply) {
        return std::nullopt;
    }
    return (*reply)["status"];
}

std::optional<RecordedDocument> TestExchange::WaitDocument(const nlohmann::json& match, int since,
                                                           int timeoutMs) {
    auto reply = Command(
        {{"cmd", "wait_document"}, {"match", match}, {"since", since}, {"timeout_ms", timeoutMs}},
        timeoutMs);
    if (!reply) {
        return std::nullopt;
    }
    return ToDocument((*reply)["document"]);
}

std::vector<RecordedDocument> TestExchange::Documents(const nlohmann::json& match, int since) {
    std::vector<RecordedDocument> out;
    auto reply =
        Command({{"cmd", "documents"}, {"match", match}, {"since", since}}, kDefaultWaitMs);
    if (reply) {
        for (const auto& record : (*reply)["documents"]) {
            out.push_back(ToDocument(record));
        }
    }
    return out;
}

int TestExchange::NextIndex() {
    auto reply = Command({{"cmd", "documents"}, {"match", {{"kind", "-"}}}}, kDefaultWaitMs);
    return reply ? reply->value("count", 0) : 0;
}

std::optional<TestCertificates> TestExchange::MakeCertificates(const std::string& folder,
                                                               std::string* error) {
    std::string why;
    pid_t pid = Spawn({HALYX_PYTHON, "-B", ToolFolder() + "/make_certs.py", folder}, -1, why);
    int status = pid > 0 ? WaitChild(pid, 60000) : 255;
    if (pid > 0 && status < 0) {
        KillChild(pid);
        why = "make_certs.py took too long";
    } else if (pid > 0 && status != 0) {
        why = "make_certs.py failed with status " + std::to_string(status);
    }
    if (pid < 0 || status != 0) {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    }
    return CertificatesIn(folder);
}

TestCertificates TestExchange::CertificatesIn(const std::string& folder) {
    TestCertificates certs;
    certs.folder = folder;
    certs.caFile = folder + "/ca.pem";
    certs.serverCert = folder + "/server.pem";
    certs.serverKey = folder + "/server.key";
    certs.wrongNameCert = folder + "/wrongname.pem";
    certs.wrongNameKey = folder + "/wrongname.key";
    certs.untrustedCert = folder + "/untrusted.pem";
    certs.untrustedKey = folder + "/untrusted.key";
    certs.expiredCert = folder + "/expired.pem";
    certs.expiredKey = folder + "/expired.key";
    certs.weakKeyCert = folder + "/weakkey.pem";
    certs.weakKeyKey = folder + "/weakkey.key";
    certs.weakDigestCert = folder + "/weakdigest.pem";
    certs.weakDigestKey = folder + "/weakdigest.key";
    return certs;
}

std::string TestExchange::Base64Encode(const std::string& bytes) {
    return Base64::Encode(bytes);
}

std::string TestExchange::Base64Decode(const std::string& text) {
    std::string bytes;
    return Base64::Decode(text, bytes) ? bytes : std::string();
}
