// A console set to a secure link, against an exchange whose TLS link it must refuse: the phone
// pane (its line, and the line's tip where the line is too short) and the log say why it was
// refused, not only that it was. And against an exchange that floods the link it made with key
// updates: the operator's call still reaches it, and a flood without end ends the link, told.
#include <QApplication>
#include <cstdlib>
#include <string>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "controls/CHalyxButton.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerControls.h"
#include "dialer/DialerCore.h"
#include "frame/CMainFrame.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"

namespace {

// The test authority trusted for the test's length, as a site trusts a private one.
class TrustedTestAuthority {
public:
    explicit TrustedTestAuthority(const std::string& caFile) {
        if (const char* previous = std::getenv("SSL_CERT_FILE")) {
            previous_ = previous;
        }
        setenv("SSL_CERT_FILE", caFile.c_str(), 1);
    }
    ~TrustedTestAuthority() {
        if (previous_.empty()) {
            unsetenv("SSL_CERT_FILE");
        } else {
            setenv("SSL_CERT_FILE", previous_.c_str(), 1);
        }
    }
    TrustedTestAuthority(const TrustedTestAuthority&) = delete;
    TrustedTestAuthority& operator=(const TrustedTestAuthority&) = delete;

private:
    std::string previous_;
};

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
    TestCertificates certificates = TestExchange::CertificatesIn(HALYX_TEST_CERTS);
    TrustedTestAuthority trusted{certificates.caFile};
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

// The console signed in over a secure link that ends at the exchange's TLS front, online, the
// phone pane holding the keyboard.
class KeyUpdateFlood : public WholeProgram {
protected:
    void SetUp() override {
        exchangeCert = certificates.serverCert;
        exchangeKey = certificates.serverKey;
        exchangeTlsFront = true;
        StartExchange(LegsAsTheExchangeRunsThem());
        StartConsole();
        app->GetProfile()->GetConfig()->GetHudConfig().secureConnection = 1;
        SignIn();
        OwnPresence("Online");
        ASSERT_TRUE(ProcessUntil([&] { return !DialerButton(DialerId::kCall).IsDisabled(); }));
        Frame().activateWindow();
        ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
        Dialer().setFocus();
    }

    TestCertificates certificates = TestExchange::CertificatesIn(HALYX_TEST_CERTS);
    TrustedTestAuthority trusted{certificates.caFile};
};

// Key updates without end, with documents between them: the call the operator dials meanwhile
// reaches the exchange (her telephone's leg, then the party's), and the link stays.
TEST_F(KeyUpdateFlood, ACallDialledDuringTheFloodReachesTheExchange) {
    ASSERT_TRUE(exchange.FloodKeyUpdates(0, 8, true)) << exchange.LastError();
    ASSERT_TRUE(ProcessUntil([&] { return exchange.KeyUpdatesSent().value_or(0) >= 500; }));
    const int since = exchange.NextIndex();
    TypeDigits("201");
    Press(Qt::Key_Return);
    EXPECT_TRUE(Placement("tel:201", since).has_value());
    ASSERT_TRUE(exchange.StopKeyUpdates());
    EXPECT_TRUE(Frame().CallManager()->Connection().IsConnected());
}

// Key updates and nothing else: the console ends the link, and the phone pane and the log say
// why, in the operator's words.
TEST_F(KeyUpdateFlood, AFloodWithoutDataEndsTheLinkAndThePhonePaneSaysWhy) {
    ASSERT_TRUE(exchange.FloodKeyUpdates(0, 0, false)) << exchange.LastError();
    const char* const shown =
        "Secure connection error: the exchange flooded the secure link with handshake messages";
    ASSERT_TRUE(ProcessUntil([&] { return Status() == shown; })) << Status();
    EXPECT_TRUE(Frame().CallManager()->Connection().IsDisconnected());
    EXPECT_NE(Log().find("ended: the exchange flooded the secure link with handshake messages"),
              std::string::npos)
        << Log();
}

}  // namespace
