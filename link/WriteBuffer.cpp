/*
 * Keeps one growing string of documents, with start_ marking how far the socket has taken it. Add
 * appends a document's XML, and Flush hands the text from start_ to send or SSL_write until it is
 * all taken, the socket would block, or the write fails. A full flush resets the string.
 */
#include "link/WriteBuffer.h"

#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "link/LinkStream.h"
#include "link/LinkTrace.h"
#include "link/TlsContext.h"

WriteBuffer::WriteBuffer(size_t maxPending) : maxPending_(maxPending) {
    text_.reserve(16384);
}

WriteBuffer::Added WriteBuffer::Add(const XmlRpcMethod& method) {
    const size_t mark = text_.size();
    if (!method.toXml(text_)) {
        // A failed document is cut back to the mark, so no partial XML reaches the socket.
        text_.resize(mark);
        return Added::Unwritable;
    }
    // The bound applies to what is untaken after appending. With start_ at 1000, size 9000 and
    // maxPending 4096, 8000 bytes wait, so the result is OverBound, though the document stays in.
    return text_.size() - start_ > maxPending_ ? Added::OverBound : Added::Yes;
}

bool WriteBuffer::Flush(int handle, SSL* ssl) {
    while (start_ < text_.size()) {
        const char* data = text_.data() + start_;
        const size_t left = text_.size() - start_;
        long written;
        if (ssl != nullptr) {
            ERR_clear_error();
            const int result =
                SSL_write(ssl, data, static_cast<int>(std::min<size_t>(left, 1u << 30)));
            if (result <= 0) {
                const int error = SSL_get_error(ssl, result);
                if (error == SSL_ERROR_WANT_WRITE) {
                    waitsFor_ = POLLOUT;
                    return true;
                }
                if (error == SSL_ERROR_WANT_READ) {
                    waitsFor_ = POLLIN;
                    return true;
                }
                LinkTrace("RPCProcessing: TLS write failed (%d, %s)\n", error,
                          TlsContext::TakeErrorText(nullptr).c_str());
                return false;
            }
            written = result;
        } else {
            written = send(handle, data, left, MSG_NOSIGNAL);
            if (written < 0) {
                if (LinkStream::WouldBlock(errno)) {
                    waitsFor_ = POLLOUT;
                    return true;
                }
                LinkTrace("RPCProcessing: write failed (%s)\n", std::strerror(errno));
                return false;
            }
        }
        start_ += static_cast<size_t>(written);
    }
    Clear();
    return true;
}

void WriteBuffer::Clear() {
    text_.clear();
    start_ = 0;
    waitsFor_ = 0;
}
