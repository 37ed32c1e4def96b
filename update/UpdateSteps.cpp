/*
 * Runs the update's three steps against the server and the disk. Check fetches, decrypts and
 * parses the description, stores its version and digest in the session and leaves the session
 * pointing at the updater's URL. Download reads only that URL from the session and writes the file
 * into the "Update" folder of the application-data folder. Verify compares the file's MD5 with the
 * expected digest. Check must therefore run before Download, and Download before Verify.
 */
#include "update/UpdateSteps.h"

#include "base/FileUtility.h"
#include "base/WriteLog.h"
#include "update/CompareVersions.h"
#include "update/FileDigest.h"
#include "update/UpdateSession.h"
#include "update/UpdaterStatus.h"

namespace UpdateSteps {

namespace {

// The address the session keeps: the parsed one, or the text itself when it does not parse.
std::string Locate(const std::string& url) {
    return UpdateHttp::ParseUrl(url).value_or(url);
}

}  // namespace

int Check(const CheckInput& input, UpdateSession& session, const std::atomic<bool>& abort) {
    if (abort.load()) {
        return kUpdateNotRequired;
    }
    const std::string descriptionUrl = input.baseUrl + kDescriptionName;
    // This is recorded before the fetch, so the session names the description's address if the
    // check ends here.
    session.SetLastUrl(Locate(descriptionUrl));
    std::string answer;
    // FetchDescription's codes 1 to 3 are already the status codes for the internet, session and
    // description-download failures, so they are returned as they are.
    if (int rc = UpdateHttp::FetchDescription(descriptionUrl, answer, input.http, &abort);
        rc != 0) {
        return rc;
    }
    // A server's not-found page can come back as a complete answer. Its text in the body is
    // therefore taken as a missing description.
    if (answer.find("404 Not Found") != std::string::npos) {
        WriteLog("Update error: Config file not found\n");
        return kUpdateConfigInvalid;
    }
    const std::optional<std::string> text = UpdateDescription::Decrypt(answer, input.key);
    if (!text) {
        WriteLog("Update error: Decrypt failed\n");
        return kUpdateConfigInvalid;
    }
    const UpdateDescription::Content content = UpdateDescription::Parse(*text);
    if (content.version.empty() || content.digest.empty()) {
        WriteLog("Update error: Invalid hash\n");
        return kUpdateConfigInvalid;
    }
    // The description is stored before the comparison, so the session holds the server's version
    // and digest even when no update is needed.
    session.SetDescription(content.version, content.digest);
    // Any result other than 1 from CompareVersions means the description's version is not the
    // newer one.
    if (CompareVersions(content.version, input.ownVersion) != 1) {
        return kUpdateNotRequired;
    }
    const std::string updaterUrl = input.baseUrl + UpdateSession::UpdaterFileName();
    // From here on the session's address is the updater's, which Download reads.
    session.SetLastUrl(Locate(updaterUrl));
    return UpdateHttp::CheckUpdaterFile(updaterUrl, input.http, &abort);
}

std::string LocalPath(const std::string& appDataFolder) {
    return appDataFolder + "Update/" + UpdateSession::UpdaterFileName();
}

UpdateHttp::DownloadOutcome Download(const DownloadInput& input, const UpdateSession& session,
                                     const std::atomic<bool>& abort,
                                     const std::function<void(int)>& progress) {
    using Outcome = UpdateHttp::DownloadOutcome;
    const std::string folder = input.appDataFolder + "Update";
    // An empty folder text is refused before any directory is touched, and so is a folder that
    // neither exists nor can be created.
    if (input.appDataFolder.empty() ||
        (!FileUtility::IsDirExist(folder) && FileUtility::CreateDir(folder) != 0)) {
        WriteLog("ERROR: Failed to create update directory.\n");
        // The result is end code kAborted with result 0, which the header's contract names for
        // this case.
        return {Outcome::kAborted, kUpdateSuccess};
    }
    Outcome outcome = UpdateHttp::Download(session.LastUrl(), LocalPath(input.appDataFolder), abort,
                                           progress, input.http);
    if (outcome.endCode == Outcome::kAborted) {
        WriteLog("Download aborted\n");
    }
    return outcome;
}

int Verify(const std::string& path, const std::string& expectedDigest) {
    uint64_t size = 0;
    const std::optional<std::string> digest = FileDigest::Md5OfFile(path, &size);
    if (!digest) {
        return kUpdateMd5Error;
    }
    // An empty digest skips the size line, although it still goes on to the comparison.
    if (!digest->empty()) {
        WriteLog("File size is %llu bytes\n", static_cast<unsigned long long>(size));
    }
    return FileDigest::Matches(*digest, expectedDigest) ? kUpdateAvailable
                                                        : kUpdateChecksumMismatch;
}

}  // namespace UpdateSteps
