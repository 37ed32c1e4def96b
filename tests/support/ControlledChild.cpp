/*
 * Drives a helper process over one end of a Unix socket pair whose other end becomes the child's
 * standard input and output. Start creates the pair and spawns the child, and ReadLine and
 * WriteLine move newline-ended lines over it. ReadLine keeps any bytes after the first newline in
 * input_ for the next call. Stop closes the channel first so the child can leave on its own, and
 * only then waits, killing it after kStopWaitMs. Run spawns without a channel and shares the
 * bounded wait and kill helpers.
 */
#include "support/ControlledChild.h"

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

extern char** environ;

namespace {

// A child leaves at once when its channel ends; only a hung one takes this long.
constexpr int kStopWaitMs = 20000;

using Clock = std::chrono::steady_clock;

// Reads errno at call time, so it must come right after the failing call, before anything else can
// change errno.
std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Starts argv with the given descriptor as its standard input and output (or the inherited ones
// when fd is -1).
pid_t Spawn(const std::vector<std::string>& args, int fd, std::string& error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Duplicating onto 0 and 1 clears the close-on-exec flag for those two descriptors, so only
    // these copies of the child's end survive the exec.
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
    // posix_spawnp reports failure through its return value rather than errno, which is why
    // strerror is given rc.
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
    // With timeoutMs 0 (as KillChild passes) this is a single non-blocking check and no process
    // descriptor is opened.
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
                // Leaves the loop once the descriptor is readable (the child ended), on timeout,
                // or on any error but EINTR. An interrupted poll retries with whatever time
                // remains.
                if (poll(&ready, 1, static_cast<int>(left.count())) >= 0 || errno != EINTR) {
                    break;
                }
            }
            close(handle);
        }
        // Still WNOHANG: a child that has not ended by the deadline yields 0, and the function
        // returns -1 below.
        ended = waitpid(pid, &status, WNOHANG);
    }
    if (ended == pid) {
        // A child killed by signal 9 reports 137, so a normal exit and a signal can both be read
        // from one int.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // 255 when waitpid fails (for example, the child was already reaped), so callers do not treat
    // the process as still running.
    return ended < 0 ? 255 : -1;
}

void KillChild(pid_t pid) {
    // A child that already ended is only reaped here; it is never sent a signal.
    if (WaitChild(pid, 0) >= 0) {
        return;
    }
    kill(pid, SIGKILL);
    // The blocking wait reaps the killed child so no zombie is left.
    waitpid(pid, nullptr, 0);
}

}  // namespace

ControlledChild::~ControlledChild() {
    Stop();
}

bool ControlledChild::Start(const std::vector<std::string>& args, std::string& error) {
    if (pid_ > 0) {
        error = "already running";
        return false;
    }
    int fds[2];
    // SOCK_CLOEXEC keeps the parent's end from leaking into this child or any later one. A leaked
    // copy would keep the channel open after Stop closes it.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        error = ErrnoText("socketpair");
        return false;
    }
    pid_ = Spawn(args, fds[1], error);
    // The parent drops its copy of the child's end at once, so closing fds[0] later is what ends
    // the channel for the child.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        return false;
    }
    channel_ = fds[0];
    // Bytes buffered from an earlier child must not be read as this child's replies.
    input_.clear();
    return true;
}

std::optional<nlohmann::json> ControlledChild::StartReady(const std::vector<std::string>& args,
                                                          int waitMs, std::string& error) {
    if (!Start(args, error)) {
        return std::nullopt;
    }
    std::string why;
    const std::optional<std::string> hello = ReadLine(waitMs, why);
    nlohmann::json greeting =
        hello ? nlohmann::json::parse(*hello, nullptr, false) : nlohmann::json();
    if (!greeting.is_object() || !greeting.value("ready", false)) {
        Stop();
        error = hello ? "unexpected greeting: " + *hello : why;
        return std::nullopt;
    }
    return greeting;
}

void ControlledChild::Stop() {
    if (channel_ >= 0) {
        // Closing first tells the child to leave, so the wait below normally ends quickly.
        close(channel_);
        channel_ = -1;
    }
    if (pid_ > 0) {
        if (WaitChild(pid_, kStopWaitMs) < 0) {
            KillChild(pid_);
        }
        pid_ = -1;
    }
}

bool ControlledChild::WriteLine(const std::string& line, std::string& error) {
    if (channel_ < 0) {
        error = "not running";
        return false;
    }
    const std::string data = line + "\n";
    size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a write to a child that has gone into an EPIPE error instead of a
        // SIGPIPE that would end the test process.
        const ssize_t n = send(channel_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = ErrnoText("control channel write");
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> ControlledChild::ReadLine(int timeoutMs, std::string& error) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The buffer is checked before the deadline, so a line already received is returned even
        // when timeoutMs is 0 or has passed.
        const size_t end = input_.find('\n');
        if (end != std::string::npos) {
            std::string line = input_.substr(0, end);
            input_.erase(0, end + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            error = "no reply within " + std::to_string(timeoutMs) + " ms";
            return std::nullopt;
        }
        if (channel_ < 0) {
            error = "not running";
            return std::nullopt;
        }
        pollfd p{channel_, POLLIN, 0};
        const int rc = poll(&p, 1, static_cast<int>(left.count()));
        if (rc < 0 && errno != EINTR) {
            error = ErrnoText("poll");
            return std::nullopt;
        }
        // A poll timeout (rc 0) or EINTR loops back, and the deadline check above then decides
        // whether to give up.
        if (rc <= 0) {
            continue;
        }
        char buffer[65536];
        const ssize_t n = recv(channel_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // recv returning 0 means the child closed its end; the partial line still in input_ is
        // kept.
        if (n <= 0) {
            error = "the child ended";
            return std::nullopt;
        }
        input_.append(buffer, static_cast<size_t>(n));
    }
}

std::optional<nlohmann::json> ControlledChild::Command(const std::string& line, int replyWaitMs,
                                                       std::string& error) {
    if (!WriteLine(line, error)) {
        return std::nullopt;
    }
    const std::optional<std::string> answer = ReadLine(replyWaitMs, error);
    if (!answer) {
        return std::nullopt;
    }
    nlohmann::json reply = nlohmann::json::parse(*answer, nullptr, false);
    if (!reply.is_object()) {
        error = "unreadable reply: " + *answer;
        return std::nullopt;
    }
    // A JSON object without "ok": true is a refusal, and its "error" text, if any, becomes the
    // error.
    if (!reply.value("ok", false)) {
        error = reply.value("error", std::string("failed"));
        return std::nullopt;
    }
    return reply;
}

int ControlledChild::Run(const std::vector<std::string>& args, int timeoutMs, std::string& error) {
    const pid_t pid = Spawn(args, -1, error);
    if (pid < 0) {
        return -1;
    }
    const int status = WaitChild(pid, timeoutMs);
    if (status < 0) {
        // A child that overran the timeout is killed and reaped, and -1 is returned with an
        // explanation.
        KillChild(pid);
        error = args[0] + " took too long";
    }
    return status;
}
