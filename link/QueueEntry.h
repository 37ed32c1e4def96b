#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "link/RequestWaiter.h"
#include "platform/Clock.h"
#include "protocol/XmlRpcMethod.h"

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// One outgoing message with its optional waiter and the file of a raw phase that follows it. A
// request operation builds it on its own stack and moves it into the client's send queue; moving
// leaves the source without method, waiter or files.
struct QueueEntry {
    QueueEntry() = default;
    explicit QueueEntry(std::unique_ptr<XmlRpcMethod> message,
                        std::shared_ptr<RequestWaiter> requestWaiter = nullptr);
    QueueEntry(QueueEntry&&) noexcept = default;
    QueueEntry& operator=(QueueEntry&&) noexcept = default;

    bool HasWaiter() const { return waiter != nullptr; }
    // Deletes the method and closes the files the entry still holds; the waiter stays shared.
    void Release();

    std::shared_ptr<RequestWaiter> waiter;
    std::unique_ptr<XmlRpcMethod> method;
    // When the document was written, on the client's clock.
    Clock::TimePoint sentTime{};
    // The file of the upload or download phase; the phase closes it. An entry that never reaches
    // its phase (failed before it was written) closes it when released.
    FileHandle uploadFile;
    FileHandle downloadFile;
    // The byte count of the phase.
    int64_t length = 0;
    // The phase did not move the whole file: whatever the exchange answers, the caller is not
    // told "OK".
    bool phaseFailed = false;
    // Why the local file failed the phase (errno), 0 when the file was not what failed.
    int phaseFileError = 0;
    // The client's own question whether the exchange is still there: nobody waits for it, and
    // its failure is told to nobody.
    bool liveness = false;
    // Drawn when the entry is built, so every entry of the process is told apart in traces.
    uint64_t serial = 0;
};
