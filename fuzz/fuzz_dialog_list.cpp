// A received dialog list is read in one go when it is written the usual way, and as values
// otherwise. Whatever the text, both readings must deliver the same dialogs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DialogListReadings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Documents reach the parser cut at the first NUL.
    std::string array(reinterpret_cast<const char*>(data), size);
    array.resize(array.find('\0') == std::string::npos ? array.size() : array.find('\0'));
    const std::string received = dialoglist::ReadAsReceived(array);
    if (received == "unreadable") {
        return 0;
    }
    const std::string values = dialoglist::ReadAsValues(array);
    if (received != values) {
        std::fprintf(stderr, "read as received: %s\nread as values:   %s\n", received.c_str(),
                     values.c_str());
        std::abort();
    }
    return 0;
}
