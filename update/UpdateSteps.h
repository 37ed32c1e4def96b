#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "update/UpdateDescription.h"
#include "update/UpdateHttp.h"

class UpdateSession;

// The work of the update dialog's two threads, without the dialog: the check of the server and
// the download of the updater program, and the verification of what was downloaded.
namespace UpdateSteps {

// The description's name beside the base address.
inline constexpr const char* kDescriptionName = "halyxupdate_pro_x64.conf";

struct CheckInput {
    std::string baseUrl;     // ends with the download path
    std::string ownVersion;  // the console's version text
    UpdateDescription::CipherKey key;
    UpdateHttp::Options http;
};

// Fetches and reads the description, compares its version with the console's and, when it is
// newer, asks whether the updater program is on the server. The status code (UpdaterStatus):
// 8 when an update can be downloaded, 9 when none is needed (or the abort flag was set before
// the check began), a failure code otherwise. Leaves the session filled for a download.
int Check(const CheckInput& input, UpdateSession& session, const std::atomic<bool>& abort);

struct DownloadInput {
    std::string appDataFolder;  // ends with '/'; the updater goes into its "Update" folder
    UpdateHttp::Options http;
};

// The updater's local path: the application-data folder, "Update", the file name.
std::string LocalPath(const std::string& appDataFolder);

// Downloads the updater from where the last check left the session. A folder that cannot be
// created ends the download at once (end code 1, result 0) and is logged as the failure it is.
UpdateHttp::DownloadOutcome Download(const DownloadInput& input, const UpdateSession& session,
                                     const std::atomic<bool>& abort,
                                     const std::function<void(int)>& progress);

// The downloaded file's digest against the expected one: 8 when they match, 12 when not, 11
// when the digest cannot be computed.
int Verify(const std::string& path, const std::string& expectedDigest);

}  // namespace UpdateSteps
