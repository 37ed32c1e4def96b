/*
 * Maps each TransferError to a short phrase for the log, with one case for each of the eight named
 * values.
 */
#include "callcontrol/TransferError.h"

const char* TransferErrorText(TransferError error) {
    switch (error) {
        case TransferError::NoError:
            return "no answer, or the link ended";
        case TransferError::TimedOut:
            return "timed out";
        case TransferError::NothingToTransfer:
            return "nothing to transfer";
        case TransferError::FileError:
            return "local file error";
        case TransferError::Refused:
            return "refused";
        case TransferError::TooLarge:
            return "file too large";
        case TransferError::DownloadRefused:
            return "the exchange refused it";
        case TransferError::Overrun:
            return "the exchange sent more bytes than it announced";
    }
    // Reached only by a value outside the named ones, such as an int32_t cast in from elsewhere.
    return "unknown";
}
