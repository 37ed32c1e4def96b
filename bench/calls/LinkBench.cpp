// Notifications per second through one exchange link, against the floor of the same byte stream
// only read and cut at the empty line.
//
// A loopback peer in this program plays the exchange: it answers the sign-in, then writes
// pre-built dialog notifications as fast as the socket takes them, while a second peer thread
// counts the answers the console writes back. The client's network thread reads, cuts, parses,
// answers and executes each one into an owner that does nothing. The floor reads the same stream
// on a plain socket and only cuts it into documents.
//
// The goal: the link takes at most five times the floor's time (the median of nine pairs).
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/BenchGoals.h"
#include "link/ExtCCManager.h"
#include "link/FindDocumentEnd.h"
#include "messages/ParseMethodCall.h"
#include "protocol/XmlRpcResponseMethod.h"

namespace {

const std::string kCall = "<?xml version=\"1.0\"?>\r\n<methodCall>\r\n<methodName>";

std::string DialogNotification(uint64_t id) {
    std::string doc =
        kCall + "Services.CallProcessingService.dlgarrived</methodName>\r\n<params>\r\n";
    doc += "<param>\r\n<value><string>" + std::to_string(id) + "</string></value>\r\n</param>\r\n";
    doc += "<param>\r\n<value><array><data>\r\n<value><struct>\r\n";
    auto member = [&doc](const char* name, const std::string& value) {
        doc += std::string("<member><name>") + name + "</name><value>" + value +
               "</value></member>\r\n";
    };
    member("CallID", "<string>" + std::to_string(700000 + id % 1000) + "</string>");
    member("Local", "<string>\"Alice Martin\" &lt;sip:201@pbx.example.com&gt;</string>");
    member("Remote", "<string>sip:5551234@pbx.example.com</string>");
    member("CallType", "<int>1</int>");
    member("Dir", "<int>1</int>");
    member("DlgState", "<int>2</int>");
    member("Event", "<int>1</int>");
    member("Dur", "<int>12</int>");
    member("CallState", "<int>3</int>");
    member("CallGUID", "<string>5f0c2d1e-8b7a-4c3d-9e2f-1a2b3c4d5e6f</string>");
    doc += "</struct></value>\r\n</data></array></value>\r\n</param>\r\n";
    doc += "</params>\r\n</methodCall>\r\n\r\n";
    return doc;
}

// Used when this build has no dialog notification class: a call the client can still read.
std::string CloseCallNotification(uint64_t id) {
    return kCall + "Services.CallProcessingService.closecall</methodName>\r\n<params>\r\n" +
           "<param>\r\n<value><string>" + std::to_string(id) +
           "</string></value>\r\n</param>\r\n</params>\r\n</methodCall>\r\n\r\n";
}

struct Stream {
    std::string kind;
    std::string block;  // kBlockDocs documents
    static constexpr int kBlockDocs = 1000;

    static Stream Make() {
        std::string probe = DialogNotification(1);
        probe.resize(probe.size() - 4);
        Stream stream;
        const bool dialogs = ParseMethodCall(probe.c_str()).outcome == MethodCallOutcome::Parsed;
        stream.kind = dialogs ? "dlgarrived" : "closecall";
        for (int i = 0; i < kBlockDocs; ++i) {
            stream.block +=
                dialogs ? DialogNotification(1000 + i) : CloseCallNotification(1000 + i);
        }
        return stream;
    }
};

int Listen(uint16_t& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 4);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return fd;
}

bool SendAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t sent = send(fd, data, length, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

// Reads a socket and counts the documents in what it reads, cutting at the document end the
// way the client does: reads of kReadSize into one buffer, compacted as documents are consumed.
class Splitter {
public:
    // Reads once; the documents completed by the bytes read, or -1 when the socket ended.
    int ReadAndCount(int fd) {
        if (begin_ == end_) {
            begin_ = end_ = scan_ = 0;
        } else if (buffer_.size() - end_ < ExtCCManager::kReadSize) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            scan_ -= begin_;
            begin_ = 0;
        }
        const ssize_t got = recv(fd, buffer_.data() + end_, ExtCCManager::kReadSize, 0);
        if (got <= 0) {
            return -1;
        }
        end_ += static_cast<size_t>(got);
        int count = 0;
        const char* base = buffer_.data();
        while (const char* at = FindDocumentEnd(base + std::max(scan_, begin_), base + end_)) {
            begin_ = scan_ = static_cast<size_t>(at - base) + 4;
            ++count;
        }
        scan_ = end_ - begin_ >= 4 ? end_ - 3 : begin_;
        return count;
    }

private:
    std::vector<char> buffer_ = std::vector<char>(4 * ExtCCManager::kReadSize);
    size_t begin_ = 0;
    size_t end_ = 0;
    size_t scan_ = 0;
};

void WriteStream(int fd, const Stream& stream, int64_t documents) {
    for (int64_t sent = 0; sent < documents; sent += Stream::kBlockDocs) {
        if (!SendAll(fd, stream.block.data(), stream.block.size())) {
            return;
        }
    }
}

// The floor: the same stream read on a plain socket and only cut into documents.
double FloorSeconds(const Stream& stream, int64_t documents) {
    uint16_t port = 0;
    const int listener = Listen(port);
    const int reader = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connect(reader, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int writer = accept(listener, nullptr, nullptr);
    const auto start = std::chrono::steady_clock::now();
    std::thread peer([&] { WriteStream(writer, stream, documents); });
    Splitter splitter;
    int64_t seen = 0;
    while (seen < documents) {
        const int count = splitter.ReadAndCount(reader);
        if (count < 0) {
            break;
        }
        seen += count;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peer.join();
    close(writer);
    close(reader);
    close(listener);
    return seconds;
}

// The processor time a thread of this process has used so far, found by its name: in all from
// the scheduler's own count (nanoseconds), and the part spent in the kernel from the tick-grained
// "stat". Negative when no thread has the name.
struct ThreadTimes {
    double seconds = -1;
    double kernelSeconds = -1;
};

ThreadTimes ThreadCpuTimes(const char* name) {
    ThreadTimes times;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return times;
    }
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        char comm[64] = {};
        if (FILE* file = std::fopen((task + "/comm").c_str(), "r")) {
            if (std::fgets(comm, sizeof comm, file) == nullptr) {
                comm[0] = '\0';
            }
            std::fclose(file);
        }
        comm[std::strcspn(comm, "\n")] = '\0';
        if (std::strcmp(comm, name) != 0) {
            continue;
        }
        unsigned long long onCpu = 0;
        if (FILE* file = std::fopen((task + "/schedstat").c_str(), "r")) {
            if (std::fscanf(file, "%llu", &onCpu) == 1) {
                times.seconds = static_cast<double>(onCpu) / 1e9;
            }
            std::fclose(file);
        }
        // Fields 14 and 15 of "stat" are user and system ticks; the name (field 2) is in
        // parentheses and holds no ')' here.
        if (FILE* file = std::fopen((task + "/stat").c_str(), "r")) {
            char line[1024] = {};
            if (std::fgets(line, sizeof line, file) != nullptr) {
                unsigned long long user = 0;
                unsigned long long system = 0;
                const char* rest = std::strrchr(line, ')');
                if (rest != nullptr &&
                    std::sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                                &user, &system) == 2) {
                    times.kernelSeconds =
                        static_cast<double>(system) / static_cast<double>(sysconf(_SC_CLK_TCK));
                }
            }
            std::fclose(file);
        }
        break;
    }
    closedir(tasks);
    return times;
}

struct LinkRun {
    double seconds = 0;
    double networkCpuSeconds = -1;     // processor time of the client's network thread, if known
    double networkKernelSeconds = -1;  // the part of it spent in the kernel
};

// Through the client: sign-in, then the stream; ends when every answer has come back.
LinkRun LinkSeconds(const Stream& stream, int64_t documents) {
    uint16_t port = 0;
    const int listener = Listen(port);
    IExtCCOwner owner;
    ExtCCManager client(&owner);
    int link = -1;
    std::thread signIn([&] {
        link = accept(listener, nullptr, nullptr);
        const int on = 1;
        setsockopt(link, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Splitter splitter;
        while (splitter.ReadAndCount(link) == 0) {
        }
        const std::string answer =
            "<?xml version=\"1.0\"?>\r\n<methodResponse>\r\n<params>\r\n<param>\r\n"
            "<value><boolean>1</boolean></value>\r\n</param>\r\n<param>\r\n"
            "<value><string>OK</string></value>\r\n</param>\r\n</params>\r\n"
            "</methodResponse>\r\n\r\n";
        SendAll(link, answer.data(), answer.size());
    });
    const bool ready = client.SConnect("127.0.0.1", port, 20, "200", "time", "digest");
    signIn.join();
    if (!ready) {
        std::fprintf(stderr, "the client did not sign in\n");
        close(link);
        close(listener);
        return LinkRun();
    }
    const ThreadTimes cpuStart = ThreadCpuTimes("extcc-network");
    const auto start = std::chrono::steady_clock::now();
    std::thread peer([&] { WriteStream(link, stream, documents); });
    Splitter answers;
    int64_t seen = 0;
    while (seen < documents) {
        const int count = answers.ReadAndCount(link);
        if (count < 0) {
            break;
        }
        seen += count;
    }
    LinkRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const ThreadTimes cpuEnd = ThreadCpuTimes("extcc-network");
    if (cpuStart.seconds >= 0 && cpuEnd.seconds >= cpuStart.seconds) {
        run.networkCpuSeconds = cpuEnd.seconds - cpuStart.seconds;
        run.networkKernelSeconds = cpuEnd.kernelSeconds - cpuStart.kernelSeconds;
    }
    peer.join();
    client.Disconnect();
    close(link);
    close(listener);
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Each iteration runs the link and the floor on the same stream, one right after the other and
// in turns which goes first, so both see the same load on a shared machine; the figure is the
// median of the iterations' ratios, which a few slow runs of either side do not move.
void BM_NotificationsThroughOneLink(benchmark::State& state) {
    static const Stream stream = Stream::Make();
    const int64_t documents = state.range(0);
    std::vector<double> ratios;
    std::vector<double> linkRates;
    std::vector<double> floorRates;
    std::vector<double> networkCpuNs;
    double linkTotal = 0;
    double networkCpuTotal = 0;
    double networkKernelTotal = 0;
    bool networkCpuKnown = true;
    bool floorFirst = false;
    for (auto _ : state) {
        double floor = floorFirst ? FloorSeconds(stream, documents) : 0;
        const LinkRun link = LinkSeconds(stream, documents);
        if (!floorFirst) {
            floor = FloorSeconds(stream, documents);
        }
        floorFirst = !floorFirst;
        state.SetIterationTime(link.seconds);
        linkTotal += link.seconds;
        linkRates.push_back(documents / link.seconds);
        floorRates.push_back(documents / floor);
        ratios.push_back(link.seconds / floor);
        networkCpuTotal += link.networkCpuSeconds;
        networkKernelTotal += link.networkKernelSeconds;
        networkCpuNs.push_back(link.networkCpuSeconds * 1e9 / documents);
        networkCpuKnown = networkCpuKnown && link.networkCpuSeconds >= 0;
    }
    const double ratio = Median(ratios);
    state.counters["link_per_s"] = Median(linkRates);
    state.counters["floor_per_s"] = Median(floorRates);
    state.counters["floor_over_link"] = ratio;
    state.SetLabel(stream.kind + ", " + std::to_string(stream.block.size() / Stream::kBlockDocs) +
                   " bytes each");
    std::printf(
        "%s notifications, median of %zu runs: link %.0f/s, read-and-split floor %.0f/s, "
        "floor/link %.2f\n",
        stream.kind.c_str(), ratios.size(), Median(linkRates), Median(floorRates), ratio);
    std::printf("  floor/link of each run:");
    for (const double each : ratios) {
        std::printf(" %.2f", each);
    }
    std::printf("\n");
    if (networkCpuKnown) {
        // What one notification costs the network thread in processor time, whatever else the
        // machine is doing; the wall-clock figures above are what the goal is measured by.
        const double cpuNs = Median(networkCpuNs);
        state.counters["network_cpu_ns"] = cpuNs;
        std::printf(
            "  network thread %.0f ns of processor time each (%.0f%% busy, %.0f%% of it in "
            "the kernel)\n",
            cpuNs, 100.0 * networkCpuTotal / linkTotal,
            100.0 * networkKernelTotal / networkCpuTotal);
    }
}

// The work the network thread does for one notification, without any socket: parse, answer,
// execute into a callback that does nothing. What the link costs beyond this is its own.
void BM_HandleOneNotification(benchmark::State& state) {
    static const Stream stream = Stream::Make();
    std::string document = stream.block.substr(0, stream.block.size() / Stream::kBlockDocs);
    document.resize(document.size() - 4);
    IRpcCallback callback;
    std::string answerText;
    for (auto _ : state) {
        ParsedMethodCall call = ParseMethodCall(document.c_str());
        std::unique_ptr<XmlRpcResponseMethod> answer = call.method->newResponse(false);
        answer->SetId(call.method->GetId());
        answerText.clear();
        answer->toXml(answerText);
        call.method->execute(callback);
        benchmark::DoNotOptimize(answerText.data());
    }
    state.SetLabel(stream.kind);
}

BENCHMARK(BM_HandleOneNotification);

BENCHMARK(BM_NotificationsThroughOneLink)
    ->Arg(200000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

const BenchGoals kGoals([](const FigureReporter& figures) {
    PrintGoal(
        "a notification through the link at most 5x the read-and-split floor's time "
        "(median of nine pairs)",
        figures.Counter("BM_NotificationsThroughOneLink/200000", "floor_over_link"),
        GoalBound::AtMost, 5.0, "%.2fx");
});

}  // namespace
