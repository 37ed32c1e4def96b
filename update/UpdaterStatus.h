#pragma once

// The result of an update check, download or dialog; each code has the name the log prints.
enum UpdaterStatus : int {
    kUpdateSuccess = 0,
    kUpdateInternetFailure = 1,
    kUpdateSessionFailure = 2,
    kUpdateConfigDownloadFailed = 3,
    kUpdateUpdaterDownloadFailed = 4,
    kUpdateFileOpenFailed = 5,
    kUpdateFileWriteFailed = 6,
    kUpdateConfigInvalid = 7,
    kUpdateAvailable = 8,
    kUpdateNotRequired = 9,
    kUpdateConfirmed = 10,
    kUpdateMd5Error = 11,
    kUpdateChecksumMismatch = 12,
    kUpdateDownloadCanceled = 13,
    kUpdateNow = 14,
    kUpdateOnExit = 15,
};

inline constexpr int kUpdaterStatusCount = 16;

// The code's name ("Success" ... "UpdateOnExit"); "Unknown" outside 0 to 15.
const char* UpdaterStatusText(int status);
