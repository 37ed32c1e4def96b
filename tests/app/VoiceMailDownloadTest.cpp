// A voice message is taken only within the size its listing gave, and within a size no message
// reaches; a download that fails, whatever the reason, is told under the list and leaves no file,
// and one the console's own disk failed is told as the disk's failure, never as the exchange's.
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "controls/CLabel.h"
#include "lists/CVoiceMailList.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "profile/WinProfile.h"
#include "support/DiskFaults.h"
#include "support/qt/MissingSoundOutput.h"

namespace {

using nlohmann::json;

// Each test starts its own exchange, console and sign-in; the fixture's SetUp only points the
// program's sound output at output_.
class VoiceMailDownload : public WholeProgram {
protected:
    // output_ is a member, so the pointer stays valid for the whole test.
    void SetUp() override { soundOutput = &output_; }

    // Returns an empty string when the label is missing or hidden, so a notice that was set but is
    // not shown fails the comparison with the expected text.
    QString DownloadNotice() const {
        const auto* notice = VoiceMail().findChild<const CLabel*>("voiceMailNotice");
        return notice != nullptr && notice->isVisible() ? notice->Text() : QString();
    }
    // The error_code overload of directory_iterator yields no entries when the folder cannot be
    // read, so a missing voice-mail folder counts as holding no file rather than throwing.
    std::vector<std::string> VoiceMailFiles() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(app->GetProfile()->GetVoiceMailFolder(), error)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

private:
    const MissingSoundOutput output_{MissingSoundOutput::Kind::kNone};
};

TEST_F(VoiceMailDownload, AFailedDownloadIsToldAndKeepsNoFile) {
    struct Row {
        const char* name;
        // With 0, no size is listed and only the fixed ceiling applies: the third row's announce
        // of 100,000,000 is still refused.
        int32_t listed;  // the size the mailbox list gives; 0 none
        json files;
        json download;
        const char* said;
        // Checked against a transfervoicemail request: the three rows with an oversized announce
        // and the zero-byte file are refused before the bytes are asked for.
        bool transferred;  // the exchange was asked for the bytes
    };
    const char* tooLarge =
        "The exchange offered more bytes than the message holds; nothing was kept";
    // Worked case: listed 48044 with announce 48045 is one byte over and refused; announce 1000
    // against a 48044-byte file passes the check, so the bytes are asked for, then too many
    // arrive.
    const Row rows[] = {
        {"far more announced than listed",
         48044,
         {{"voicemail", {{"size", 48044}, {"announce", 200'000'000}}}},
         json::object(),
         tooLarge,
         false},
        {"one byte more than listed",
         48044,
         {{"voicemail", {{"size", 48044}, {"announce", 48045}}}},
         json::object(),
         tooLarge,
         false},
        {"none listed, more than any message",
         0,
         {{"voicemail", {{"size", 48044}, {"announce", 100'000'000}}}},
         json::object(),
         tooLarge,
         false},
        {"zero bytes",
         48044,
         {{"voicemail", ""}},
         json::object(),
         "The exchange has no file for the message",
         false},
        {"refused after the bytes",
         48044,
         {{"voicemail", {{"size", 48044}}}},
         {{"result", false}},
         "The exchange refused to send the message",
         true},
        {"more bytes sent than announced",
         48044,
         {{"voicemail", {{"size", 48044}, {"announce", 1000}}}},
         json::object(),
         "The exchange sent more bytes than it announced for the message; nothing was kept",
         true},
    };
    StartExchange();
    StartConsole();
    SignIn();
    std::vector<VoiceMailInfo> listed;
    for (size_t i = 0; i < std::size(rows); ++i) {
        VoiceMailInfo info;
        // Message ids run 10, 11, … so ClickPlay at row i plays the message listed for row i.
        info.msgId = static_cast<int32_t>(10 + i);
        info.type = 1;
        info.startTime = kVoiceMessageStart + static_cast<int64_t>(i);
        info.size = rows[i].listed;
        info.owner = "\"Ann\" 201@127.0.0.1";
        listed.push_back(info);
    }
    // All rows share one list, so each failure must leave the row playable for the next row's
    // click.
    VoiceMail().OnVMListArrived(listed);
    CVoiceMailList& list = *VoiceMail().List();
    ASSERT_EQ(list.Rows().size(), std::size(rows));

    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        // The defaults are rebuilt for each row and merged with the row's own download settings,
        // so a setting such as result false does not carry over to later rows.
        json download = {{"start", "OK"},
                         {"result", nullptr},
                         {"stall_after_bytes", nullptr},
                         {"close_after_bytes", nullptr},
                         {"piece", nullptr},
                         {"piece_delay_ms", 5}};
        download.update(row.download);
        ASSERT_TRUE(exchange.Configure({{"files", row.files}, {"download", download}}));
        // Taken before the click, so the request count below sees only this row's requests.
        const int since = exchange.NextIndex();
        ClickPlay(list, 10 + static_cast<int64_t>(i));
        const QString said = QString("Voice mail not played: ") + row.said;
        ASSERT_TRUE(list.MailRows().Downloading());
        // The download must end by itself; a stalled one fails the ProcessUntil wait rather than
        // hanging.
        ASSERT_TRUE(ProcessUntil([&] { return !list.MailRows().Downloading(); }));
        EXPECT_EQ(DownloadNotice(), said);
        // Checked after every row, so a failure that left a partial file is caught at that row.
        EXPECT_EQ(VoiceMailFiles(), std::vector<std::string>{});
        EXPECT_EQ(!exchange.Documents({{"method", "transfervoicemail"}}, since).empty(),
                  row.transferred);
    }
}

// The exchange sends every byte, but the disk of the voice-mail folder fails the console's writes:
// the notice names the file and the disk's cause in the operator's words, and no file is kept.
TEST_F(VoiceMailDownload, AWriteTheDiskRefusesIsToldAsTheDisksNotTheExchanges) {
    // The faults act only in a child run of this test; the parent starts that child and returns.
    if (!DiskFaults::InChild()) {
        DiskFaults::RunThisTestInChild();
        return;
    }
    struct Row {
        int error;
        const char* said;
    };
    const Row rows[] = {
        {ENOSPC, "the disk is full (no space left on the device)"},
        {EDQUOT, "the disk quota of your account is used up"},
        {EROFS, "the disk is read-only"},
        {ESTALE, "the network folder is no longer reachable"},
    };
    StartExchange();
    StartConsole();
    SignIn();
    // The voice-mail folder lies on the failing disk.
    const std::string folder = app->GetProfile()->GetVoiceMailFolder();
    // The voice-mail folder is replaced by a link to the fault folder, so the console's writes
    // there meet the injected errors while the path in the notice stays the profile's.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory_symlink(DiskFaults::Folder(), folder);
    std::vector<VoiceMailInfo> listed;
    for (size_t i = 0; i < std::size(rows); ++i) {
        VoiceMailInfo info;
        info.msgId = static_cast<int32_t>(20 + i);
        info.type = 1;
        info.startTime = kVoiceMessageStart + static_cast<int64_t>(i);
        info.size = 48044;
        info.owner = "\"Ann\" 201@127.0.0.1";
        listed.push_back(info);
    }
    VoiceMail().OnVMListArrived(listed);
    CVoiceMailList& list = *VoiceMail().List();
    ASSERT_EQ(list.Rows().size(), std::size(rows));
    // Every message has the same 48044 bytes, so the exchange is configured once for all rows.
    const json download = {{"start", "OK"},
                           {"result", nullptr},
                           {"stall_after_bytes", nullptr},
                           {"close_after_bytes", nullptr},
                           {"piece", nullptr},
                           {"piece_delay_ms", 5}};
    ASSERT_TRUE(exchange.Configure(
        {{"files", {{"voicemail", {{"size", 48044}}}}}, {"download", download}}));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].said);
        // Each row sets its own error before the click, so the notice can be matched to that
        // errno.
        DiskFaults::Fail(rows[i].error);
        ClickPlay(list, 20 + static_cast<int64_t>(i));
        ASSERT_TRUE(list.MailRows().Downloading());
        ASSERT_TRUE(ProcessUntil([&] { return !list.MailRows().Downloading(); }));
        const std::string notice = DownloadNotice().toStdString();
        EXPECT_NE(notice.find("could not be written to " + folder), std::string::npos) << notice;
        EXPECT_NE(notice.find(rows[i].said), std::string::npos) << notice;
        // The notice must not blame the exchange, even though the exchange sent every byte.
        EXPECT_EQ(notice.find("exchange"), std::string::npos) << notice;
        EXPECT_EQ(VoiceMailFiles(), std::vector<std::string>{});
    }
    // Room again: the same message comes whole.
    DiskFaults::Heal();
    // Message 20 failed in the first row; after Heal the same message downloads, so an earlier
    // failure does not keep it from being fetched again.
    ClickPlay(list, 20);
    ASSERT_TRUE(ProcessUntil([&] { return !list.MailRows().Downloading(); }));
    EXPECT_EQ(VoiceMailFiles().size(), 1u) << DownloadNotice().toStdString();
}

}  // namespace
