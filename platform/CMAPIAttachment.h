#pragma once

#include <cstddef>

// One opened attachment of a MAPI item. Its data (PR_ATTACH_DATA_BIN) is read as a stream that
// can be opened again after it was closed.
class CMAPIAttachment {
public:
    virtual ~CMAPIAttachment() = default;

    // Opens the attachment's data for reading from its start; false when it has none.
    virtual bool OpenStream() = 0;
    // Up to size bytes into buffer; the count read, 0 at the end or when no stream is open.
    virtual size_t Read(void* buffer, size_t size) = 0;
    virtual void CloseStream() = 0;
};
