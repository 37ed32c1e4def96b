#pragma once

#include <cstdint>

// How a synchronous request or file transfer ended, for the caller that waited for it.
enum class TransferError : int32_t {
    NoError = 0,
    TimedOut = 1,           // no answer within the wait
    NothingToTransfer = 2,  // the exchange reported size 0
    FileError = 3,          // the local file could not be opened or written whole
    Refused = 4,            // the exchange did not take the upload
    TooLarge = 5,           // the exchange announced more than the link, or the listing, allows
    DownloadRefused = 6,    // the exchange answered the download with "FAILED"
    Overrun = 7,            // the exchange sent more bytes than it announced
};

// The cause in words, for the log.
const char* TransferErrorText(TransferError error);
