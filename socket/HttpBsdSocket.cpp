/*
 * Reads an HTTP response over a BsdSocket in two stages: header lines are pulled through a fixed
 * read-ahead of kReadAheadSize bytes, and the body read empties that read-ahead before receiving
 * the rest straight into the caller's buffer. mBuffer and mBufferCount are the shared state: bytes
 * 0 to mBufferCount - 1 are received but not yet handed out. Body bytes that arrived with the last
 * header line therefore reach the body only if the header reads come first.
 */
#include "socket/HttpBsdSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "socket/SocketErrors.h"

HttpBsdSocket::HttpBsdSocket()
    : BsdSocket(true), mBuffer(std::make_unique<char[]>(kReadAheadSize)) {}

HttpBsdSocket::~HttpBsdSocket() = default;

int HttpBsdSocket::ReadHttpHeaderLine(char* line, int size, int timeout) {
    qvsock::SetThreadSocketError(0);
    if (line == nullptr || size < 1) {
        qvsock::SetThreadSocketError(EINVAL);
        Error("ReadHeaderLine", true);
        return -3;
    }
    char* held = mBuffer.get();
    auto* feed = static_cast<char*>(std::memchr(held, '\n', static_cast<size_t>(mBufferCount)));
    while (feed == nullptr) {
        // A line that does not fit the read-ahead can never be completed.
        if (mBufferCount >= kReadAheadSize) {
            // The error is reset to 0 so that a line too long for the read-ahead can be told apart
            // from a receive failure, which leaves its own error.
            qvsock::SetThreadSocketError(0);
            Error("ReadHeaderLine", true);
            return -3;
        }
        const int received = Receive(held + mBufferCount, kReadAheadSize - mBufferCount,
                                     static_cast<uint32_t>(timeout), 0);
        if (received < 1) {
            Error("ReadHeaderLine", true);
            return -3;
        }
        // Only the bytes just received are searched, since the earlier ones already held no LF.
        feed = static_cast<char*>(
            std::memchr(held + mBufferCount, '\n', static_cast<size_t>(received)));
        mBufferCount += received;
    }
    const int feedAt = static_cast<int>(feed - held);
    if (feedAt == 0 || held[feedAt - 1] != '\r') {
        return 0;
    }
    const int lineLength = feedAt + 1;
    // For example, with "OK\r\nX" held, the LF is at 3 and lineLength is 4; with size 3, only "OK"
    // and a NUL are written, yet all 4 bytes are consumed below.
    const int delivered = lineLength < size ? lineLength : size - 1;
    std::memcpy(line, held, static_cast<size_t>(delivered));
    line[delivered] = '\0';
    std::memmove(held, held + lineLength, static_cast<size_t>(mBufferCount - lineLength));
    mBufferCount -= lineLength;
    return delivered;
}

int HttpBsdSocket::ReadHttpResponse(char* body, int length, int timeout) {
    if (body == nullptr || length <= 0) {
        return 0;
    }
    char* held = mBuffer.get();
    // Bytes already read ahead are handed out first, so they come before any newly received data
    // in body.
    int delivered = std::min(mBufferCount, length);
    std::memcpy(body, held, static_cast<size_t>(delivered));
    std::memmove(held, held + delivered, static_cast<size_t>(mBufferCount - delivered));
    mBufferCount -= delivered;
    while (delivered < length) {
        // Each receive is capped at kReadAheadSize, so a body of 2500 bytes takes at least three
        // receives.
        const int wanted = std::min(length - delivered, kReadAheadSize);
        const int received = Receive(body + delivered, wanted, static_cast<uint32_t>(timeout), 0);
        if (received < 1) {
            break;
        }
        delivered += received;
    }
    return delivered;
}
