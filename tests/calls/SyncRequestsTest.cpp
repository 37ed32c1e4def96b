// The synchronous requests against the test exchange: the file list, the upload of a sound, and
// the downloads of a voice-mail message, the speed-dial file and the presence-status list, each
// with its success, its time-out on the injected clock and its failures.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include <gtest/gtest.h>

#include "CallControlTestSupport.h"
#include "CallsTestSupport.h"
#include "callcontrol/CCallControl.h"
#include "link/RawFilePhase.h"
#include "platform/ManualClock.h"
#include "support/TestExchange.h"

namespace sync_requests_test {

using namespace calls_test;
namespace fs = std::filesystem;

namespace {

class SyncRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestExchangeOptions options;
        options.scenario = Json(R"({"users": {"200": "secret"}})");
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
        folder_ = fs::temp_directory_path() /
                  ("halyx-sync-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        control_ = std::make_unique<CCallControl>(TargetHandle(), 0, clock_);
        ASSERT_TRUE(control_->Login("127.0.0.1", exchange_.Port(), 20, kUser, kPassword));
    }
    void TearDown() override {
        control_.reset();
        fs::remove_all(folder_);
    }

    // Runs a request on a thread of its own and moves the clock on until it returns; the
    // request's own wait is what ends it.
    template <class F>
    auto RunOutWait(F request, std::chrono::milliseconds step) {
        auto result = std::async(std::launch::async, request);
        EXPECT_TRUE(WaitUntil([&] {
            clock_.Advance(step);
            return result.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready;
        }));
        return result.get();
    }

    TestExchange exchange_;
    ManualClock clock_;
    fs::path folder_;
    std::unique_ptr<CCallControl> control_;
};

TEST_F(SyncRequestsTest, FileListKeepsTheStringsInOrder) {
    struct Row {
        const char* name;
        const char* stored;
        std::vector<std::string> files;
    };
    const Row rows[] = {
        {"strings around a number", R"(["ring.wav", 5, "hold.wav"])", {"ring.wav", "hold.wav"}},
        {"none", "[]", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(exchange_.Configure({{"files", {{"stored", Json(row.stored)}}}}));
        std::vector<std::string> files{"stale"};
        TransferError error = TransferError::Refused;
        const int since = exchange_.NextIndex();
        EXPECT_TRUE(control_->GetFiles("200", files, error));
        EXPECT_EQ(error, TransferError::NoError);
        EXPECT_EQ(files, row.files);
        auto request = exchange_.WaitDocument({{"method", "getfileslist"}}, since);
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->params[1], "200");
    }
}

TEST_F(SyncRequestsTest, FileListWithoutAnswerTimesOutAndAfterTheLinkEndedFails) {
    ASSERT_TRUE(exchange_.Configure(
        Json(R"({"rules": [{"method": "getfileslist", "action": "silent", "times": 1},
                           {"method": "getfileslist", "action": "close"}]})")));
    std::vector<std::string> files;
    TransferError error = TransferError::NoError;
    EXPECT_FALSE(RunOutWait([&] { return control_->GetFiles("200", files, error); },
                            std::chrono::seconds(1)));
    EXPECT_EQ(error, TransferError::TimedOut);

    // The end of the link releases the waiter at once, without a list.
    EXPECT_FALSE(control_->GetFiles("200", files, error));
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(WaitUntil([&] { return control_->GetLinkState() == LinkState::Idle; }));
    EXPECT_FALSE(control_->GetFiles("200", files, error));
}

TEST_F(SyncRequestsTest, UploadSendsTheFileUnderItsName) {
    const fs::path sound = folder_ / "ringback.wav";
    std::ofstream(sound, std::ios::binary) << Generated(2500);
    TransferError error = TransferError::Refused;
    const int since = exchange_.NextIndex();
    EXPECT_TRUE(control_->FileTransfer("200", sound.string(), error));
    EXPECT_EQ(error, TransferError::NoError);
    auto upload = exchange_.WaitDocument({{"kind", "upload"}}, since);
    ASSERT_TRUE(upload.has_value());
    EXPECT_EQ(upload->record["name"], "ringback.wav");
    EXPECT_EQ(upload->record["size"], 2500);
    EXPECT_EQ(upload->record["blocks"], 3);
    EXPECT_EQ(upload->Data(), Generated(2500));
}

TEST_F(SyncRequestsTest, UploadFailures) {
    const fs::path sound = folder_ / "ringback.wav";
    std::ofstream(sound, std::ios::binary) << "RIFF....";
    TransferError error = TransferError::NoError;

    EXPECT_FALSE(control_->FileTransfer("200", (folder_ / "missing.wav").string(), error));
    EXPECT_EQ(error, TransferError::FileError);

    ASSERT_TRUE(exchange_.Configure(Json(R"({"upload": {"result": false}})")));
    EXPECT_FALSE(control_->FileTransfer("200", sound.string(), error));
    EXPECT_EQ(error, TransferError::Refused);

    ASSERT_TRUE(exchange_.Configure(Json(R"({"upload": {"start": "NO"}})")));
    EXPECT_FALSE(control_->FileTransfer("200", sound.string(), error));
    EXPECT_EQ(error, TransferError::Refused);

    // Nothing moved, whatever the exchange answers afterwards.
    ASSERT_TRUE(exchange_.Configure(Json(R"({"upload": {"start": "NO", "result": true}})")));
    EXPECT_FALSE(control_->FileTransfer("200", sound.string(), error));
    EXPECT_EQ(error, TransferError::Refused);

    ASSERT_TRUE(exchange_.Configure(Json(R"({"upload": {"start": "OK", "result": null},
                 "rules": [{"method": "beginfiletransfer", "action": "silent"}]})")));
    EXPECT_FALSE(RunOutWait([&] { return control_->FileTransfer("200", sound.string(), error); },
                            std::chrono::seconds(1)));
    EXPECT_EQ(error, TransferError::TimedOut);
}

TEST_F(SyncRequestsTest, VoiceMailDownload) {
    ASSERT_TRUE(exchange_.Configure(Json(R"({"files": {"voicemail": {"size": 3000}}})")));
    const fs::path target = folder_ / "vm-7.wav";
    TransferError error = TransferError::Refused;
    const int since = exchange_.NextIndex();
    EXPECT_TRUE(control_->TransferVoiceMail("200", target.string(), 7, 0, error));
    EXPECT_EQ(error, TransferError::NoError);
    EXPECT_EQ(ReadFile(target), Generated(3000));
    auto size = exchange_.WaitDocument({{"method", "getvoicemailsize"}}, since);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->params[1], "200");
    EXPECT_EQ(size->params[2], 7);
    auto transfer = exchange_.WaitDocument({{"method", "transfervoicemail"}}, since);
    ASSERT_TRUE(transfer.has_value());
    EXPECT_EQ(transfer->params[3], 3000);
}

// The size answer is held against the size the mailbox list gave and against the largest voice
// message taken: over either, nothing is asked for and no file is made.
TEST_F(SyncRequestsTest, AVoiceMessageIsTakenOnlyWithinItsListedSize) {
    struct Row {
        const char* name;
        int64_t listed;
        int64_t announced;
        bool taken;
    };
    const Row rows[] = {
        {"as listed", 3000, 3000, true},
        {"smaller than listed", 5000, 3000, true},
        {"none listed", 0, 3000, true},
        {"a byte over the listing", 2999, 3000, false},
        {"200,000,000 for a listing of 48,044", 48044, 200'000'000, false},
        {"none listed, over the largest message", 0, CCallControl::kMaxVoiceMailSize + 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string files = R"({"files": {"voicemail": {"size": 3000, "announce": )" +
                                  std::to_string(row.announced) + "}}}";
        ASSERT_TRUE(exchange_.Configure(Json(files.c_str())));
        const fs::path target = folder_ / "vm.wav";
        fs::remove(target);
        TransferError error = TransferError::NoError;
        const int since = exchange_.NextIndex();
        EXPECT_EQ(control_->TransferVoiceMail("200", target.string(), 7, row.listed, error),
                  row.taken);
        EXPECT_EQ(fs::exists(target), row.taken);
        EXPECT_EQ(error, row.taken ? TransferError::NoError : TransferError::TooLarge);
        EXPECT_EQ(exchange_.Documents({{"method", "transfervoicemail"}}, since).empty(),
                  !row.taken);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()),
                  row.taken ? 1 : 0);
    }
}

// The exchange announces fewer bytes than the message has and sends on past them, where its
// answer belongs: the download fails at once for that cause, keeps no file, and ends the link,
// whose stream is out of step; it does not wait out its time as though nothing had come.
TEST_F(SyncRequestsTest, BytesPastTheAnnouncedSizeFailTheDownloadForWhatTheyAre) {
    struct Row {
        const char* name;
        int announced;
    };
    const Row rows[] = {
        {"inside the first block", 1000},
        {"at the end of a block", RawFilePhase::kBlockSize},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (control_->GetLinkState() != LinkState::Ready) {
            ASSERT_TRUE(control_->Login("127.0.0.1", exchange_.Port(), 20, kUser, kPassword));
        }
        ASSERT_TRUE(exchange_.Configure(
            {{"files", {{"voicemail", {{"size", 3000}, {"announce", row.announced}}}}}}));
        const fs::path target = folder_ / "vm.wav";
        TransferError error = TransferError::NoError;
        auto download = std::async(std::launch::async, [&] {
            return control_->TransferVoiceMail("200", target.string(), 7, 3000, error);
        });
        const bool ended = WaitUntil([&] {
            return download.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        });
        if (!ended) {
            // Only the request's own wait ends it now.
            clock_.Advance(std::chrono::hours(1));
        }
        EXPECT_TRUE(ended) << "the download waited for an answer the bytes hid";
        EXPECT_FALSE(download.get());
        EXPECT_EQ(error, TransferError::Overrun);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 0);
        EXPECT_TRUE(WaitUntil([&] { return control_->GetLinkState() == LinkState::Idle; }));
    }
}

TEST_F(SyncRequestsTest, VoiceMailDownloadFailures) {
    const fs::path target = folder_ / "vm.wav";
    TransferError error = TransferError::NoError;

    // Nothing to fetch: no local file is made.
    ASSERT_TRUE(exchange_.Configure(Json(R"({"files": {"voicemail": ""}})")));
    EXPECT_FALSE(control_->TransferVoiceMail("200", target.string(), 1, 0, error));
    EXPECT_EQ(error, TransferError::NothingToTransfer);
    EXPECT_FALSE(fs::exists(target));

    // The exchange reports failure: refused, and the bytes are not put in place.
    ASSERT_TRUE(exchange_.Configure(
        Json(R"({"files": {"voicemail": {"size": 100}}, "download": {"result": false}})")));
    EXPECT_FALSE(control_->TransferVoiceMail("200", target.string(), 1, 0, error));
    EXPECT_EQ(error, TransferError::DownloadRefused);
    EXPECT_FALSE(fs::exists(target));

    // Refused at its start, nothing moved: however the exchange answers, nothing is put in place.
    ASSERT_TRUE(exchange_.Configure(Json(R"({"download": {"start": "NO", "result": true}})")));
    EXPECT_FALSE(control_->TransferVoiceMail("200", target.string(), 1, 0, error));
    EXPECT_FALSE(fs::exists(target));

    ASSERT_TRUE(exchange_.Configure(Json(R"({"download": {"start": "OK", "result": null}})")));
    EXPECT_FALSE(
        control_->TransferVoiceMail("200", (folder_ / "no/such/dir.wav").string(), 1, 0, error));
    EXPECT_EQ(error, TransferError::FileError);

    // No size answer within 10 s.
    ASSERT_TRUE(exchange_.Configure(
        Json(R"({"rules": [{"method": "getvoicemailsize", "action": "silent"}]})")));
    EXPECT_FALSE(
        RunOutWait([&] { return control_->TransferVoiceMail("200", target.string(), 1, 0, error); },
                   std::chrono::seconds(1)));
    EXPECT_EQ(error, TransferError::TimedOut);
}

// The caller gave up on the size before the exchange answered; the answer then finds a waiter
// nobody waits on, which it leaves alone, and the link goes on.
TEST_F(SyncRequestsTest, AnswerAfterTheCallerGaveUpIsDropped) {
    ASSERT_TRUE(exchange_.Configure(Json(R"({"files": {"voicemail": {"size": 100}},
        "rules": [{"method": "getvoicemailsize", "action": "size", "file": "voicemail",
                   "delay_ms": 300}]})")));
    const fs::path target = folder_ / "late.wav";
    TransferError error = TransferError::NoError;
    const int since = exchange_.NextIndex();
    auto result = std::async(std::launch::async, [&] {
        return control_->TransferVoiceMail("200", target.string(), 1, 0, error);
    });
    ASSERT_TRUE(exchange_.WaitDocument({{"method", "getvoicemailsize"}}, since));
    // The size wait is 10 s, the request's own time-out 20 s: the answer still finds its entry.
    // After one size wait the clock moves in small steps, so a slow machine never carries it
    // past the request's own time-out.
    bool advanced = false;
    ASSERT_TRUE(WaitUntil([&] {
        clock_.Advance(
            std::chrono::milliseconds(advanced ? 100 : CCallControl::kVoiceMailSizeWaitMs));
        advanced = true;
        return result.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready;
    }));
    EXPECT_FALSE(result.get());
    EXPECT_EQ(error, TransferError::TimedOut);
    EXPECT_FALSE(fs::exists(target));

    // Answered behind the late size: the link took that answer in its stride.
    std::vector<std::string> files;
    EXPECT_TRUE(control_->GetFiles("200", files, error));
    EXPECT_EQ(error, TransferError::NoError);
}

TEST_F(SyncRequestsTest, DownloadWaitGrowsWithTheSize) {
    struct Row {
        const char* name;
        int size;
        int waitSeconds;
    };
    // Voice mail: the larger of size / 1,024 and 10 seconds.
    const Row rows[] = {{"5,000 bytes", 5000, 10}, {"20,480 bytes", 20480, 20}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(exchange_.Configure(
            {{"files", {{"voicemail", {{"size", row.size}}}}},
             {"rules", Json(R"([{"method": "transfervoicemail", "action": "silent"}])")}}));
        const fs::path target = folder_ / (std::to_string(row.size) + ".wav");
        TransferError error = TransferError::NoError;
        const int since = exchange_.NextIndex();
        auto result = std::async(std::launch::async, [&] {
            return control_->TransferVoiceMail("200", target.string(), 1, 0, error);
        });
        ASSERT_TRUE(exchange_.WaitDocument({{"method", "transfervoicemail"}}, since));
        // The exchange never answers: only the wait ends the transfer, and not before its time.
        clock_.Advance(std::chrono::seconds(row.waitSeconds) - std::chrono::milliseconds(1));
        EXPECT_EQ(result.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        clock_.Advance(std::chrono::milliseconds(1));
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_FALSE(result.get());
        EXPECT_EQ(error, TransferError::TimedOut);
        ASSERT_TRUE(exchange_.Configure(Json(R"({"rules": []})")));
        // The request left behind times out on its own; nothing else is pending.
        clock_.Advance(std::chrono::seconds(21));
    }
}

TEST_F(SyncRequestsTest, SpeedDialAndPresenceFiles) {
    using Transfer = bool (CCallControl::*)(const std::string&, TransferError&);
    struct Row {
        const char* name;
        Transfer transfer;
        const char* file;
        const char* sizeVerb;
        const char* transferVerb;
    };
    const Row rows[] = {
        {"speed dial", &CCallControl::TransferGlobalSpeedDial, "speeddial", "getglobalsd",
         "transferglobalsd"},
        {"presence list", &CCallControl::TransferPrsList, "presence", "getprslist", "xferprslist"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path target = folder_ / (std::string(row.file) + ".csv");
        TransferError error = TransferError::Refused;

        ASSERT_TRUE(exchange_.Configure({{"files", {{row.file, "1,Bob,200\n2,Ann,201\n"}}},
                                         {"download", {{"result", nullptr}}}}));
        EXPECT_TRUE((control_.get()->*row.transfer)(target.string(), error));
        EXPECT_EQ(error, TransferError::NoError);
        EXPECT_EQ(ReadFile(target), "1,Bob,200\n2,Ann,201\n");

        // "FAILED": the local file from before stays as it was.
        ASSERT_TRUE(exchange_.Configure(
            {{"files", {{row.file, "3,Cy,202\n"}}}, {"download", {{"result", false}}}}));
        EXPECT_FALSE((control_.get()->*row.transfer)(target.string(), error));
        EXPECT_EQ(error, TransferError::DownloadRefused);
        EXPECT_EQ(ReadFile(target), "1,Bob,200\n2,Ann,201\n");
        fs::remove(target);

        // No size answer within 5 s.
        ASSERT_TRUE(
            exchange_.Configure({{"rules", {{{"method", row.sizeVerb}, {"action", "silent"}}}}}));
        EXPECT_FALSE(
            RunOutWait([&] { return (control_.get()->*row.transfer)(target.string(), error); },
                       std::chrono::milliseconds(500)));
        EXPECT_EQ(error, TransferError::TimedOut);
        EXPECT_FALSE(fs::exists(target));
        ASSERT_TRUE(exchange_.Configure(Json(R"({"rules": []})")));
        // The size request left behind times out on its own. Nothing has come for longer than a
        // request time-out, so the link asks whether the exchange is there; the next row begins
        // once that question is answered, so that its answer cannot meet the next file phase.
        const int since = exchange_.NextIndex();
        clock_.Advance(std::chrono::seconds(21));
        ASSERT_TRUE(exchange_.WaitDocument({{"method", "getsysteminfo"}}, since));
        std::vector<std::string> files;
        ASSERT_TRUE(control_->GetFiles("200", files, error)) << "answered behind the question";
    }
}

// The exchange announces 1,000,000 bytes of the presence-status list, sends ten and stalls, and
// other traffic follows on the link, after the stall time or within it. The download fails
// within the stall time, and the file from before stays whole: nothing of the link lands in it.
TEST_F(SyncRequestsTest, AShortDownloadLeavesThePreviousFileWhole) {
    struct Row {
        const char* name;
        bool trafficWithinTheStall;
    };
    const Row rows[] = {{"traffic after the stall time", false},
                        {"traffic within the stall time", true}};
    const fs::path target = folder_ / "presencestatuses.cfg";
    const std::string previous = "[s1]\nstatus=Available\n";
    const nlohmann::json traffic = Json(R"([{"response": ["7", true]},
        {"method": "Services.CallProcessingService.callstatechanged", "params": ["8", 1, 0]}])");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::ofstream(target, std::ios::binary) << previous;
        control_ = std::make_unique<CCallControl>(TargetHandle(), 0, clock_);
        ASSERT_TRUE(control_->Login("127.0.0.1", exchange_.Port(), 20, kUser, kPassword));
        ASSERT_TRUE(exchange_.Configure(Json(R"({
            "files": {"presence": {"text": "0123456789", "announce": 1000000}},
            "download": {"stall_after_bytes": 10}})")));
        const int since = exchange_.NextIndex();
        TransferError error = TransferError::Refused;
        auto result = std::async(std::launch::async,
                                 [&] { return control_->TransferPrsList(target.string(), error); });
        auto download = exchange_.WaitDocument({{"kind", "download"}}, since);
        ASSERT_TRUE(download.has_value());
        EXPECT_EQ(download->record["sent"], 10);
        SendOptions onTheLink;
        onTheLink.link = download->link;
        // The console took the ten bytes: their acknowledgement waits unread.
        ASSERT_TRUE(exchange_.WaitUnread(2, download->link));
        if (row.trafficWithinTheStall) {
            ASSERT_TRUE(exchange_.Send(traffic, onTheLink));
            ASSERT_TRUE(exchange_.WaitUnread(4, download->link));
        }
        // The stall time ends the download; a second step covers a clock that moved while the
        // console was between its read and its next wait.
        bool ended = false;
        for (int step = 0; step < 2 && !ended; ++step) {
            clock_.Advance(std::chrono::seconds(ExtCCManager::kPhaseStallSeconds));
            ended = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        }
        if (!row.trafficWithinTheStall) {
            exchange_.Send(traffic, onTheLink);
        }
        ASSERT_TRUE(ended) << "the download outlived twice its stall time";
        EXPECT_FALSE(result.get());
        EXPECT_EQ(ReadFile(target), previous);
        // Nothing is left beside it either.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
        // The link that stalled was ended.
        EXPECT_TRUE(exchange_.WaitLink("closed", download->link).has_value());
    }

    // An announcement larger than any transfer is refused for what it is.
    control_ = std::make_unique<CCallControl>(TargetHandle(), 0, clock_);
    ASSERT_TRUE(control_->Login("127.0.0.1", exchange_.Port(), 20, kUser, kPassword));
    ASSERT_TRUE(exchange_.Configure(
        Json(R"({"files": {"presence": {"text": "0123456789", "announce": 300000000}}})")));
    TransferError error = TransferError::NoError;
    EXPECT_FALSE(control_->TransferPrsList(target.string(), error));
    EXPECT_EQ(error, TransferError::TooLarge);
    EXPECT_EQ(ReadFile(target), previous);
}

// A peer that trickles a byte just inside the stall time does not hold the download for the
// caller's whole wait (30 s for the presence list): the transfer's own bound, its size at the
// least rate plus the allowance, ends it and the link, and nothing is put in place.
TEST_F(SyncRequestsTest, ATricklingDownloadEndsAtItsOwnBound) {
    const fs::path target = folder_ / "presencestatuses.cfg";
    ASSERT_TRUE(exchange_.Configure(Json(R"({
        "files": {"presence": {"text": "0", "announce": 1000}},
        "download": {"stall_after_bytes": 1}})")));
    const int since = exchange_.NextIndex();
    TransferError error = TransferError::NoError;
    auto result = std::async(std::launch::async,
                             [&] { return control_->TransferPrsList(target.string(), error); });
    auto download = exchange_.WaitDocument({{"kind", "download"}}, since);
    ASSERT_TRUE(download.has_value());
    SendOptions onTheLink;
    onTheLink.link = download->link;
    // Each byte is acknowledged ("OK") before the next comes, 9 s later.
    ASSERT_TRUE(exchange_.WaitUnread(2, download->link));
    const auto trickle = std::chrono::seconds(ExtCCManager::kPhaseStallSeconds - 1);
    clock_.Advance(trickle);
    ASSERT_TRUE(exchange_.SendRaw("1", onTheLink));
    ASSERT_TRUE(exchange_.WaitUnread(4, download->link));
    // Past 1,000 bytes' bound, and still short of the caller's wait.
    clock_.Advance(trickle);
    const bool ended = exchange_.WaitLink("closed", download->link).has_value();
    if (!ended) {
        clock_.Advance(std::chrono::seconds(CCallControl::kFileLeastWaitSeconds));
    }
    ASSERT_TRUE(ended) << "the trickle held the download past its bound";
    ASSERT_EQ(result.wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready);
    EXPECT_FALSE(result.get());
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(SyncRequestsTest, NothingIsSentWithoutASignedInLink) {
    ASSERT_TRUE(control_->Disconnect());
    std::vector<std::string> files;
    TransferError error = TransferError::TimedOut;
    const int since = exchange_.NextIndex();
    EXPECT_FALSE(control_->GetFiles("200", files, error));
    EXPECT_FALSE(control_->FileTransfer("200", "/etc/hostname", error));
    EXPECT_FALSE(control_->TransferVoiceMail("200", (folder_ / "x").string(), 1, 0, error));
    EXPECT_FALSE(control_->TransferGlobalSpeedDial((folder_ / "y").string(), error));
    EXPECT_FALSE(control_->TransferPrsList((folder_ / "z").string(), error));
    EXPECT_FALSE(control_->DeleteVoiceMail("200", {1, 2}));
    EXPECT_EQ(error, TransferError::NoError);
    EXPECT_TRUE(exchange_.Documents({{"kind", "call"}}, since).empty());
}

TEST_F(SyncRequestsTest, DeleteVoiceMailNeedsMessages) {
    const int since = exchange_.NextIndex();
    EXPECT_FALSE(control_->DeleteVoiceMail("200", {}));
    EXPECT_TRUE(control_->DeleteVoiceMail("200", {4, -2, 17}));
    auto request = exchange_.WaitDocument({{"method", "deletevmlist"}}, since);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->params[1], "200");
    EXPECT_EQ(request->params[2], "4:-2:17");
    EXPECT_EQ(exchange_.Documents({{"method", "deletevmlist"}}, since).size(), 1u);
}

}  // namespace

}  // namespace sync_requests_test
