// The raw upload and download phases that follow a file request on the link, against the test
// exchange: block sizes, acknowledgements, pieces, refused starts, stalled and closing peers.
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "CallsTestSupport.h"
#include "platform/ManualClock.h"
#include "protocol/MethodTable.h"
#include "support/TestExchange.h"

namespace raw_file_phase_test {

using namespace calls_test;

namespace {

FileHandle TempFileWith(const std::string& bytes) {
    FileHandle file(std::tmpfile());
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    std::rewind(file.get());
    return file;
}

class RawFilePhaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestExchangeOptions options;
        options.scenario = Json(R"({"users": {"200": "secret"}, "answer_pause_ms": 50})");
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
    }

    void SignIn(ExtCCManager& client, int requestTimeout = 20) {
        ASSERT_TRUE(Connect(client, exchange_.Port(), requestTimeout));
        ASSERT_TRUE(exchange_.WaitLink("signed_in").has_value());
    }

    // "beginfiletransfer" (id, extension, name, size) carrying the file to upload.
    static QueueEntry Upload(uint64_t id, const std::string& bytes,
                             std::shared_ptr<RequestWaiter> waiter) {
        auto request = MakeRequest(MethodIndex::FileTransfer, id);
        request->Add("200").Add("ring.wav").Add(static_cast<int32_t>(bytes.size()));
        QueueEntry entry(std::move(request), std::move(waiter));
        entry.uploadFile = TempFileWith(bytes);
        entry.length = static_cast<int64_t>(bytes.size());
        return entry;
    }

    // "transfervoicemail" (id, extension, message id, size) with a file to download into.
    static QueueEntry Download(uint64_t id, int64_t size, std::FILE* into,
                               std::shared_ptr<RequestWaiter> waiter) {
        auto request = MakeRequest(MethodIndex::TransferVoiceMail, id);
        request->Add("200").Add(7).Add(static_cast<int32_t>(size));
        QueueEntry entry(std::move(request), std::move(waiter));
        entry.downloadFile.reset(into);
        entry.length = size;
        return entry;
    }

    TestExchange exchange_;
    RecordingOwner owner_;
};

TEST_F(RawFilePhaseTest, UploadSendsBlocksOfAtMost1024Bytes) {
    ExtCCManager client(&owner_);
    SignIn(client);
    struct Row {
        size_t size;
        int blocks;
    };
    const Row rows[] = {{2500, 3}, {0, 0}, {1024, 1}, {1, 1}};
    uint64_t id = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        const std::string bytes = Generated(row.size);
        auto waiter = RequestWaiter::Create(client.GetClock());
        const int since = exchange_.NextIndex();
        client.Enqueue(Upload(++id, bytes, waiter));
        auto upload = exchange_.WaitDocument({{"kind", "upload"}}, since);
        ASSERT_TRUE(upload.has_value());
        EXPECT_EQ(upload->record["blocks"], row.blocks);
        EXPECT_EQ(upload->record["complete"], true);
        EXPECT_EQ(upload->Data(), bytes);
        // The XML answer follows the phase and releases the waiting caller.
        ASSERT_TRUE(waiter->Wait(kWaitMs));
        EXPECT_TRUE(waiter->Results().answered);
    }
    EXPECT_TRUE(owner_.Events().empty());
}

TEST_F(RawFilePhaseTest, DownloadWritesExactlyTheAnnouncedBytes) {
    ExtCCManager client(&owner_);
    SignIn(client);
    struct Row {
        const char* name;
        size_t size;
        const char* download;  // the exchange's download options
    };
    const Row rows[] = {
        {"whole blocks", 1000, R"({"piece": null})"},
        {"blocks in pieces", 2500, R"({"piece": 300, "piece_delay_ms": 5})"},
        {"last block in two pieces", 1100, R"({"piece": 50, "piece_delay_ms": 1})"},
    };
    uint64_t id = 20;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        nlohmann::json scenario;
        scenario["download"] = Json(row.download);
        scenario["files"]["voicemail"]["size"] = row.size;
        ASSERT_TRUE(exchange_.Configure(scenario));
        std::FILE* file = std::tmpfile();
        const int fd = dup(fileno(file));
        auto waiter = RequestWaiter::Create(client.GetClock());
        const int since = exchange_.NextIndex();
        client.Enqueue(Download(++id, static_cast<int64_t>(row.size), file, waiter));
        auto download = exchange_.WaitDocument({{"kind", "download"}}, since);
        ASSERT_TRUE(download.has_value());
        EXPECT_EQ(download->record["ready"], "READY");
        EXPECT_EQ(download->record["complete"], true);
        ASSERT_TRUE(waiter->Wait(kWaitMs));
        // The phase has closed its stream; the duplicate descriptor still reads the file.
        std::string written(row.size + 10, '\0');
        const ssize_t got = pread(fd, written.data(), written.size(), 0);
        close(fd);
        ASSERT_EQ(got, static_cast<ssize_t>(row.size));
        written.resize(static_cast<size_t>(got));
        EXPECT_EQ(written, Generated(row.size));
    }
}

TEST_F(RawFilePhaseTest, AStartOtherThanOkSendsNothing) {
    ExtCCManager client(&owner_);
    SignIn(client);
    ASSERT_TRUE(exchange_.Configure(Json(R"({"download": {"start": "NO"}, "upload": {"start": "NO"},
                                             "files": {"voicemail": {"size": 100}}})")));
    auto waiter = RequestWaiter::Create(client.GetClock());
    int since = exchange_.NextIndex();
    client.Enqueue(Download(31, 100, std::tmpfile(), waiter));
    auto download = exchange_.WaitDocument({{"kind", "download"}}, since);
    ASSERT_TRUE(download.has_value());
    EXPECT_TRUE(download->record["ready"].is_null()) << "no READY after a refused start";
    ASSERT_TRUE(waiter->Wait(kWaitMs));

    waiter = RequestWaiter::Create(client.GetClock());
    since = exchange_.NextIndex();
    client.Enqueue(Upload(32, Generated(300), waiter));
    auto upload = exchange_.WaitDocument({{"kind", "upload"}}, since);
    ASSERT_TRUE(upload.has_value());
    EXPECT_EQ(upload->record["blocks"], 0);
    ASSERT_TRUE(waiter->Wait(kWaitMs));
    // The link is still in step: a later request is answered.
    auto after = RequestWaiter::Create(client.GetClock());
    client.Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 33), after));
    EXPECT_TRUE(after->Wait(kWaitMs));
    EXPECT_TRUE(after->Results().answered);
}

// A phase that never starts gives up after the request time-out and leaves the link in step:
// the request then waits its own time-out as pending, and fails. A phase that stalls once begun
// gives up after the stall time and ends the link, whose stream is out of step; the request fails
// with it.
TEST_F(RawFilePhaseTest, ASilentOrStalledExchangeEndsThePhase) {
    struct Row {
        const char* name;
        const char* scenario;
        bool upload;
        bool endsLink;
    };
    const Row rows[] = {
        {"no start signal", R"({"rules": [{"method": "transfervoicemail", "action": "silent"}]})",
         false, false},
        {"download stalls", R"({"download": {"stall_after_bytes": 1500},
                                "files": {"voicemail": {"size": 4000}}})",
         false, true},
        {"upload stalls", R"({"upload": {"stall_after_blocks": 1}})", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(exchange_.Configure(Json(row.scenario)));
        ManualClock clock;
        RecordingOwner owner;
        ExtCCManager client(&owner, clock);
        ASSERT_TRUE(Connect(client, exchange_.Port()));
        const int since = exchange_.NextIndex();
        auto waiter = RequestWaiter::Create(clock);
        client.Enqueue(row.upload ? Upload(41, Generated(4000), waiter)
                                  : Download(41, 4000, std::tmpfile(), waiter));
        if (std::string(row.name) == "no start signal") {
            ASSERT_TRUE(exchange_.WaitDocument({{"method", "transfervoicemail"}}, since));
        } else {
            ASSERT_TRUE(
                exchange_.WaitDocument({{"kind", row.upload ? "upload" : "download"}}, since));
        }
        ASSERT_TRUE(WaitUntil([&] {
            clock.Advance(std::chrono::seconds(5));
            return owner.WaitFor("failed", 1, 20);
        }));
        EXPECT_EQ(owner.Events("failed")[0].id, 41u);
        EXPECT_EQ(owner.Events("failed")[0].text, "Request timeout");
        EXPECT_TRUE(WaitReleased(*waiter));
        if (row.endsLink) {
            EXPECT_TRUE(owner.WaitFor("disconnected"));
        } else {
            EXPECT_TRUE(owner.Events("disconnected").empty());
        }
        // The network thread is free again: the owner's disconnect goes through.
        EXPECT_TRUE(client.Disconnect());
        exchange_.Configure(Json(R"({"rules": [], "download": {"stall_after_bytes": null},
                                     "upload": {"stall_after_blocks": null}})"));
    }
}

// The client's question whether the exchange is still there is out when a download is queued:
// the phase begins only once its answer has come, so the answer is read as a document and not
// taken for the phase's start signal, which would put the link out of step and leave the
// download's caller waiting for an answer that is never read.
TEST_F(RawFilePhaseTest, APhaseBeginsOnlyOnceTheAnswersDueBeforeItHaveCome) {
    ASSERT_TRUE(exchange_.Configure(Json(R"({"files": {"voicemail": {"size": 100}},
        "rules": [{"method": "closecall", "action": "silent", "times": 1}]})")));
    ManualClock clock;
    ExtCCManager client(&owner_, clock);
    SignIn(client);
    TraceRecorder trace;
    int since = exchange_.NextIndex();
    client.Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 71)));
    ASSERT_TRUE(exchange_.WaitDocument({{"method", "closecall"}}, since));
    // The exchange reads nothing while the question goes out and the download is queued.
    ASSERT_TRUE(exchange_.Stall(1));
    clock.Advance(std::chrono::seconds(21));
    ASSERT_TRUE(trace.WaitFor("asking whether it is there"));
    ASSERT_TRUE(exchange_.WaitUnread(1, 1));
    std::FILE* file = std::tmpfile();
    const int fd = dup(fileno(file));
    auto waiter = RequestWaiter::Create(clock);
    since = exchange_.NextIndex();
    client.Enqueue(Download(72, 100, file, waiter));
    ASSERT_TRUE(trace.WaitFor("waits for the answers due before its file phase"));
    ASSERT_TRUE(exchange_.Resume(1));
    auto download = exchange_.WaitDocument({{"kind", "download"}}, since);
    ASSERT_TRUE(download.has_value());
    EXPECT_EQ(download->record["complete"], true);
    EXPECT_TRUE(WaitReleased(*waiter)) << "the download's answer was never read";
    EXPECT_TRUE(waiter->Results().answered);
    std::string written(110, '\0');
    const ssize_t got = pread(fd, written.data(), written.size(), 0);
    close(fd);
    ASSERT_EQ(got, 100);
    written.resize(100);
    EXPECT_EQ(written, Generated(100));
    EXPECT_TRUE(owner_.Events("disconnected").empty());
}

// The exchange stores each uploaded block before it acknowledges it, and may take as long as it
// may take to answer: an acknowledgement that comes after the stall time but within the request
// time-out keeps the upload and its link.
// The acknowledgement and the answer behind it may reach the console apart or in one piece.
TEST_F(RawFilePhaseTest, AnUploadAcknowledgementMayTakeTheRequestTimeout) {
    struct Row {
        const char* name;
        bool oneWrite;
    };
    const Row rows[] = {{"acknowledgement, then answer", false},
                        {"acknowledgement and answer in one write", true}};
    ASSERT_TRUE(exchange_.Configure(Json(R"({"upload": {"stall_after_blocks": 1}})")));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingOwner owner;
        ManualClock clock;
        ExtCCManager client(&owner, clock);
        SignIn(client);
        auto waiter = RequestWaiter::Create(clock);
        const int since = exchange_.NextIndex();
        client.Enqueue(Upload(81, Generated(300), waiter));
        auto upload = exchange_.WaitDocument({{"kind", "upload"}}, since);
        ASSERT_TRUE(upload.has_value());
        EXPECT_EQ(upload->record["blocks"], 1);
        clock.Advance(std::chrono::seconds(15));
        SendOptions onTheLink;
        onTheLink.link = upload->link;
        const nlohmann::json answer = Json(R"({"response": ["81", true]})");
        if (row.oneWrite) {
            ASSERT_TRUE(
                exchange_.Send(nlohmann::json::array({{{"raw", "OK"}}, answer}), onTheLink));
        } else {
            ASSERT_TRUE(exchange_.SendRaw("OK", onTheLink));
            ASSERT_TRUE(exchange_.Send(nlohmann::json::array({answer}), onTheLink));
        }
        EXPECT_TRUE(WaitReleased(*waiter));
        EXPECT_TRUE(waiter->Results().answered)
            << "the upload was given up before its acknowledgement";
        EXPECT_TRUE(owner.Events("disconnected").empty());
        EXPECT_TRUE(client.Disconnect());
    }
}

TEST_F(RawFilePhaseTest, AClientDestroyedDuringAStalledPhaseStopsAtOnce) {
    ASSERT_TRUE(exchange_.Configure(Json(R"({"upload": {"stall_after_blocks": 1}})")));
    // On a clock that never moves the phase's own time-out never comes: only the stop can end
    // it, so this test ends only if destruction reaches the waiting phase.
    ManualClock clock;
    auto client = std::make_unique<ExtCCManager>(&owner_, clock);
    SignIn(*client);
    const int since = exchange_.NextIndex();
    client->Enqueue(Upload(51, Generated(5000), nullptr));
    ASSERT_TRUE(exchange_.WaitDocument({{"kind", "upload"}}, since));
    client.reset();
    EXPECT_TRUE(owner_.Events("disconnected").empty()) << "destruction reports nothing";
}

TEST_F(RawFilePhaseTest, TheExchangeClosingDuringADownloadEndsTheLink) {
    ASSERT_TRUE(exchange_.Configure(Json(R"({"download": {"close_after_bytes": 1500},
                                             "files": {"voicemail": {"size": 4000}}})")));
    ExtCCManager client(&owner_);
    SignIn(client);
    auto waiter = RequestWaiter::Create(client.GetClock());
    client.Enqueue(Download(61, 4000, std::tmpfile(), waiter));
    ASSERT_TRUE(owner_.WaitFor("disconnected"));
    EXPECT_EQ(owner_.Events("disconnected")[0].code, 3);
    ASSERT_EQ(owner_.Events("failed").size(), 1u);
    EXPECT_EQ(owner_.Events("failed")[0].text, "Connection closed remotely");
    EXPECT_TRUE(waiter->Wait(kWaitMs));
}

}  // namespace

}  // namespace raw_file_phase_test
