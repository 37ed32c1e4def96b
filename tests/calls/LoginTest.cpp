// Signing in through the call control: the digest and its time text (also when the process runs
// in a French locale), the exchange checking them, and what the window learns when the sign-in
// is refused, faulted or never answered.
#include <cctype>
#include <chrono>
#include <clocale>
#include <ctime>
#include <future>

#include <gtest/gtest.h>

#include "CallControlTestSupport.h"
#include "CallsTestSupport.h"
#include "base/HexDigit.h"
#include "callcontrol/CCallControl.h"
#include "callcontrol/CallControlCodes.h"
#include "callcontrol/LoginDigest.h"
#include "platform/ManualClock.h"
#include "support/TestExchange.h"

namespace login_test {

using namespace calls_test;

namespace {

// "%a %b %d %H:%M:%S %Y" with English names, e.g. "Sat Dec 12 18:59:38 2026".
bool IsTimeText(const std::string& text) {
    static const std::string kDays = "Mon Tue Wed Thu Fri Sat Sun";
    static const std::string kMonths = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec";
    const std::string pattern = "aaa bbb 99 99:99:99 9999";
    // Checking the size first keeps every text[i] below inside the string.
    if (text.size() != pattern.size()) {
        return false;
    }
    for (size_t i = 0; i < pattern.size(); ++i) {
        // 'a' and 'b' put no rule on a single character; the names are checked after the loop. A
        // '9' needs a digit, and a space or colon must be matched exactly. The cast to unsigned
        // char keeps isdigit away from negative char values.
        if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i]))
                              : (pattern[i] == ' ' || pattern[i] == ':') && text[i] != pattern[i]) {
            return false;
        }
    }
    // Each name in kDays and kMonths starts at a multiple of 4, so a three-letter slice that
    // straddles two names is rejected: "Sat" is found at 20 and passes, but "at " is found at 21
    // and fails. A name that is not found gives npos, which is all one bits, so npos % 4 is 3 and
    // also fails.
    return kDays.find(text.substr(0, 3)) % 4 == 0 && kMonths.find(text.substr(4, 3)) % 4 == 0;
}

// The length must match exactly, and upper-case hex digits are rejected.
bool IsLowerHex(const std::string& text, size_t length) {
    return text.size() == length && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(LoginDigestTest, DigestIsLowerCaseHexOfAllFourTexts) {
    const unsigned char bytes[] = {0x00, 0x0f, 0xa5, 0xff, 0x10};
    // Each byte becomes two lower-case digits and keeps its leading zero: 0x00 gives "00" and 0x0f
    // gives "0f".
    EXPECT_EQ(HexText(bytes, sizeof bytes), "000fa5ff10");

    const std::string time = "Sat Dec 12 18:59:38 2026";
    const std::string digest = LoginDigest::Compute("200", "secret", time);
    // 32 hex digits are the 16 bytes of an MD5 digest.
    EXPECT_TRUE(IsLowerHex(digest, 32)) << digest;
    // The user, password, time text and kClientIdentifier are joined in that order with no
    // separators before hashing.
    EXPECT_EQ(digest, Md5Hex(std::string("200secret") + time + kClientIdentifier));
    // Two sign-ins in different seconds send different digests for one password.
    EXPECT_NE(digest, LoginDigest::Compute("200", "secret", "Sat Dec 12 18:59:39 2026"));
    // Only the case of one letter differs, so the password is compared by case.
    EXPECT_NE(digest, LoginDigest::Compute("200", "secreT", time));
}

TEST(LoginDigestTest, TimeTextIsEnglishWhateverTheProcessLocale) {
    const std::time_t when = 1797101978;  // a Saturday in December 2026
    // In the starting locale, TimeText must already give the English form.
    const std::string inC = LoginDigest::TimeText(when);
    EXPECT_TRUE(IsTimeText(inC)) << inC;
    FrenchLocale french;
    if (!french.Available()) {
        GTEST_SKIP() << "no French locale can be made here";
    }
    char local[64];
    std::tm parts{};
    localtime_r(&when, &parts);
    std::strftime(local, sizeof local, "%a %b", &parts);
    // strftime follows the process locale, so "%a %b" must differ from the first 7 characters of
    // the English text. Only then does the next check prove that TimeText ignores the French
    // setting.
    ASSERT_STRNE(local, inC.substr(0, 7).c_str()) << "the process locale is not French";
    EXPECT_EQ(LoginDigest::TimeText(when), inC);
}

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestExchangeOptions options;
        // The exchange knows one user, "200", with password "secret".
        options.scenario = Json(R"({"users": {"200": "secret"}})");
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
    }

    TestExchange exchange_;
};

TEST_F(LoginTest, ExchangeChecksTheDigestAlsoInAFrenchLocale) {
    for (const bool french : {false, true}) {
        SCOPED_TRACE(french ? "French locale" : "C locale");
        // The French locale lives only for its own iteration, so the first pass runs in the
        // starting locale.
        std::unique_ptr<FrenchLocale> locale;
        if (french) {
            locale = std::make_unique<FrenchLocale>();
            if (!locale->Available()) {
                GTEST_SKIP() << "no French locale can be made here";
            }
        }
        RecordingWindow window;
        CCallControl control(window.Handle(), 0x1234);
        // Only documents from this index on are searched, so a sign-in from an earlier pass is not
        // matched again.
        const int since = exchange_.NextIndex();
        ASSERT_TRUE(control.Login("127.0.0.1", exchange_.Port(), 20, kUser, kPassword));
        EXPECT_EQ(control.GetLinkState(), LinkState::Ready);

        auto signIn = exchange_.WaitDocument({{"method", "sauthenticate"}}, since);
        ASSERT_TRUE(signIn.has_value());
        // The exchange records its own verdict on the digest and on the time text it received;
        // params[1] is that time text.
        EXPECT_EQ(signIn->record["signin"]["digest_ok"], true);
        EXPECT_EQ(signIn->record["signin"]["time_ok"], true);
        const std::string time = signIn->params[1].get<std::string>();
        EXPECT_TRUE(IsTimeText(time)) << time;
        // The password itself never travels.
        EXPECT_EQ(signIn->Raw().find(kPassword), std::string::npos);

        EXPECT_TRUE(control.Disconnect());
        ASSERT_TRUE(window.WaitFor(WM_CC_DISCONNECTED));
        // A disconnect asked for by the owner is expected with code 3 and no header. The failed
        // sign-ins below expect 1 or 0 instead.
        EXPECT_EQ(window.Find(WM_CC_DISCONNECTED)->wParam, 3u);
        EXPECT_FALSE(window.Find(WM_CC_DISCONNECTED)->header.HasValue());
    }
}

TEST_F(LoginTest, SignInThatFailsEndsTheLinkWithItsCause) {
    struct Row {
        const char* name;
        const char* signin;
        const char* password;
        uint64_t cause;
    };
    // A wrong password and a refusal both give cause 1; a fault and a missing answer both give
    // cause 0.
    const Row rows[] = {
        {"wrong password", "check", "guess", 1},
        {"refused", "refuse", kPassword, 1},
        {"faulted", "fault", kPassword, 0},
        {"never answered", "silent", kPassword, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(exchange_.Configure({{"signin", row.signin}}));
        ManualClock clock;
        RecordingWindow window;
        CCallControl control(window.Handle(), 0, clock);
        const int since = exchange_.NextIndex();
        // Login blocks until the sign-in ends, so it runs on another thread while the test watches
        // the exchange and moves the clock.
        auto login = std::async(std::launch::async, [&] {
            return control.Login("127.0.0.1", exchange_.Port(), 20, kUser, row.password);
        });
        auto signIn = exchange_.WaitDocument({{"method", "sauthenticate"}}, since);
        ASSERT_TRUE(signIn.has_value());
        if (std::string(row.signin) == "silent") {
            // The sign-in waits 5 s on the injected clock; nothing else moves it.
            ASSERT_TRUE(WaitUntil([&] {
                // The clock moves by the whole sign-in wait on each round. The loop repeats until
                // Login returns, because the first advance may come before Login has started to
                // wait.
                clock.Advance(std::chrono::milliseconds(ExtCCManager::kSignInWaitMs));
                return login.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready;
            }));
        }
        EXPECT_FALSE(login.get());
        // The owner is never left in "connecting": the link ends and the window learns why.
        ASSERT_TRUE(window.WaitFor(WM_CC_DISCONNECTED));
        EXPECT_TRUE(WaitUntil([&] { return control.GetLinkState() == LinkState::Idle; }));
        EXPECT_EQ(window.Find(WM_CC_DISCONNECTED)->wParam, row.cause);
        EXPECT_TRUE(exchange_.WaitLink("closed", signIn->link).has_value());
        // Each failure sends exactly one disconnect message.
        EXPECT_EQ(window.Count(WM_CC_DISCONNECTED), 1u);
    }
}

TEST_F(LoginTest, LateAcceptanceAfterTheWaitEndedSignsNothingIn) {
    ASSERT_TRUE(exchange_.Configure(
        Json(R"({"rules": [{"method": "sauthenticate", "action": "accept", "delay_ms": 300}]})")));
    ManualClock clock;
    RecordingWindow window;
    CCallControl control(window.Handle(), 0, clock);
    const int since = exchange_.NextIndex();
    auto login = std::async(std::launch::async, [&] {
        return control.Login("127.0.0.1", exchange_.Port(), 20, kUser, kPassword);
    });
    auto signIn = exchange_.WaitDocument({{"method", "sauthenticate"}}, since);
    ASSERT_TRUE(signIn.has_value());
    clock.Advance(std::chrono::milliseconds(ExtCCManager::kSignInWaitMs));
    EXPECT_FALSE(login.get());
    ASSERT_TRUE(window.WaitFor(WM_CC_DISCONNECTED));
    // The link ended before the exchange's late acceptance could reach it.
    ASSERT_TRUE(exchange_.WaitLink("closed", signIn->link).has_value());
    EXPECT_EQ(control.GetLinkState(), LinkState::Idle);
    EXPECT_EQ(window.Count(WM_CC_DISCONNECTED), 1u);
    // A late acceptance is reported like an unanswered sign-in, with cause 0.
    EXPECT_EQ(window.Find(WM_CC_DISCONNECTED)->wParam, 0u);
}

TEST(CallControlWithoutLinkTest, RequestsOutsideASignedInLinkSendNothing) {
    // The control never signs in here, so CloseCall fails while Disconnect on the idle link still
    // returns true.
    CCallControl control(TargetHandle(), 0);
    EXPECT_EQ(control.GetLinkState(), LinkState::Idle);
    EXPECT_FALSE(control.CloseCall(42));
    EXPECT_TRUE(control.Disconnect());
}

}  // namespace

}  // namespace login_test
