// The ring-back sound that the program ships reaches an exchange that lacks it.
#include <string>

#include "ProgramFixture.h"

namespace {

using nlohmann::json;

constexpr char kRingBack[] = "Halyx_us_ring_back.wav";

class RingBack : public WholeProgram {};

TEST_F(RingBack, AFreshProfileUploadsTheShippedSoundToAnExchangeThatLacksIt) {
    // The exchange reports only hold music among its stored files, so the shipped ring-back sound
    // is missing there and the console is expected to send it after signing in.
    StartExchange({{"files", {{"stored", json::array({"holdmusic.wav"})}}}});
    StartConsole();
    SignIn();

    auto upload = WaitDocument({{"kind", "upload"}, {"complete", true}});
    ASSERT_TRUE(upload.has_value()) << "nothing uploaded: " << Log();
    EXPECT_NE(upload->record.value("name", "").find(kRingBack), std::string::npos)
        << upload->record.dump();
    EXPECT_TRUE(upload->record.value("complete", false)) << upload->record.dump();
    const std::string data = upload->Data();
    // A WAV file's header takes at least 44 bytes, with "RIFF" at offset 0 and "WAVE" at offset 8
    // after the four-byte chunk size, so these checks show the upload carried the sound file
    // itself and not an empty or cut-off body.
    ASSERT_GE(data.size(), 44u);
    EXPECT_EQ(data.substr(0, 4), "RIFF");
    EXPECT_EQ(data.substr(8, 4), "WAVE");
    ASSERT_TRUE(ProcessUntil([&] {
        return Log().find("File transfer succeeded.") != std::string::npos;
    })) << Log();
    EXPECT_EQ(Log().find("File not found"), std::string::npos) << Log();
}

TEST_F(RingBack, AnExchangeThatHasTheSoundGetsNoUpload) {
    StartExchange({{"files", {{"stored", json::array({kRingBack})}}}});
    StartConsole();
    SignIn();
    // Waiting for the logged one-entry file list shows the console has read what the exchange
    // holds; without it, the two empty checks below could pass only because nothing had happened
    // yet.
    ASSERT_TRUE(ProcessUntil([&] {
        return Log().find("OnFileListReceived: size=1") != std::string::npos;
    })) << Log();
    EXPECT_TRUE(exchange.Documents({{"kind", "upload"}}).empty());
    EXPECT_TRUE(exchange.Documents({{"method", "beginfiletransfer"}}).empty());
}

}  // namespace
