#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The update client's HTTP requests: a GET over HTTP/1.1 with the user agent
// "HalyxUpdateAgent", "Accept: */*" and no caching, never with credentials. https is verified
// like every TLS link of the console (certificate and host name, TLS 1.2 at least); only http
// and https are spoken, redirects included. Each request can be stopped from another thread
// through an abort flag, which also ends a stalled transfer, and a transfer that stays below one
// byte a second for the low-speed time fails on its own.
//
// The functions may run on any thread; each uses a handle of its own.
namespace UpdateHttp {

struct Options {
    long connectTimeoutSeconds = 30;
    long lowSpeedSeconds = 60;
    std::string caFile;  // empty: the system's authorities
};

// The URL with its scheme: as given when it names http or https, with "http://" in front when it
// names no scheme; nothing for another scheme or a text that does not parse.
std::optional<std::string> ParseUrl(const std::string& url);

// Fetches the description (at most UpdateDescription::kAnswerCapacity - 1 bytes are kept):
// 0 with the answer, 1 (the URL does not parse, the server cannot be reached), 2 (no answer,
// or one without a content length) or 3 (an empty answer).
int FetchDescription(const std::string& url, std::string& answer, const Options& options = {},
                     const std::atomic<bool>* abort = nullptr);

// Whether the updater program is on the server, from the answer's headers (the body is not
// read): 8 when the headers came and do not hold "404 Not Found", 4 when they hold it, when
// none came or the URL does not parse, 1 when the server cannot be reached.
int CheckUpdaterFile(const std::string& url, const Options& options = {},
                     const std::atomic<bool>* abort = nullptr);

// How a download ended, with the end codes of the download dialog.
struct DownloadOutcome {
    enum EndCode : int { kDone = 0, kAborted = 1, kNotStarted = 2, kBroken = 3 };
    int endCode = kDone;
    int result = 0;  // the status code the download leaves (see UpdaterStatus)
};

// Downloads the URL into the file at `path` (created owner-only, truncated), reporting the whole
// percentage through `progress` each time it changes (never without a content length, so the
// percentage stays 0 then). Aborted, or broken off by a failed read or write, the partial file
// is deleted. Ends: kDone; kAborted when the flag was set; kNotStarted (result 1 when the server
// cannot be reached, 6 when the file cannot be created); kBroken (result 4 read, 6 write).
DownloadOutcome Download(const std::string& url, const std::string& path,
                         const std::atomic<bool>& abort, const std::function<void(int)>& progress,
                         const Options& options = {});

}  // namespace UpdateHttp
