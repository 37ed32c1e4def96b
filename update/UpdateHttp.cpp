/*
 * Runs the updater's three HTTP transfers with libcurl. FetchDescription reads the description
 * into a bounded string; CheckUpdaterFile asks for the updater and stops at the first body byte,
 * so only the headers are judged; Download streams the updater into a file with progress reports
 * and an abort flag. Each first passes ParseUrl, which admits only http and https, then
 * Request::Open, which builds one GET handle with the shared headers, TLS checks, timeouts and the
 * abort flag that OnProgress polls. Failures are logged and mapped to the status codes of
 * UpdaterStatus.h, and IsConnectFailure tells failures before any connection apart from later
 * ones.
 */
#include "update/UpdateHttp.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "base/WriteLog.h"
#include "update/UpdateDescription.h"
#include "update/UpdaterStatus.h"

namespace UpdateHttp {

namespace {

// The failure lines keep the words they always had, named after the calls of another platform's
// HTTP library; the number in them is libcurl's, and this line says what it means.
void LogTransferError(CURLcode rc) {
    // Logs nothing for success, so callers can pass any result.
    if (rc != CURLE_OK) {
        WriteLog("[UPDATE] Error %d: %s\n", static_cast<int>(rc), curl_easy_strerror(rc));
    }
}

struct CurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

using Handle = std::unique_ptr<CURL, CurlFree>;
using HeaderList = std::unique_ptr<curl_slist, ListFree>;

// libcurl's global set-up is not safe beside other threads' first use; done once, first.
void GlobalInit() {
    // The static's initialiser runs once even when threads race, so curl_global_init is called at
    // most once per process.
    static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)rc;
}

// A transfer that never reached its server, as opposed to one that went wrong later.
bool IsConnectFailure(CURL* curl, CURLcode rc) {
    // These errors all arise before any connection exists. A timeout counts only when no
    // connection was made, because the low-speed limit can also time out a transfer that had
    // already reached its server.
    if (rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY ||
        rc == CURLE_COULDNT_CONNECT || rc == CURLE_UNSUPPORTED_PROTOCOL ||
        rc == CURLE_URL_MALFORMAT) {
        return true;
    }
    long connects = 0;
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
    return rc == CURLE_OPERATION_TIMEDOUT && connects == 0;
}

// A nonzero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK; a null flag
// never aborts.
int OnProgress(void* abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* flag = static_cast<const std::atomic<bool>*>(abort);
    return flag != nullptr && flag->load() ? 1 : 0;
}

// One GET with the client's headers; the caller adds its own callbacks.
struct Request {
    Handle curl;
    HeaderList headers;

    // The header list is kept in the Request instead of being freed here, because libcurl reads it
    // only during curl_easy_perform.
    bool Open(const std::string& url, const Options& options, const std::atomic<bool>* abort) {
        GlobalInit();
        curl.reset(curl_easy_init());
        if (!curl) {
            return false;
        }
        // Each append builds on the list before it; once one returns null the rest are skipped and
        // Open fails.
        curl_slist* list = curl_slist_append(nullptr, "Accept: */*");
        list = list ? curl_slist_append(list, "Cache-Control: no-cache") : nullptr;
        list = list ? curl_slist_append(list, "Pragma: no-cache") : nullptr;
        headers.reset(list);
        if (!headers) {
            return false;
        }
        CURL* c = curl.get();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(c, CURLOPT_USERAGENT, "HalyxUpdateAgent");
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
        // Only http and https may be fetched, and redirects may lead only to them, at most five
        // times.
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
        // Ignores any .netrc file, so no stored credentials are sent, and lets loopback addresses
        // bypass any configured proxy.
        curl_easy_setopt(c, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
        curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        // Checks the peer's certificate and host name with TLS 1.2 at least; caFile, when set,
        // replaces the default certificate authorities.
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        if (!options.caFile.empty()) {
            curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
        }
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
        // A transfer slower than 1 byte per second for lowSpeedSeconds ends with
        // CURLE_OPERATION_TIMEDOUT.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
        // libcurl then uses no signals for its timeouts, which matters in a process with several
        // threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        // Turns the transfer-info callback on, which is how the abort flag is polled; the
        // const_cast only fits libcurl's pointer type, and OnProgress only reads the flag.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abort));
        return true;
    }
};

struct DescriptionSink {
    std::string* answer;
    size_t limit;
};

// The limit is one byte less than kAnswerCapacity, which leaves room for the terminator. With a
// limit of 4095, an answer of 4000 bytes and a chunk of 200, 95 bytes are appended and 0 is
// returned.
size_t OnDescriptionData(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<DescriptionSink*>(user);
    const size_t bytes = size * count;
    const size_t room = sink->limit - sink->answer->size();
    sink->answer->append(data, std::min(bytes, room));
    // What does not fit is not read at all: the transfer ends here.
    return bytes <= room ? bytes : 0;
}

struct HeaderSink {
    std::string text;
};

// With redirects followed, every response's header lines arrive here and are appended, so the
// later 404 search covers the whole chain.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    static_cast<HeaderSink*>(user)->text.append(data, size * count);
    return size * count;
}

// Returning 0 ends the transfer with CURLE_WRITE_ERROR once the headers are in; an empty body
// never calls this and ends with CURLE_OK.
size_t OnFirstBodyByte(char*, size_t, size_t, void*) {
    // The headers are all the check needs.
    return 0;
}

// fd stays -1 until the first data arrives; openFailed and writeError let Download tell a file
// that was never made from a write that broke.
struct DownloadSink {
    const std::string* path;
    const std::atomic<bool>* abort;
    const std::function<void(int)>* progress;
    CURL* curl = nullptr;
    int fd = -1;
    uint64_t total = 0;
    int percent = 0;
    bool openFailed = false;
    int writeError = 0;
};

bool OpenTarget(DownloadSink& sink) {
    // The file is made only when data arrives, so a transfer that fails earlier leaves no file
    // behind; O_TRUNC replaces an earlier file, and 0600 lets only its owner read and write it.
    sink.fd = ::open(sink.path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (sink.fd < 0) {
        WriteLog("Failed to open the file to download into, Error:%d\n", errno);
        sink.openFailed = true;
        return false;
    }
    return true;
}

size_t OnDownloadData(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<DownloadSink*>(user);
    const size_t bytes = size * count;
    // The flag is also checked here, so an abort stops the transfer at the next chunk as well as
    // at the next progress call.
    if (sink->abort->load()) {
        return 0;
    }
    if (sink->fd < 0 && !OpenTarget(*sink)) {
        return 0;
    }
    size_t done = 0;
    // write may take fewer bytes than asked, so it is repeated until the whole chunk is written;
    // EINTR is retried, and a zero-byte write counts as EIO.
    while (done < bytes) {
        const ssize_t n = ::write(sink->fd, data + done, bytes - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            sink->writeError = n < 0 ? errno : EIO;
            WriteLog("An exception occured while writing: %d\n", sink->writeError);
            return 0;
        }
        done += static_cast<size_t>(n);
    }
    sink->total += bytes;
    curl_off_t length = -1;
    // The length is -1 when the server gave none, and then no progress is reported. With 5,000 of
    // 20,000 bytes written the report is 25; a server that sends more than it announced is capped
    // at 100. Reports are made only when the percentage changes.
    curl_easy_getinfo(sink->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > 0) {
        const uint64_t whole = sink->total * 100 / static_cast<uint64_t>(length);
        const int percent = static_cast<int>(std::min<uint64_t>(whole, 100));
        if (percent != sink->percent) {
            sink->percent = percent;
            // An empty progress function is skipped.
            if (*sink->progress) {
                (*sink->progress)(percent);
            }
        }
    }
    return bytes;
}

// Whether the text begins with a scheme and "://": an ASCII letter, then letters, digits, '+',
// '-' or '.'.
bool NamesScheme(const std::string& url) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const size_t end = url.find("://");
    if (end == std::string::npos || end == 0 || !letter(url[0])) {
        return false;
    }
    return std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(end), [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
}

}  // namespace

std::optional<std::string> ParseUrl(const std::string& url) {
    std::unique_ptr<CURLU, UrlFree> handle(curl_url());
    if (!handle) {
        return std::nullopt;
    }
    // Only an address without a scheme is taken as http: another scheme's address put behind
    // "http://" would read its scheme as a host name and send that to the name servers.
    const std::string candidate = NamesScheme(url) ? url : "http://" + url;
    // CURLU_NON_SUPPORT_SCHEME lets libcurl parse schemes it cannot fetch, so the check below can
    // refuse them by name.
    if (curl_url_set(handle.get(), CURLUPART_URL, candidate.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
        CURLUE_OK) {
        return std::nullopt;
    }
    char* scheme = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
        return std::nullopt;
    }
    const std::string name = scheme;
    curl_free(scheme);
    if (name != "http" && name != "https") {
        return std::nullopt;
    }
    char* full = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_URL, &full, 0) != CURLUE_OK) {
        return std::nullopt;
    }
    std::string parsed = full;
    curl_free(full);
    return parsed;
}

// The answer is cleared first, so every failure return leaves it empty. Transfer errors after a
// connection are logged and do not end the call: whatever arrived is kept, provided the response
// stated its length.
int FetchDescription(const std::string& url, std::string& answer, const Options& options,
                     const std::atomic<bool>* abort) {
    answer.clear();
    const std::optional<std::string> parsed = ParseUrl(url);
    if (!parsed) {
        WriteLog("Failed to parse the URL: %s\n", url.c_str());
        return kUpdateInternetFailure;
    }
    Request request;
    if (!request.Open(*parsed, options, abort)) {
        WriteLog("Failed in call to InternetConnect, Error:%d\n", 0);
        return kUpdateInternetFailure;
    }
    DescriptionSink sink{&answer, UpdateDescription::kAnswerCapacity - 1};
    curl_easy_setopt(request.curl.get(), CURLOPT_WRITEFUNCTION, OnDescriptionData);
    curl_easy_setopt(request.curl.get(), CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(request.curl.get());
    // A write error with a full answer comes from OnDescriptionData stopping at the limit, not
    // from the server.
    const bool cut = rc == CURLE_WRITE_ERROR && answer.size() == sink.limit;
    if (rc != CURLE_OK && !cut) {
        // A connect failure counts only when nothing arrived at all.
        if (IsConnectFailure(request.curl.get(), rc) && answer.empty()) {
            WriteLog("Failed in call to InternetConnect, Error:%d\n", static_cast<int>(rc));
            LogTransferError(rc);
            return kUpdateInternetFailure;
        }
        WriteLog("Failed in call to HttpSendRequest, Error:%d\n", static_cast<int>(rc));
        LogTransferError(rc);
    }
    curl_off_t length = -1;
    // The length libcurl reports is -1 when the response stated none, as with a chunked body; that
    // is a session failure, and any bytes that arrived are discarded.
    if (curl_easy_getinfo(request.curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) !=
            CURLE_OK ||
        length < 0) {
        WriteLog("Failed in call to HttpQueryInfo, Error:%d\n", static_cast<int>(rc));
        LogTransferError(rc);
        answer.clear();
        return kUpdateSessionFailure;
    }
    // A later transfer error is logged again, but the text that arrived is still returned.
    if (rc != CURLE_OK && !cut) {
        WriteLog("Failed in call to InternetReadFile, Error:%d\n", static_cast<int>(rc));
        LogTransferError(rc);
    }
    return answer.empty() ? kUpdateConfigDownloadFailed : 0;
}

// A URL that cannot be parsed counts here as an updater download failure, whereas FetchDescription
// counts it as an internet failure.
int CheckUpdaterFile(const std::string& url, const Options& options,
                     const std::atomic<bool>* abort) {
    const std::optional<std::string> parsed = ParseUrl(url);
    if (!parsed) {
        WriteLog("Failed to parse the URL: %s\n", url.c_str());
        return kUpdateUpdaterDownloadFailed;
    }
    Request request;
    if (!request.Open(*parsed, options, abort)) {
        WriteLog("Failed in call to InternetConnect, Error:%d\n", 0);
        return kUpdateInternetFailure;
    }
    HeaderSink headers;
    curl_easy_setopt(request.curl.get(), CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(request.curl.get(), CURLOPT_HEADERDATA, &headers);
    curl_easy_setopt(request.curl.get(), CURLOPT_WRITEFUNCTION, OnFirstBodyByte);
    const CURLcode rc = curl_easy_perform(request.curl.get());
    // CURLE_WRITE_ERROR is the expected end from OnFirstBodyByte; any error after headers arrived
    // is ignored, and the headers are judged.
    if (rc != CURLE_OK && rc != CURLE_WRITE_ERROR && headers.text.empty()) {
        if (IsConnectFailure(request.curl.get(), rc)) {
            WriteLog("Failed in call to InternetConnect, Error:%d\n", static_cast<int>(rc));
            LogTransferError(rc);
            return kUpdateInternetFailure;
        }
        WriteLog("Failed in call to HttpSendRequest, Error:%d\n", static_cast<int>(rc));
        LogTransferError(rc);
        return kUpdateUpdaterDownloadFailed;
    }
    if (headers.text.empty()) {
        WriteLog("Header not found\n");
        return kUpdateUpdaterDownloadFailed;
    }
    // Only the text "404 Not Found" anywhere in the headers fails the check; other error statuses
    // still report an available update.
    if (headers.text.find("404 Not Found") != std::string::npos) {
        WriteLog("Update error: Updater file not found\n");
        return kUpdateUpdaterDownloadFailed;
    }
    return kUpdateAvailable;
}

// A complete download returns the default-constructed outcome, and only after the file has been
// closed without error.
DownloadOutcome Download(const std::string& url, const std::string& path,
                         const std::atomic<bool>& abort, const std::function<void(int)>& progress,
                         const Options& options) {
    DownloadOutcome outcome;
    Request request;
    const std::optional<std::string> parsed = ParseUrl(url);
    if (!parsed || !request.Open(*parsed, options, &abort)) {
        WriteLog("Failed in call to InternetConnect, Error:%d\n", 0);
        return {DownloadOutcome::kNotStarted, kUpdateInternetFailure};
    }
    // An abort before the transfer starts leaves no file to remove.
    if (abort.load()) {
        return {DownloadOutcome::kAborted, 0};
    }
    DownloadSink sink{&path, &abort, &progress};
    sink.curl = request.curl.get();
    curl_easy_setopt(request.curl.get(), CURLOPT_WRITEFUNCTION, OnDownloadData);
    curl_easy_setopt(request.curl.get(), CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(request.curl.get(), CURLOPT_BUFFERSIZE, 16384L);
    const CURLcode rc = curl_easy_perform(request.curl.get());
    // An empty body never calls OnDownloadData, so the file is made here.
    if (rc == CURLE_OK && sink.fd < 0 && !abort.load()) {
        OpenTarget(sink);  // an empty updater is still a file to check
    }
    // Removes the file only when this call opened it; with fd at -1 nothing on disk is touched.
    auto closeAndRemove = [&] {
        if (sink.fd >= 0) {
            ::close(sink.fd);
            sink.fd = -1;
            std::remove(path.c_str());
        }
    };
    // An abort wins over every other result, even a completed transfer, and the partial file is
    // removed.
    if (abort.load()) {
        closeAndRemove();
        return {DownloadOutcome::kAborted, 0};
    }
    // The file was never opened, so there is nothing to remove.
    if (sink.openFailed) {
        return {DownloadOutcome::kNotStarted, kUpdateFileWriteFailed};
    }
    if (sink.writeError != 0) {
        closeAndRemove();
        return {DownloadOutcome::kBroken, kUpdateFileWriteFailed};
    }
    if (rc != CURLE_OK) {
        // A connect failure with no file is reported as not started; after data arrived, the
        // partial file is removed and the download counts as broken.
        if (IsConnectFailure(request.curl.get(), rc) && sink.fd < 0) {
            WriteLog("Failed in call to InternetConnect, Error:%d\n", static_cast<int>(rc));
            LogTransferError(rc);
            return {DownloadOutcome::kNotStarted, kUpdateInternetFailure};
        }
        WriteLog("Failed in call to InternetReadFile, Error:%d\n", static_cast<int>(rc));
        LogTransferError(rc);
        closeAndRemove();
        return {DownloadOutcome::kBroken, kUpdateUpdaterDownloadFailed};
    }
    // close can report write errors that were deferred, so a failure here also removes the file.
    if (::close(sink.fd) != 0) {
        WriteLog("An exception occured while writing: %d\n", errno);
        std::remove(path.c_str());
        return {DownloadOutcome::kBroken, kUpdateFileWriteFailed};
    }
    return outcome;
}

}  // namespace UpdateHttp
