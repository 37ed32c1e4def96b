#pragma once

#include <memory>

#include "socket/BsdSocket.h"
#include "socket/QvsockExport.h"

// A TCP socket that reads an HTTP response: header lines one at a time, then a body of known
// length. Bytes received past the end of a line wait in a read-ahead for the next read. The
// time-out of both reads goes to each BsdSocket::Receive as it is (mode 1 only).
class QVSOCK_EXPORT HttpBsdSocket : public BsdSocket {
public:
    static constexpr int kReadAheadSize = 1000;

    HttpBsdSocket();
    ~HttpBsdSocket() override;

    // The next line ended by CR LF into line (CR LF included, NUL after; a longer line is cut to
    // size - 1 bytes and its tail dropped). Returns the bytes placed; 0 when the next line ends
    // in a bare LF (it stays, so the next call sees it again); -3 when the socket fails, closes
    // or times out before a whole line arrived, or the line does not fit the read-ahead.
    int ReadHttpHeaderLine(char* line, int size, int timeout);
    // Up to length body bytes: the read-ahead first, then received bytes. Returns the bytes
    // placed, fewer when the peer closed, a receive timed out or failed. Read-ahead bytes beyond
    // length stay for the next read.
    int ReadHttpResponse(char* body, int length, int timeout);

    int ReadAheadCount() const { return mBufferCount; }

private:
    std::unique_ptr<char[]> mBuffer;
    int mBufferCount = 0;
};
