#include "base/LogStream.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

struct LogStream::Shared {
    // Set before the log's thread starts.
    std::string path;
    bool append = true;
    bool echo = false;
    uint64_t maxBytes = 0;
    unsigned keptFiles = 0;
    std::atomic<int> traceLevel{3};

    // The queue, between the callers and the log's thread.
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<std::string> queued;
    size_t queuedBytes = 0;
    // Lines the full queue turned away since the log's thread last took it.
    size_t dropped = 0;
    // Lines queued, and lines the log's thread has done with (written or told elsewhere).
    uint64_t given = 0;
    uint64_t done = 0;
    bool stopping = false;

    // The file, the log's thread's own; the lock lets a test change the writer between writes.
    std::mutex fileMutex;
    FileWriter writer;
    ErrorOutput errorOutput;
    int fd = -1;
    bool tried = false;   // the file was opened (or could not be)
    int lastError = 0;    // errno of the last failed open or write
    std::string cutTail;  // the rest of a line the file took only part of
    bool toldFailure = false;
    uint64_t size = 0;
    std::atomic<bool> open{false};
    // A child forked from this process has no log's thread: it writes its lines itself.
    bool forkedChild = false;

    Shared();
    ~Shared();
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    // A child forked while the log's thread held the queue's lock would wait for it for ever:
    // fork waits for that short hold (never for the disk), and the child takes each stream's
    // lines on its own thread from then on.
    static std::mutex& LiveMutex();
    static std::set<Shared*>& Live();
    static void BeforeFork();
    static void AfterForkInParent();
    static void AfterForkInChild();

    void Run();
    // The lines taken from the queue, each whole, with the note of those turned away after them.
    void WriteLines(std::deque<std::string>& lines, size_t droppedAfter);
    void OpenLocked(bool appending);
    void RotateLocked();
    // chunk holds whole lines, each ending at the offsets given: into the file, after the rest of
    // a line the file cut before; the lines the file did not take go to the error output.
    void WriteChunkLocked(const std::string& chunk, const std::vector<size_t>& ends);
    // As much of data as the file takes, going on after short counts and interruptions.
    size_t WriteAllLocked(const char* data, size_t size);
    // The line that the file did not take goes to the error output, after the notice (once).
    void DivertLocked(const char* data, size_t size);
};

std::mutex& LogStream::Shared::LiveMutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<LogStream::Shared*>& LogStream::Shared::Live() {
    static std::set<Shared*> live;
    return live;
}

LogStream::Shared::Shared() {
    static std::once_flag handlers;
    std::call_once(handlers, [] {
        ::pthread_atfork(&Shared::BeforeFork, &Shared::AfterForkInParent,
                         &Shared::AfterForkInChild);
    });
    std::lock_guard lock(LiveMutex());
    Live().insert(this);
}

LogStream::Shared::~Shared() {
    std::lock_guard lock(LiveMutex());
    Live().erase(this);
}

void LogStream::Shared::BeforeFork() {
    LiveMutex().lock();
    for (Shared* shared : Live()) {
        shared->queueMutex.lock();
    }
}

void LogStream::Shared::AfterForkInParent() {
    for (Shared* shared : Live()) {
        shared->queueMutex.unlock();
    }
    LiveMutex().unlock();
}

void LogStream::Shared::AfterForkInChild() {
    for (Shared* shared : Live()) {
        // What the parent had queued is the parent's to write; the child adds to the parent's
        // file and never cuts or turns it.
        shared->forkedChild = true;
        shared->append = true;
        shared->maxBytes = 0;
        shared->queued.clear();
        shared->queuedBytes = 0;
        shared->dropped = 0;
        shared->done = shared->given;
        shared->queueMutex.unlock();
    }
    LiveMutex().unlock();
}

LogStream::LogStream(const std::string& path, bool append, bool echo, uint64_t maxBytes,
                     unsigned keptFiles, size_t lineBuffer, bool /*flushEveryLine*/)
    : path_(path), lineBuffer_(lineBuffer < 256 ? 256 : lineBuffer) {
    shared_ = std::make_shared<Shared>();
    shared_->path = path;
    shared_->append = append;
    shared_->echo = echo;
    shared_->maxBytes = maxBytes;
    shared_->keptFiles = keptFiles;
    shared_->writer = [](int fd, const char* data, size_t size) { return ::write(fd, data, size); };
    shared_->errorOutput = [](const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
    };
    // The thread keeps what it shares: a disk that holds its write past the destructor's bound
    // leaves it running on what is still there.
    thread_ = std::thread([shared = shared_] { shared->Run(); });
}

LogStream::~LogStream() {
    Shared& shared = *shared_;
    if (shared.forkedChild) {
        // The log's thread is the parent's.
        thread_.detach();
        return;
    }
    std::unique_lock<std::mutex> lock(shared.queueMutex);
    shared.stopping = true;
    shared.queueChanged.notify_all();
    const uint64_t given = shared.given;
    if (shared.queueChanged.wait_for(lock, endBound_,
                                     [&shared, given] { return shared.done >= given; })) {
        lock.unlock();
        thread_.join();
        return;
    }
    lock.unlock();
    // The disk did not answer in time: what it has not taken goes where it is read after the
    // end. The write under way stays with the log's thread.
    SendQueuedToStandardError();
    thread_.detach();
}

void LogStream::SendQueuedToStandardError() {
    std::deque<std::string> left;
    {
        std::lock_guard<std::mutex> lock(shared_->queueMutex);
        left.swap(shared_->queued);
        shared_->queuedBytes = 0;
    }
    if (left.empty()) {
        return;
    }
    std::string text =
        "The log file " + path_ + " did not take its last lines in time; they " + "follow here.\n";
    for (const std::string& line : left) {
        text += line;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void LogStream::SetFileWriter(FileWriter writer) {
    std::lock_guard lock(shared_->fileMutex);
    shared_->writer = std::move(writer);
}

void LogStream::SetErrorOutput(ErrorOutput output) {
    std::lock_guard lock(shared_->fileMutex);
    shared_->errorOutput = std::move(output);
}

void LogStream::SetEndBound(std::chrono::milliseconds bound) {
    endBound_ = bound;
}

void LogStream::SetTraceLevel(int level) {
    shared_->traceLevel = level;
}

int LogStream::TraceLevel() const {
    return shared_->traceLevel;
}

bool LogStream::IsOpen() const {
    return shared_->open;
}

void LogStream::TRACE(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    VTRACE(level, format, args);
    va_end(args);
}

void LogStream::VTRACE(int level, const char* format, va_list args) {
    if (format == nullptr || level > shared_->traceLevel) {
        return;
    }
    std::string line(lineBuffer_, '\0');
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(line.data(), line.size(), format, copy);
    va_end(copy);
    if (needed < 0) {
        return;
    }
    if (static_cast<size_t>(needed) >= line.size()) {
        line.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
    }
    line.resize(static_cast<size_t>(needed));
    Shared& shared = *shared_;
    if (shared.forkedChild) {
        // The child is alone with the file (the parent's write under way, if any, stayed with
        // the parent), so it needs no lock for it.
        std::deque<std::string> lines{std::move(line)};
        shared.WriteLines(lines, 0);
        return;
    }
    {
        std::lock_guard lock(shared.queueMutex);
        // Once lines are turned away, the later ones are too until the log's thread takes the
        // queue: the note of what was lost then stands where it was lost.
        if (shared.dropped > 0 || shared.queuedBytes + line.size() > kQueueBytes) {
            ++shared.dropped;
        } else {
            shared.queuedBytes += line.size();
            shared.queued.push_back(std::move(line));
            ++shared.given;
        }
    }
    shared.queueChanged.notify_all();
}

void LogStream::Flush() {}

bool LogStream::Drain(std::chrono::milliseconds bound) {
    Shared& shared = *shared_;
    std::unique_lock<std::mutex> lock(shared.queueMutex);
    const uint64_t given = shared.given;
    return shared.queueChanged.wait_for(lock, bound,
                                        [&shared, given] { return shared.done >= given; });
}

void LogStream::Shared::Run() {
    for (;;) {
        std::deque<std::string> lines;
        size_t droppedAfter = 0;
        {
            std::unique_lock<std::mutex> lock(queueMutex);
            queueChanged.wait(lock, [this] { return stopping || !queued.empty() || dropped > 0; });
            if (queued.empty() && dropped == 0) {
                break;
            }
            lines.swap(queued);
            queuedBytes = 0;
            droppedAfter = dropped;
            dropped = 0;
        }
        const size_t count = lines.size();
        {
            std::lock_guard lock(fileMutex);
            WriteLines(lines, droppedAfter);
        }
        {
            std::lock_guard lock(queueMutex);
            done += count;
        }
        queueChanged.notify_all();
    }
    std::lock_guard lock(fileMutex);
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
        open = false;
    }
}

void LogStream::Shared::WriteLines(std::deque<std::string>& lines, size_t droppedAfter) {
    if (!tried) {
        tried = true;
        std::error_code ec;
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) {
            std::filesystem::create_directories(parent, ec);
        }
        OpenLocked(append);
    }
    if (droppedAfter > 0) {
        lines.push_back("[LOG] " + std::to_string(droppedAfter) +
                        " lines were not written: the disk did not take the log as fast as it "
                        "came\n");
    }
    std::string chunk;
    std::vector<size_t> ends;
    for (const std::string& line : lines) {
        if (echo) {
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
        if (fd >= 0 && maxBytes != 0 && size + chunk.size() + line.size() > maxBytes) {
            WriteChunkLocked(chunk, ends);
            chunk.clear();
            ends.clear();
            RotateLocked();
        }
        chunk += line;
        ends.push_back(chunk.size());
    }
    WriteChunkLocked(chunk, ends);
}

void LogStream::Shared::OpenLocked(bool appending) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (appending ? O_APPEND : O_TRUNC),
                0600);
    size = 0;
    lastError = fd < 0 ? errno : 0;
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            size = static_cast<uint64_t>(st.st_size);
        }
    }
    open = fd >= 0;
}

void LogStream::Shared::WriteChunkLocked(const std::string& chunk,
                                         const std::vector<size_t>& ends) {
    if (chunk.empty()) {
        return;
    }
    size_t written = 0;
    if (fd >= 0) {
        if (!cutTail.empty()) {
            cutTail.erase(0, WriteAllLocked(cutTail.data(), cutTail.size()));
        }
        if (cutTail.empty()) {
            written = WriteAllLocked(chunk.data(), chunk.size());
        }
    }
    size_t start = 0;
    for (const size_t end : ends) {
        if (end > written) {
            if (written > start) {
                cutTail.assign(chunk, written, end - written);
            }
            DivertLocked(chunk.data() + start, end - start);
        }
        start = end;
    }
}

size_t LogStream::Shared::WriteAllLocked(const char* data, size_t size) {
    size_t written = 0;
    while (written < size) {
        const ssize_t n = writer(fd, data + written, size - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            this->size += static_cast<uint64_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A write that takes nothing without an error is a full disk as well.
            lastError = n < 0 ? errno : ENOSPC;
            break;
        }
    }
    return written;
}

void LogStream::Shared::DivertLocked(const char* data, size_t size) {
    if (!errorOutput) {
        return;
    }
    if (!toldFailure) {
        toldFailure = true;
        errorOutput("The log file " + path + " cannot be " + (fd < 0 ? "opened" : "written") +
                    ": " + std::strerror(lastError) + "; its lines go to standard error.\n");
    }
    // An echoing stream has put the line there already.
    if (!echo) {
        errorOutput(std::string(data, size));
    }
}

void LogStream::Shared::RotateLocked() {
    ::close(fd);
    fd = -1;
    open = false;
    // A line cut in the old file stays cut there; the new file starts with whole lines.
    cutTail.clear();
    std::error_code ec;
    if (keptFiles == 0) {
        std::filesystem::remove(path, ec);
    } else {
        for (unsigned i = keptFiles; i > 1; --i) {
            std::filesystem::rename(path + "." + std::to_string(i - 1),
                                    path + "." + std::to_string(i), ec);
        }
        std::filesystem::rename(path, path + ".1", ec);
    }
    OpenLocked(false);
}
