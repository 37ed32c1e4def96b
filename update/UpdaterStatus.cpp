/*
 * Maps each UpdaterStatus code to the name the log prints, through a table indexed by the code's
 * value.
 */
#include "update/UpdaterStatus.h"

namespace {

// There is one entry per code, in enum order. The bound kUpdaterStatusCount ties the table's 16
// slots to the enum's 16 values.
constexpr const char* kTexts[kUpdaterStatusCount] = {
    "Success",
    "Internet connection failure",
    "Internet Session failure",
    "Failed to download config file",
    "Failed to download updater file",
    "Failed to open file",
    "Failed to write into file",
    "Config file is invalid",
    "Update is available",
    "Update not required",
    "Update confirmed",
    "MD5 error",
    "File checksum mismatch",
    "File download canceled",
    "UpdateNow",
    "UpdateOnExit",
};

}  // namespace

const char* UpdaterStatusText(int status) {
    // For example, -1 or 16 gives "Unknown" instead of reading outside the table.
    if (status < 0 || status >= kUpdaterStatusCount) {
        return "Unknown";
    }
    return kTexts[status];
}
