#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/CapturedLog.h"
#include "support/UpdateServer.h"
#include "update/UpdateSession.h"
#include "update/UpdateSteps.h"
#include "update/UpdaterStatus.h"

namespace {

constexpr const char* kOwnVersion = "2.3.40.500";
// Bounds only a hang reaches.
constexpr auto kHangBound = std::chrono::seconds(30);

namespace fs = std::filesystem;

class UpdateAgainstServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Start(kUpdateKeyHex)) << server_.LastError();
        // The pid and test name keep concurrent runs and tests apart; removing first clears what
        // an ended run left.
        folder_ = fs::temp_directory_path() /
                  ("halyx-update-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        server_.Stop();
        fs::remove_all(folder_);
    }

    UpdateSteps::CheckInput Input(const std::string& behaviour) const {
        UpdateSteps::CheckInput input;
        input.baseUrl = server_.BaseUrl(behaviour);
        input.ownVersion = kOwnVersion;
        // The test key and IV must parse, since the optional is dereferenced without a check.
        input.key = *UpdateDescription::CipherKey::FromHex(kUpdateKeyHex, kUpdateIvHex);
        // A low-speed bound of 60 seconds, far above any pause of these checks.
        input.http.lowSpeedSeconds = 60;
        return input;
    }

    int Check(const std::string& behaviour) {
        return UpdateSteps::Check(Input(behaviour), session_, abort_);
    }

    // Both take the folder with a trailing slash, so LocalPath names the file that Download
    // writes.
    UpdateSteps::DownloadInput DownloadInput() const { return {folder_.string() + "/", {}}; }

    std::string LocalPath() const { return UpdateSteps::LocalPath(folder_.string() + "/"); }

    UpdateServer server_;
    UpdateSession session_;
    std::atomic<bool> abort_{false};
    fs::path folder_;
};

TEST_F(UpdateAgainstServer, CheckFindsAnUpdateOnlyForANewerVersion) {
    // A newer version is offered and recorded: its number, a 32-character digest and the updater's
    // URL.
    EXPECT_EQ(kUpdateAvailable, Check("version=2.3.40.501"));
    EXPECT_EQ("2.3.40.501", session_.NewVersion());
    EXPECT_EQ(32u, session_.ExpectedDigest().size());
    EXPECT_NE(std::string::npos, session_.LastUrl().find(UpdateSession::UpdaterFileName()));

    struct Row {
        const char* behaviour;
        int status;
    };
    // An equal or older version offers nothing, and so does one with other than four parts, 2.4 or
    // 2.3.40.500.1, even where it would read as newer.
    const Row rows[] = {
        {"version=2.3.40.500", kUpdateNotRequired},
        {"version=2.3.40.499", kUpdateNotRequired},
        {"version=2.4", kUpdateNotRequired},
        {"version=2.3.40.500.1", kUpdateNotRequired},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        EXPECT_EQ(row.status, Check(row.behaviour));
    }
}

TEST_F(UpdateAgainstServer, EachFailureOfTheServerHasItsCode) {
    struct Row {
        const char* behaviour;
        int status;
    };
    // Each behaviour breaks one part of the description or of the updater's transfer, and each
    // maps to exactly one status.
    const Row rows[] = {
        {"conf=404", kUpdateConfigInvalid},
        {"conf=nolength", kUpdateSessionFailure},
        {"conf=empty", kUpdateConfigDownloadFailed},
        {"conf=oversized", kUpdateConfigInvalid},  // longer than its buffer: never an overflow
        {"conf=garbage", kUpdateConfigInvalid},
        {"conf=oneline", kUpdateConfigInvalid},
        {"conf=emptydigest", kUpdateConfigInvalid},
        {"version=2.3.40.501,updater=404", kUpdateUpdaterDownloadFailed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        EXPECT_EQ(row.status, Check(row.behaviour));
    }
}

TEST_F(UpdateAgainstServer, CheckFailsWithoutAServerOrAUsableAddress) {
    UpdateSteps::CheckInput input = Input("version=2.3.40.501");
    const uint16_t port = server_.Port();
    server_.Stop();
    // The port was the server's a moment ago and now refuses, so the connect fails with error 7.
    input.baseUrl = "http://127.0.0.1:" + std::to_string(port) + "/dl/protected/Halyx_Update/";
    {
        // The log says what the failure's number means here.
        CapturedLog log;
        EXPECT_EQ(kUpdateInternetFailure, UpdateSteps::Check(input, session_, abort_));
        const std::string text = log.Text();
        // The log spells out the cause behind the status: the connect call failed with error 7.
        EXPECT_NE(std::string::npos, text.find("Failed in call to InternetConnect, Error:7\n"));
        EXPECT_NE(std::string::npos, text.find("[UPDATE] Error 7: Couldn't connect to server\n"))
            << text;
    }
    // Another scheme is refused before anything is sent, a name lookup included.
    input.baseUrl = "ftp://127.0.0.1/dl/";
    {
        CapturedLog log;
        EXPECT_EQ(kUpdateInternetFailure, UpdateSteps::Check(input, session_, abort_));
        EXPECT_NE(std::string::npos,
                  log.Text().find("Failed to parse the URL: ftp://127.0.0.1/dl/"))
            << log.Text();
    }
}

TEST(UpdateUrl, OnlyAnAddressWithoutASchemeIsTakenAsHttp) {
    struct Row {
        const char* url;
        std::optional<std::string> parsed;
    };
    const Row rows[] = {
        {"http://127.0.0.1:8080/dl/a.txt", "http://127.0.0.1:8080/dl/a.txt"},
        {"HTTPS://127.0.0.1/dl/", "https://127.0.0.1/dl/"},
        {"127.0.0.1:8080/dl/", "http://127.0.0.1:8080/dl/"},
        {"127.0.0.1/dl/?next=ftp://127.0.0.1/", "http://127.0.0.1/dl/?next=ftp://127.0.0.1/"},
        {"ftp://127.0.0.1/dl/", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"ldap://127.0.0.1/", std::nullopt},
        {"ftp://127.0.0.1:99999/dl/", std::nullopt},
        {"http://", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(row.parsed, UpdateHttp::ParseUrl(row.url));
    }
}

TEST_F(UpdateAgainstServer, ADescriptionEncipheredWithAnotherKeyOffersNothing) {
    UpdateSteps::CheckInput input = Input("version=2.3.40.501");
    input.key = UpdateDescription::CipherKey::Default();
    const int status = UpdateSteps::Check(input, session_, abort_);
    // A wrong key may leave the description unreadable or read as no newer version; either way no
    // update is offered.
    EXPECT_TRUE(status == kUpdateConfigInvalid || status == kUpdateNotRequired) << status;
}

TEST_F(UpdateAgainstServer, AnAbortedCheckNeverStartsAndRequestsCarryTheClientsHeaders) {
    // An abort already set makes Check return kUpdateNotRequired before any request is sent.
    abort_ = true;
    EXPECT_EQ(kUpdateNotRequired, Check("version=2.3.40.501"));
    abort_ = false;
    ASSERT_EQ(kUpdateAvailable, Check("version=2.3.40.501"));

    std::string answer;
    // The server lists what it received as JSON; only the second check's two requests are there.
    ASSERT_EQ(0, UpdateHttp::FetchDescription(server_.RequestsUrl(), answer));
    const auto requests = nlohmann::json::parse(answer);
    ASSERT_EQ(2u, requests.size());  // the aborted check sent nothing
    for (const auto& request : requests) {
        SCOPED_TRACE(request.dump());
        EXPECT_EQ("GET", request["method"]);
        const auto& headers = request["headers"];
        EXPECT_EQ("HalyxUpdateAgent", headers.value("user-agent", ""));
        EXPECT_EQ("*/*", headers.value("accept", ""));
        EXPECT_EQ("no-cache", headers.value("cache-control", ""));
        // Each request names the agent, takes any type, refuses cached answers and carries no
        // credentials.
        EXPECT_FALSE(headers.contains("authorization"));
    }
}

TEST_F(UpdateAgainstServer, DownloadReportsProgressAndVerifiesTheDigest) {
    ASSERT_EQ(kUpdateAvailable, Check("version=2.3.40.501,size=200000"));
    std::vector<int> progress;
    const auto outcome = UpdateSteps::Download(DownloadInput(), session_, abort_,
                                               [&](int p) { progress.push_back(p); });
    EXPECT_EQ(UpdateHttp::DownloadOutcome::kDone, outcome.endCode);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(100, progress.back());
    for (size_t i = 1; i < progress.size(); ++i) {
        // Strictly rising, so no percentage is reported twice; with the check above, the last is
        // 100.
        EXPECT_LT(progress[i - 1], progress[i]);  // each percentage once, rising
    }
    // The downloaded file is readable and writable by its owner alone, mode 0600.
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
              fs::status(LocalPath()).permissions() & fs::perms::all);
    std::ifstream file(LocalPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(UpdateServer::UpdaterBytes(200000), bytes);
    // Verify answers kUpdateAvailable when the file's digest matches the session's.
    EXPECT_EQ(kUpdateAvailable, UpdateSteps::Verify(LocalPath(), session_.ExpectedDigest()));
}

TEST_F(UpdateAgainstServer, DownloadWithoutALengthShowsNoPercentageAndStillVerifies) {
    ASSERT_EQ(kUpdateAvailable, Check("version=2.3.40.501,updater=nolength"));
    std::vector<int> progress;
    const auto outcome = UpdateSteps::Download(DownloadInput(), session_, abort_,
                                               [&](int p) { progress.push_back(p); });
    EXPECT_EQ(UpdateHttp::DownloadOutcome::kDone, outcome.endCode);
    // Without a length no percentage can be computed, so none is reported, yet the file is whole.
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(kUpdateAvailable, UpdateSteps::Verify(LocalPath(), session_.ExpectedDigest()));
}

TEST_F(UpdateAgainstServer, ADifferentFileOrDigestIsAMismatch) {
    // Both behaviours let the download finish but leave the file and the recorded digest
    // disagreeing.
    for (const char* behaviour :
         {"version=2.3.40.501,updater=wrongdigest", "version=2.3.40.501,conf=upperdigest"}) {
        SCOPED_TRACE(behaviour);
        ASSERT_EQ(kUpdateAvailable, Check(behaviour));
        const auto outcome = UpdateSteps::Download(DownloadInput(), session_, abort_, {});
        EXPECT_EQ(UpdateHttp::DownloadOutcome::kDone, outcome.endCode);
        EXPECT_EQ(kUpdateChecksumMismatch,
                  UpdateSteps::Verify(LocalPath(), session_.ExpectedDigest()));
    }
    // A file that is not there is a mismatch too, not a separate error.
    EXPECT_EQ(kUpdateChecksumMismatch,
              UpdateSteps::Verify((folder_ / "missing").string(), session_.ExpectedDigest()));
}

TEST_F(UpdateAgainstServer, AbortStopsAStalledDownloadAndRemovesThePartialFile) {
    // The server stops sending partway, so the download is still running when abort is set.
    ASSERT_EQ(kUpdateAvailable, Check("version=2.3.40.501,updater=stall,size=300000"));
    std::mutex mutex;
    std::condition_variable changed;
    int seen = 0;
    auto download = std::async(std::launch::async, [&] {
        return UpdateSteps::Download(DownloadInput(), session_, abort_, [&](int p) {
            // seen is shared with the download's thread, so it is written and read under the
            // mutex.
            std::lock_guard lock(mutex);
            seen = p;
            changed.notify_all();
        });
    });
    {
        std::unique_lock lock(mutex);
        // Waits, bounded, until progress reaches 30, so the partial file exists before the abort.
        ASSERT_TRUE(changed.wait_for(lock, kHangBound, [&] { return seen >= 30; }));
    }
    EXPECT_TRUE(fs::exists(LocalPath()));
    abort_ = true;
    // The download must notice the flag and return within the bound, with kAborted and the partial
    // file removed.
    ASSERT_EQ(std::future_status::ready, download.wait_for(kHangBound));
    const auto outcome = download.get();
    EXPECT_EQ(UpdateHttp::DownloadOutcome::kAborted, outcome.endCode);
    EXPECT_FALSE(fs::exists(LocalPath()));
}

TEST_F(UpdateAgainstServer, AStalledTransferEndsOnItsLowSpeedTimeOut) {
    ASSERT_EQ(kUpdateAvailable, Check("version=2.3.40.501,updater=stall"));
    UpdateSteps::DownloadInput input = DownloadInput();
    // A one-second low-speed bound makes the stall end the transfer as broken instead of waiting
    // on.
    input.http.lowSpeedSeconds = 1;
    const auto outcome = UpdateSteps::Download(input, session_, abort_, {});
    EXPECT_EQ(UpdateHttp::DownloadOutcome::kBroken, outcome.endCode);
    EXPECT_EQ(kUpdateUpdaterDownloadFailed, outcome.result);
    EXPECT_FALSE(fs::exists(LocalPath()));
}

TEST_F(UpdateAgainstServer, DownloadThatCannotStart) {
    // No check before: the session names no server.
    auto outcome = UpdateSteps::Download(DownloadInput(), session_, abort_, {});
    // With no check the session names no server, so nothing starts and the result is
    // kUpdateInternetFailure.
    EXPECT_EQ(UpdateHttp::DownloadOutcome::kNotStarted, outcome.endCode);
    EXPECT_EQ(kUpdateInternetFailure, outcome.result);

    ASSERT_EQ(kUpdateAvailable, Check("version=2.3.40.501"));
    // The update folder's place is taken by a file: no folder, no verdict.
    std::ofstream((folder_ / "blocked").string()) << "x";
    // This case ends as kAborted with kUpdateSuccess, unlike a file that cannot be created below.
    outcome =
        UpdateSteps::Download({(folder_ / "blocked").string() + "/", {}}, session_, abort_, {});
    EXPECT_EQ(UpdateHttp::DownloadOutcome::kAborted, outcome.endCode);
    EXPECT_EQ(kUpdateSuccess, outcome.result);

    // The download file cannot be created where a folder stands.
    fs::create_directories(LocalPath());
    // Creating the file fails before any transfer, so the outcome is kNotStarted with
    // kUpdateFileWriteFailed.
    outcome = UpdateSteps::Download(DownloadInput(), session_, abort_, {});
    EXPECT_EQ(UpdateHttp::DownloadOutcome::kNotStarted, outcome.endCode);
    EXPECT_EQ(kUpdateFileWriteFailed, outcome.result);
}

}  // namespace

namespace {

// An https update server is trusted like the exchange: its certificate must come from a trusted
// authority and name the host; the client never falls back to an unverified link.
TEST(UpdateOverHttps, TheServerIsVerified) {
    const std::string certs = HALYX_TEST_CERTS;
    struct Row {
        const char* what;
        const char* cert;
        bool trustTheTestAuthority;
        int status;
    };
    // Only the server certificate with the test authority's file passes; a rogue authority file,
    // another host's name or an unknown issuer each end the check with kUpdateSessionFailure.
    const Row rows[] = {
        {"trusted and named", "server", true, kUpdateAvailable},
        {"not trusted here", "server", false, kUpdateSessionFailure},
        {"another host's name", "wrongname", true, kUpdateSessionFailure},
        {"an unknown authority", "untrusted", true, kUpdateSessionFailure},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        UpdateServer server;
        // Each row starts its own server with that row's certificate and key from the certificate
        // folder.
        ASSERT_TRUE(server.Start(kUpdateKeyHex, certs + "/" + row.cert + ".pem",
                                 certs + "/" + row.cert + ".key"))
            << server.LastError();
        UpdateSession session;
        std::atomic<bool> abort{false};
        UpdateSteps::CheckInput input;
        input.baseUrl = server.BaseUrl("version=2.3.40.501");
        input.ownVersion = kOwnVersion;
        input.key = *UpdateDescription::CipherKey::FromHex(kUpdateKeyHex, kUpdateIvHex);
        // A file of authorities stands in for the system's store, which knows nothing of these.
        input.http.caFile = row.trustTheTestAuthority ? certs + "/ca.pem" : certs + "/rogue-ca.pem";
        EXPECT_EQ(row.status, UpdateSteps::Check(input, session, abort));
    }
}

}  // namespace
