#pragma once

#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "callcontrol/ClientIdentity.h"
#include "link/ExtCCManager.h"
#include "link/IExtCCOwner.h"
#include "link/RequestWaiter.h"
#include "messages/MethodFactory.h"
#include "messages/subscription/ExtListEntry.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "tests/support/RefusingPort.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"

namespace calls_test {

// How long a test waits for what the exchange or a thread must do: only a hang takes this long.
constexpr int kWaitMs = 30000;

// A scenario or parameter list written as JSON text.
inline nlohmann::json Json(const char* text) {
    return nlohmann::json::parse(text);
}

// Waits for condition, set by another thread, looking again every 2 ms; false only when it has
// not held after timeoutMs, which only a hang reaches.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Waits in real time (bounded) for the network thread to release the waiter. Once the clock has
// passed a waiter's whole budget, RequestWaiter::Wait only looks once; this waits for the release
// itself.
inline bool WaitReleased(const RequestWaiter& waiter) {
    return WaitUntil([&] { return waiter.IsReleased(); });
}

// One thing the owner was told.
struct OwnerEvent {
    std::string what;  // "disconnected", "failed", "state", "parked", "mail", ...
    uint64_t id = 0;
    int code = 0;
    std::string text;
};

// Records what an exchange client reports, for the test thread to wait on.
class RecordingOwner : public IExtCCOwner {
public:
    void OnDisconnected(int32_t cause) override { Add({"disconnected", 0, cause, ""}); }
    void OnRequestFailed(uint64_t id, int code, const std::string& text) override {
        Add({"failed", id, code, text});
    }
    void OnCallStateChanged(uint64_t id, int state, int errorCode) override {
        Add({"state", id, state, std::to_string(errorCode)});
    }
    void OnCallParked(uint64_t id, const std::string& text, bool parked) override {
        Add({"parked", id, parked ? 1 : 0, text});
    }
    void OnMessagePlayed(uint64_t id) override { Add({"played", id, 0, ""}); }
    void OnCallArrived(uint64_t id, const PartyInfo&, const PartyInfo&, uint64_t,
                       const XmlRpcValue*, const std::string& callGuid) override {
        Add({"offer", id, 0, callGuid});
    }
    void OnMailArrived(uint64_t id, const PartyInfo&, const std::string&, int duration,
                       int mailId) override {
        Add({"mail", id, mailId, std::to_string(duration)});
    }
    void OnResponseIM(uint64_t id, int a, int b) override {
        Add({"responseim", id, a, std::to_string(b)});
    }
    void OnExtListArrived(uint64_t id, const ExtListEntryList& extensions) override {
        Add({"extlist", id, static_cast<int>(extensions.size()),
             extensions.empty() ? "" : extensions.back().ext});
    }
    void OnCallIsSplit(uint64_t id, uint64_t first, const PartyInfo&, uint64_t second,
                       const PartyInfo&) override {
        Add({"split", id, 0, std::to_string(first) + "/" + std::to_string(second)});
    }

    std::vector<OwnerEvent> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<OwnerEvent> Events(const std::string& what) const {
        std::vector<OwnerEvent> out;
        for (const OwnerEvent& e : Events()) {
            if (e.what == what) {
                out.push_back(e);
            }
        }
        return out;
    }
    // Waits until at least count events of this kind came.
    bool WaitFor(const std::string& what, size_t count = 1, int timeoutMs = kWaitMs) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            size_t n = 0;
            for (const OwnerEvent& e : events_) {
                n += e.what == what ? 1 : 0;
            }
            return n >= count;
        });
    }

private:
    void Add(OwnerEvent event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<OwnerEvent> events_;
};

// Keeps the exchange clients' trace lines while it lives. The sink is process-wide, so one
// recorder at a time; lines traced by a network thread while it goes away are dropped safely.
// A recorder can also hold the thread that traces a given line until the test lets it go (or
// kWaitMs pass), to make callers meet a link at that point.
class TraceRecorder {
public:
    TraceRecorder() {
        {
            std::lock_guard lock(InstanceMutex());
            Instance() = this;
        }
        ExtCCManager::SetTraceSink(&Keep);
    }
    ~TraceRecorder() {
        ExtCCManager::SetTraceSink(nullptr);
        {
            std::lock_guard lock(InstanceMutex());
            Instance() = nullptr;
        }
        // A thread already in Keep holds this recorder's lock or waits in a hold.
        std::unique_lock lock(mutex_);
        hold_.clear();
        changed_.notify_all();
        changed_.wait(lock, [this] { return holding_ == 0; });
    }
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    // Waits until count lines that contain part were traced.
    bool WaitFor(const std::string& part, size_t count = 1, int timeoutMs = kWaitMs) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            size_t found = 0;
            for (const std::string& line : lines_) {
                found += line.find(part) != std::string::npos ? 1 : 0;
            }
            return found >= count;
        });
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

    // From now on, a thread that traces a line containing part waits there until Release.
    void HoldAt(const std::string& part) {
        std::lock_guard lock(mutex_);
        hold_ = part;
    }
    // Waits until a thread is held.
    bool WaitHeld() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                 [this] { return holding_ > 0; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        hold_.clear();
        changed_.notify_all();
    }

private:
    static std::mutex& InstanceMutex() {
        static std::mutex mutex;
        return mutex;
    }
    static TraceRecorder*& Instance() {
        static TraceRecorder* instance = nullptr;
        return instance;
    }
    static void Keep(const char* line) {
        std::unique_lock instanceLock(InstanceMutex());
        TraceRecorder* recorder = Instance();
        if (recorder == nullptr) {
            return;
        }
        // Taken before the instance lock goes, so the recorder's end waits for this thread.
        std::unique_lock lock(recorder->mutex_);
        instanceLock.unlock();
        recorder->lines_.emplace_back(line);
        recorder->changed_.notify_all();
        const std::string& hold = recorder->hold_;
        if (!hold.empty() && recorder->lines_.back().find(hold) != std::string::npos) {
            ++recorder->holding_;
            recorder->changed_.notify_all();
            recorder->changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                        [recorder] { return recorder->hold_.empty(); });
            --recorder->holding_;
            recorder->changed_.notify_all();
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::string hold_;
    int holding_ = 0;
};

inline std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

// The three sign-in texts for a user, as the console computes them.
struct SignIn {
    std::string user;
    std::string time;
    std::string digest;

    static SignIn For(const std::string& user, const std::string& password) {
        char text[128];
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &local);
        return {user, text, Md5Hex(user + password + text + kClientIdentifier)};
    }
};

constexpr char kUser[] = "200";
constexpr char kPassword[] = "secret";

inline bool Connect(ExtCCManager& client, uint16_t port, int requestTimeout = 20,
                    const std::string& host = "127.0.0.1",
                    const std::string& password = kPassword) {
    const SignIn signIn = SignIn::For(kUser, password);
    return client.SConnect(host, port, requestTimeout, signIn.user, signIn.time, signIn.digest);
}

// A request of any row with a string id and further values, written the way the console writes
// its requests; its answer is read as a plain answer (the id, anything after it).
class TestRequest : public XmlRpcRequestMethod {
public:
    // id 0: the document carries no id (as the sign-in messages).
    TestRequest(int index, uint64_t id) : XmlRpcRequestMethod(index) {
        if (id != 0) {
            SetId(id);
        }
    }

    TestRequest& Add(const std::string& text) {
        auto value = std::make_unique<XmlRpcValueString>();
        value->Set(text);
        values_.push_back(std::move(value));
        return *this;
    }
    TestRequest& Add(int32_t number) {
        auto value = std::make_unique<XmlRpcValueInt>();
        value->Set(number);
        values_.push_back(std::move(value));
        return *this;
    }
    // Answers are read as the request class of this row reads them (a typed answer, or a fault).
    TestRequest& TypedAnswers() {
        typed_ = true;
        return *this;
    }
    // The document cannot be produced (a required value is missing).
    TestRequest& Unwritable() {
        unwritable_ = true;
        return *this;
    }

    bool toXml(std::string& out) const override {
        if (unwritable_ || !XmlRpcMethod::toXml(out)) {
            return false;
        }
        WriteHeader(out);
        out += "<params>\r\n";
        WriteParam(out, id_.get());
        for (const auto& value : values_) {
            WriteParam(out, value.get());
        }
        out += "</params>\r\n</methodCall>\r\n\r\n";
        return true;
    }
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override {
        if (typed_) {
            if (auto real = CreateMethodByIndex(GetMethodIndex())) {
                return real->newResponse(fault);
            }
        }
        return XmlRpcRequestMethod::newResponse(fault);
    }
    bool parseParams(XMLNavigator&) override { return false; }
    void execute(IRpcCallback&) override {}

private:
    std::vector<std::unique_ptr<XmlRpcValue>> values_;
    bool unwritable_ = false;
    bool typed_ = false;
};

inline std::unique_ptr<TestRequest> MakeRequest(int index, uint64_t id) {
    return std::make_unique<TestRequest>(index, id);
}

// The whole of a file, empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes the test exchange generates for a file of {"size": n}: a pattern that shows a byte
// lost or out of place.
inline std::string Generated(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

}  // namespace calls_test
