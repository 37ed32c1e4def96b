// Secure links: the exchange's certificate must be issued by a trusted authority and name the
// host the console asked for; a failure is a secure-connection error.
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <future>

#include <gtest/gtest.h>

#include "CallsTestSupport.h"
#include "link/TlsRefusal.h"
#include "protocol/MethodTable.h"
#include "support/CapturedLog.h"
#include "support/SilentPeer.h"
#include "support/TestExchange.h"

namespace tls_link_test {

using namespace calls_test;

namespace {

class TlsLinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Made once by the build, not in every test process.
        certificates_ = new TestCertificates(TestExchange::CertificatesIn(HALYX_TEST_CERTS));
        ASSERT_TRUE(std::filesystem::exists(certificates_->untrustedCert))
            << "the build makes the test certificates (target halyx_test_data)";
        // The test authority is trusted the way a site trusts a private one: through OpenSSL's
        // default paths, read when a client makes its TLS context.
        setenv("SSL_CERT_FILE", certificates_->caFile.c_str(), 1);
    }
    static void TearDownTestSuite() {
        unsetenv("SSL_CERT_FILE");
        delete certificates_;
    }

    bool StartExchange(const std::string& cert, const std::string& key) {
        TestExchangeOptions options;
        options.scenario = Json(R"({"users": {"200": "secret"}})");
        options.tlsCert = cert;
        options.tlsKey = key;
        return exchange_.Start(options);
    }

    // The exchange behind its TLS front, which can flood a secure link with key updates (TLS 1.3)
    // or ask it to renegotiate (TLS 1.2 at most); client signed in through it.
    void SignInThroughFront(ExtCCManager& client, bool tls12Only = false) {
        TestExchangeOptions options;
        options.scenario = Json(R"({"users": {"200": "secret"}})");
        options.tlsCert = certificates_->serverCert;
        options.tlsKey = certificates_->serverKey;
        options.tlsFront = true;
        options.tls12Only = tls12Only;
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
        client.SetSecureConnection(true);
        ASSERT_TRUE(Connect(client, exchange_.Port()));
        ASSERT_TRUE(exchange_.WaitLink("signed_in").has_value());
    }

    static TestCertificates* certificates_;
    TestExchange exchange_;
    RecordingOwner owner_;
};

TestCertificates* TlsLinkTest::certificates_ = nullptr;

TEST_F(TlsLinkTest, TheExchangesCertificateIsVerified) {
    struct Row {
        const char* name;
        std::string TestCertificates::*cert;
        std::string TestCertificates::*key;
        const char* host;
        bool ok;
        // Why a refused link was refused.
        TlsRefusal refusal;
    };
    const Row rows[] = {
        {"trusted, by address", &TestCertificates::serverCert, &TestCertificates::serverKey,
         "127.0.0.1", true, TlsRefusal::None},
        {"trusted, by name", &TestCertificates::serverCert, &TestCertificates::serverKey,
         "localhost", true, TlsRefusal::None},
        {"issued for another name", &TestCertificates::wrongNameCert,
         &TestCertificates::wrongNameKey, "127.0.0.1", false, TlsRefusal::OtherName},
        {"issued for another name, asked by name", &TestCertificates::wrongNameCert,
         &TestCertificates::wrongNameKey, "localhost", false, TlsRefusal::OtherName},
        {"issued by an authority nobody trusts", &TestCertificates::untrustedCert,
         &TestCertificates::untrustedKey, "127.0.0.1", false, TlsRefusal::Untrusted},
        // Issued by the trusted authority for the right name, and still refused: each for what
        // it is, not as an untrusted one.
        {"expired", &TestCertificates::expiredCert, &TestCertificates::expiredKey, "127.0.0.1",
         false, TlsRefusal::Expired},
        {"a key too small for the security level", &TestCertificates::weakKeyCert,
         &TestCertificates::weakKeyKey, "127.0.0.1", false, TlsRefusal::WeakKey},
        {"signed with a digest too weak for the security level", &TestCertificates::weakDigestCert,
         &TestCertificates::weakDigestKey, "127.0.0.1", false, TlsRefusal::WeakDigest},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        exchange_.Stop();
        ASSERT_TRUE(StartExchange((*certificates_).*row.cert, (*certificates_).*row.key))
            << exchange_.LastError();
        RecordingOwner owner;
        ExtCCManager client(&owner);
        client.SetSecureConnection(true);
        EXPECT_EQ(Connect(client, exchange_.Port(), 5, row.host), row.ok);
        if (row.ok) {
            auto link = exchange_.WaitLink("signed_in");
            ASSERT_TRUE(link.has_value());
            EXPECT_EQ((*link)["tls"], true);
            EXPECT_TRUE(owner.Events("disconnected").empty());
        } else {
            ASSERT_TRUE(owner.WaitFor("disconnected"));
            EXPECT_EQ(owner.Events("disconnected")[0].code, 4);
            EXPECT_EQ(client.GetTlsRefusal(), row.refusal);
            EXPECT_EQ(client.GetLinkState(), LinkState::Idle);
            EXPECT_TRUE(exchange_.Documents({{"method", "sauthenticate"}}).empty());
        }
    }
}

TEST_F(TlsLinkTest, BytesOpenSslHoldsAreHandledWithoutFurtherTraffic) {
    ASSERT_TRUE(StartExchange(certificates_->serverCert, certificates_->serverKey))
        << exchange_.LastError();
    ExtCCManager client(&owner_);
    client.SetSecureConnection(true);
    ASSERT_TRUE(Connect(client, exchange_.Port()));
    ASSERT_TRUE(exchange_.WaitLink("signed_in").has_value());

    // One full TLS record: a read takes one byte less than it holds, so the document end stays
    // inside OpenSSL while the socket itself has nothing more to say.
    const std::string head =
        "<?xml version=\"1.0\"?>\r\n<methodCall>\r\n<methodName>"
        "Services.CallProcessingService.nosuchverb</methodName>\r\n<params>\r\n<param>\r\n"
        "<value><string>";
    const std::string tail = "</string></value>\r\n</param>\r\n</params>\r\n</methodCall>\r\n\r\n";
    const std::string document = head + std::string(16384 - head.size() - tail.size(), 'p') + tail;
    ASSERT_EQ(document.size(), 16384u);
    int since = exchange_.NextIndex();
    ASSERT_TRUE(exchange_.SendRaw(document));
    EXPECT_TRUE(exchange_.WaitDocument({{"kind", "fault"}}, since).has_value());

    // Many documents in one write, and one document a byte at a time, over TLS too.
    std::string many;
    for (int i = 0; i < 30; ++i) {
        many +=
            "<?xml version=\"1.0\"?>\r\n<methodCall>\r\n<methodName>"
            "Services.CallProcessingService.closecall</methodName>\r\n<params>\r\n<param>\r\n"
            "<value><string>" +
            std::to_string(500 + i) +
            "</string></value>\r\n</param>\r\n</params>\r\n"
            "</methodCall>\r\n\r\n";
    }
    since = exchange_.NextIndex();
    ASSERT_TRUE(exchange_.SendRaw(many));
    for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(
            exchange_.WaitDocument({{"kind", "response"}, {"id", std::to_string(500 + i)}}, since));
    }
    SendOptions bytewise;
    bytewise.chunk = 1;
    since = exchange_.NextIndex();
    ASSERT_TRUE(
        exchange_.Notify("Services.CallProcessingService.closecall", Json(R"(["600"])"), bytewise));
    EXPECT_TRUE(exchange_.WaitDocument({{"kind", "response"}, {"id", "600"}}, since));
}

// A plain exchange on the port the console expects TLS on answers the ClientHello in plain text:
// the handshake fails at once, as a secure-connection error whose reason is a peer that does not
// speak TLS, not when the request time-out runs out.
TEST_F(TlsLinkTest, APlainTextAnswerFailsTheHandshakeAtOnce) {
    TestExchangeOptions options;
    options.scenario = Json(R"({"users": {"200": "secret"}})");
    ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
    RecordingOwner owner;
    ExtCCManager client(&owner);
    client.SetSecureConnection(true);
    // A time-out the test's waits never reach: only the answer can end the handshake in time.
    constexpr int kLongTimeout = 600;
    auto connected = std::async(std::launch::async,
                                [&] { return Connect(client, exchange_.Port(), kLongTimeout); });
    const auto link = exchange_.WaitLink("open");
    ASSERT_TRUE(link.has_value());
    SendOptions onLink;
    onLink.link = (*link)["link"].get<int>();
    ASSERT_TRUE(exchange_.Send(Json(R"([{"fault": [1, "Unknown XML RPC method"]}])"), onLink));
    ASSERT_EQ(connected.wait_for(std::chrono::milliseconds(kWaitMs)), std::future_status::ready)
        << "the handshake waited for its time-out";
    EXPECT_FALSE(connected.get());
    ASSERT_TRUE(owner.WaitFor("disconnected"));
    EXPECT_EQ(owner.Events("disconnected")[0].code, 4);
    EXPECT_EQ(client.GetTlsRefusal(), TlsRefusal::NotTls);
}

// A handshake nobody refused is no secure-connection error: one that timed out is a connection
// time-out, and one cancelled ends as a cancelled connect does; neither is logged as refused.
// A peer that ends the link on the ClientHello without a word may be a TLS server that drops
// the client: it is told as an end during the handshake, not as a peer that does not speak TLS.
TEST_F(TlsLinkTest, AHandshakeThatGetsNoAnswerIsToldAsWhatHappened) {
    enum class Then { Wait, Cancel };
    struct Row {
        const char* name;
        bool hangsUp;
        Then then;
        int requestTimeout;
        int code;
        TlsRefusal refusal;
        const char* logged;
    };
    // The time-out row waits one real second: the handshake has no clock of its own to drive.
    const Row rows[] = {
        {"the peer ends the link", true, Then::Wait, 600, 4, TlsRefusal::Ended,
         "refused: the exchange ended the link during the handshake"},
        {"the peer never answers", false, Then::Wait, 1, 0, TlsRefusal::None,
         "timed out: the exchange did not finish the handshake in time"},
        {"the connect is cancelled", false, Then::Cancel, 600, 0, TlsRefusal::None,
         "cancelled during the handshake"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CapturedLog log;
        SilentPeer peer(row.hangsUp);
        RecordingOwner owner;
        ExtCCManager client(&owner);
        client.SetSecureConnection(true);
        auto connected = std::async(
            std::launch::async, [&] { return Connect(client, peer.Port(), row.requestTimeout); });
        ASSERT_TRUE(peer.WaitHeard(kWaitMs));
        if (row.then == Then::Cancel) {
            client.Cancel();
        }
        ASSERT_EQ(connected.wait_for(std::chrono::milliseconds(kWaitMs)),
                  std::future_status::ready);
        EXPECT_FALSE(connected.get());
        ASSERT_TRUE(owner.WaitFor("disconnected"));
        EXPECT_EQ(owner.Events("disconnected")[0].code, row.code);
        EXPECT_EQ(client.GetTlsRefusal(), row.refusal);
        const std::string text = log.Text();
        EXPECT_NE(text.find(row.logged), std::string::npos) << text;
        if (row.code != 4) {
            EXPECT_EQ(text.find("refused"), std::string::npos) << text;
        }
    }
}

// An exchange that sends key updates without end, and nothing else, has the link to itself: the
// console ends the link after a bounded number of them, tells why as a secure-connection error,
// and fails what was waiting to go, instead of reading key updates for as long as they come
// while a request waits behind them. A flood that asks the console to update its own keys too
// (an answer for every one) is bounded alike.
TEST_F(TlsLinkTest, AFloodOfKeyUpdatesEndsTheLinkAndSaysWhy) {
    for (const bool requested : {false, true}) {
        SCOPED_TRACE(requested ? "each asks for the console's key update" : "plain key updates");
        exchange_.Stop();
        CapturedLog log;
        RecordingOwner owner;
        ExtCCManager client(&owner);
        SignInThroughFront(client);
        ASSERT_TRUE(exchange_.FloodKeyUpdates(0, 0, requested)) << exchange_.LastError();
        auto waiter = RequestWaiter::Create(client.GetClock());
        client.Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 700), waiter));
        ASSERT_TRUE(owner.WaitFor("disconnected")) << "the flood never ended the link";
        EXPECT_EQ(owner.Events("disconnected")[0].code, 4);
        EXPECT_EQ(client.GetTlsRefusal(), TlsRefusal::HandshakeFlood);
        EXPECT_TRUE(WaitReleased(*waiter));
        const std::string text = log.Text();
        EXPECT_NE(text.find("the exchange flooded the secure link with handshake messages"),
                  std::string::npos)
            << text;
    }
}

// Key updates with documents between them are no flood: however many come, the link stays and
// a request queued meanwhile reaches the exchange while they go on.
TEST_F(TlsLinkTest, RequestsPassKeyUpdatesThatComeWithData) {
    RecordingOwner owner;
    ExtCCManager client(&owner);
    SignInThroughFront(client);
    ASSERT_TRUE(exchange_.FloodKeyUpdates(0, 8, true)) << exchange_.LastError();
    // Far more than any bound on key updates in a row.
    ASSERT_TRUE(WaitUntil([&] { return exchange_.KeyUpdatesSent().value_or(0) >= 2000; }))
        << exchange_.LastError();
    const int since = exchange_.NextIndex();
    client.Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 701)));
    EXPECT_TRUE(exchange_.WaitDocument({{"method", "closecall"}, {"id", "701"}}, since));
    ASSERT_TRUE(exchange_.StopKeyUpdates());
    EXPECT_TRUE(owner.Events("disconnected").empty());
    EXPECT_EQ(client.GetLinkState(), LinkState::Ready);
}

// The console never renegotiates a TLS 1.2 link: a renegotiation the exchange asks for is
// refused, so that nobody can make it run handshake after handshake.
TEST_F(TlsLinkTest, ARenegotiationIsRefused) {
    RecordingOwner owner;
    ExtCCManager client(&owner);
    SignInThroughFront(client, true);
    const std::optional<bool> renegotiated = exchange_.Renegotiate();
    ASSERT_TRUE(renegotiated.has_value()) << exchange_.LastError();
    EXPECT_FALSE(*renegotiated);
}

// An exchange that resets a secure link just after the sign-in, while the client still writes
// its first requests: whatever the client writes then (a request, the TLS close notice) fails,
// and never with a signal that would end the process. The end is told as a lost link, and the
// client connects again. SIGPIPE is at its default here, as in a program that never touched it.
TEST_F(TlsLinkTest, AResetJustAfterTheSignInNeverEndsTheProcess) {
    struct sigaction previous {};
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &defaults, &previous);
    ASSERT_TRUE(StartExchange(certificates_->serverCert, certificates_->serverKey))
        << exchange_.LastError();
    RecordingOwner owner;
    ExtCCManager client(&owner);
    client.SetSecureConnection(true);
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Connect(client, exchange_.Port()));
        // Each round's link is the exchange's next.
        ASSERT_TRUE(exchange_.WaitLink("signed_in", round).has_value());
        for (int i = 0; i < 20; ++i) {
            client.Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 100 + i)));
        }
        ASSERT_TRUE(exchange_.CloseLink(round, true));
        ASSERT_TRUE(owner.WaitFor("disconnected", round));
        EXPECT_EQ(owner.Events("disconnected").back().code, 3);
        ASSERT_TRUE(WaitUntil([&] { return client.GetLinkState() == LinkState::Idle; }));
        // Whatever is written on the dead socket now fails without a signal, too.
        for (int i = 0; i < 20; ++i) {
            client.Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 200 + i)));
        }
    }
    sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace

}  // namespace tls_link_test
