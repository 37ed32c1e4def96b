// A console set to a secure link, against an exchange whose TLS link it must refuse: the phone
// pane (its line, and the line's tip where the line is too short) and the log say why it was
// refused, not only that it was.
#include <cstdlib>
#include <string>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerCore.h"
#include "frame/CMainFrame.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"

namespace {

struct RefusalRow {
    const char* name;
    std::string TestCertificates::*cert;
    std::string TestCertificates::*key;
    // The phone pane's status line afterwards, and the log's reason.
    const char* shown;
    const char* logged;
};

void PrintTo(const RefusalRow& row, std::ostream* out) {
    *out << row.name;
}

class SecureLinkRefused : public WholeProgram, public ::testing::WithParamInterface<RefusalRow> {
protected:
    void SetUp() override {
        const char* previous = std::getenv("SSL_CERT_FILE");
        if (previous != nullptr) {
            previousCaFile = previous;
        }
        setenv("SSL_CERT_FILE", certificates.caFile.c_str(), 1);
    }
    void TearDown() override {
        WholeProgram::TearDown();
        if (previousCaFile.empty()) {
            unsetenv("SSL_CERT_FILE");
        } else {
            setenv("SSL_CERT_FILE", previousCaFile.c_str(), 1);
        }
    }

    TestCertificates certificates = TestExchange::CertificatesIn(HALYX_TEST_CERTS);
    std::string previousCaFile;
};

TEST_P(SecureLinkRefused, ThePhonePaneAndTheLogSayWhy) {
    const RefusalRow& row = GetParam();
    exchangeCert = certificates.*row.cert;
    exchangeKey = certificates.*row.key;
    StartExchange();
    StartConsole();
    app->GetProfile()->GetConfig()->GetHudConfig().secureConnection = 1;
    Frame().StopFrameTimer(CMainFrame::kTimerConnect);
    Frame().OnTimer(CMainFrame::kTimerConnect);
    CCallManager& manager = *Frame().CallManager();
    const DialerCore& core = Dialer().Core();
    ASSERT_TRUE(ProcessUntil([&] {
        return manager.Connection().IsDisconnected() &&
               core.Slot(core.GetActiveGuiID()).statusText != "Connecting...";
    }));
    EXPECT_EQ(core.Slot(core.GetActiveGuiID()).statusText, row.shown);
    // The line is too short for the reason; its tip shows it whole.
    const auto tip = core.Controls().tools.find(core.GetActiveGuiID() + 1);
    ASSERT_NE(tip, core.Controls().tools.end()) << "no tip over the status line";
    EXPECT_EQ(tip->second, row.shown);
    EXPECT_NE(Log().find(std::string("refused: ") + row.logged), std::string::npos) << Log();
    EXPECT_TRUE(exchange.Documents({{"method", "sauthenticate"}}).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, SecureLinkRefused,
    ::testing::Values(
        RefusalRow{"Untrusted", &TestCertificates::untrustedCert, &TestCertificates::untrustedKey,
                   "Secure connection error: the exchange's certificate is not trusted",
                   "the exchange's certificate is not trusted"},
        RefusalRow{"ForAnotherName", &TestCertificates::wrongNameCert,
                   &TestCertificates::wrongNameKey,
                   "Secure connection error: the exchange's certificate is issued for another name",
                   "the exchange's certificate is issued for another name"}),
    [](const ::testing::TestParamInfo<RefusalRow>& info) { return info.param.name; });

}  // namespace
