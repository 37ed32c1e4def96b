#pragma once

#include <openssl/ssl.h>

#include <cstddef>
#include <string>

#include "protocol/XmlRpcMethod.h"

// The text a link has written that its socket has not taken yet: documents are appended whole
// and handed to the socket (plain or TLS) as far as it takes them, in order. It bounds what the
// exchange leaves untaken, and says what a blocked write waits for.
//
// Threads: the network thread's own, as are the socket and the TLS connection it writes to.
class WriteBuffer {
public:
    enum class Added {
        Yes,         // the document is in the buffer
        Unwritable,  // the method made no document; nothing was appended
        OverBound,   // appended, but the exchange has left more than the bound untaken
    };

    // maxPending: the most untaken text that is not OverBound.
    explicit WriteBuffer(size_t maxPending);
    WriteBuffer(const WriteBuffer&) = delete;
    WriteBuffer& operator=(const WriteBuffer&) = delete;

    Added Add(const XmlRpcMethod& method);
    // Hands the text to the socket (through ssl when it is set) until it is all taken or the
    // socket would block; false when the socket failed, which ends the link. Writing to a peer
    // that has gone never raises SIGPIPE.
    bool Flush(int handle, SSL* ssl);
    bool HasOutput() const { return start_ < text_.size(); }
    // The poll events a blocked write waits for: POLLOUT, or POLLIN while TLS renegotiates; 0
    // when nothing is blocked.
    short WaitsFor() const { return waitsFor_; }
    // Forgets the text, for a new link.
    void Clear();

private:
    const size_t maxPending_;
    // Written text the socket has not taken yet: text_[start_, end).
    std::string text_;
    size_t start_ = 0;
    short waitsFor_ = 0;
};
