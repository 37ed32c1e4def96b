// The C++ driver of the test exchange, checked with a bare loopback client that writes documents
// the way the console does (CR LF lines, string ids) and computes the sign-in digest itself.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "callcontrol/ClientIdentity.h"
#include "support/TestExchange.h"

namespace {

// Builds a call the way the console writes one: CR LF after each line, every parameter a string,
// and an empty line at the end, so the document ends in CR LF CR LF, the mark ReadDocument splits
// on.
std::string BuildCall(const std::string& method, const std::vector<std::string>& params) {
    std::string doc = "<?xml version=\"1.0\"?>\r\n<methodCall>\r\n<methodName>" + method +
                      "</methodName>\r\n<params>\r\n";
    for (const std::string& p : params) {
        doc += "<param>\r\n<value><string>" + p + "</string></value>\r\n</param>\r\n";
    }
    return doc + "</params>\r\n</methodCall>\r\n\r\n";
}

// The parameters are the id, then each string, then last as an int; BuildIntCall("closecall",
// "12", {}, 0) carries <string>12</string> and then <int>0</int>.
std::string BuildIntCall(const std::string& method, const std::string& id,
                         const std::vector<std::string>& strings, int last) {
    std::string doc = BuildCall(method, {});
    std::string params = "<param>\r\n<value><string>" + id + "</string></value>\r\n</param>\r\n";
    for (const std::string& s : strings) {
        params += "<param>\r\n<value><string>" + s + "</string></value>\r\n</param>\r\n";
    }
    params += "<param>\r\n<value><int>" + std::to_string(last) + "</int></value>\r\n</param>\r\n";
    // The parameters go into a call built with none, just before its closing params tag, so the
    // head and the CR LF CR LF end still come from BuildCall alone.
    return doc.insert(doc.find("</params>"), params);
}

// Lowercase hex, two characters a byte: the 16 bytes of an MD5 digest give 32 characters.
std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

// The digest covers user, password, the local time text and kClientIdentifier, in that order; the
// time text is also sent as a parameter so the exchange can compute the same digest.
std::string SignInDocument(const std::string& user, const std::string& password) {
    char timeText[128];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(timeText, sizeof timeText, "%a %b %d %H:%M:%S %Y", &local);
    std::string digest = Md5Hex(user + password + timeText + kClientIdentifier);
    return BuildCall(kCallService + "sauthenticate", {user, timeText, digest});
}

// A loopback TCP client with bounded reads.
class Client {
public:
    explicit Client(uint16_t port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A refused connection only leaves connected_ false, so a test can expect it, as the late
        // client after Stop does.
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Client() { close(fd_); }
    bool Connected() const { return connected_; }
    int Fd() const { return fd_; }

    void Write(const std::string& data) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE that would
        // end the test's process; the ASSERT leaves only Write.
        ASSERT_EQ(send(fd_, data.data(), data.size(), MSG_NOSIGNAL), ssize_t(data.size()));
    }
    // Exactly n bytes, or what came before the peer closed or 10 s passed.
    std::string Read(size_t n) {
        // Fills until n bytes are buffered or a fill fails; bytes past n stay in buffer_ for the
        // next read.
        while (buffer_.size() < n && Fill()) {
        }
        std::string out = buffer_.substr(0, n);
        buffer_.erase(0, out.size());
        return out;
    }
    // The next document without its CR LF CR LF, or "" when none came.
    std::string ReadDocument() {
        for (;;) {
            size_t end = buffer_.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::string doc = buffer_.substr(0, end);
                // Drops the document and its four-byte separator; whatever follows stays buffered,
                // so two documents that came in one recv are both found.
                buffer_.erase(0, end + 4);
                return doc;
            }
            if (!Fill()) {
                return "";
            }
        }
    }

private:
    bool Fill() {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) {
            return false;
        }
        char chunk[4096];
        ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        // Zero means the peer closed; that, an error or a poll timeout all end the read with what
        // is buffered.
        if (n <= 0) {
            return false;
        }
        buffer_.append(chunk, size_t(n));
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    std::string buffer_;
};

class TestExchangeTest : public ::testing::Test {
protected:
    // Every test of the fixture gets a running exchange that knows one user, alice with password
    // secret.
    void SetUp() override {
        TestExchangeOptions options;
        options.scenario = {{"users", {{"alice", "secret"}}}};
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
    }

    TestExchange exchange_;
};

TEST_F(TestExchangeTest, SignInIsCheckedAndRecorded) {
    struct Row {
        const char* password;
        const char* answer;
        bool signedIn;
    };
    const Row rows[] = {{"secret", "<boolean>1</boolean>", true},
                        {"guess", "<boolean>0</boolean>", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.password);
        // Only documents recorded from this index on are searched, so the second row cannot match
        // the first row's sign-in.
        int since = exchange_.NextIndex();
        Client client(exchange_.Port());
        ASSERT_TRUE(client.Connected());
        client.Write(SignInDocument("alice", row.password));
        EXPECT_NE(client.ReadDocument().find(row.answer), std::string::npos);
        auto doc = exchange_.WaitDocument({{"method", "sauthenticate"}}, since);
        ASSERT_TRUE(doc) << exchange_.LastError();
        EXPECT_EQ(doc->kind, "call");
        EXPECT_EQ(doc->params[0], "alice");
        EXPECT_EQ(doc->record["signin"]["digest_ok"], row.signedIn);
        // 21 is the length of the XML declaration: the raw document keeps the client's bytes from
        // their start.
        EXPECT_EQ(doc->Raw().substr(0, 21), "<?xml version=\"1.0\"?>");
        auto link = exchange_.WaitLink("open", doc->link);
        ASSERT_TRUE(link);
        EXPECT_EQ((*link)["signed_in"], row.signedIn);
    }
}

TEST_F(TestExchangeTest, ScriptedNotificationArrivesInPiecesAndItsAnswerIsRecorded) {
    Client client(exchange_.Port());
    client.Write(SignInDocument("alice", "secret"));
    // Takes the sign-in answer off the link so that the next document read is the notification.
    client.ReadDocument();
    // The notification goes out in pieces of 7 bytes, 1 ms apart; ReadDocument joins them because
    // it splits only on CR LF CR LF.
    ASSERT_TRUE(exchange_.Notify(kCallService + "callstatechanged", {"4711", 3, 0},
                                 {.chunk = 7, .delayMs = 1}))
        << exchange_.LastError();
    std::string doc = client.ReadDocument();
    EXPECT_NE(doc.find("callstatechanged</methodName>"), std::string::npos);
    EXPECT_NE(doc.find("<string>4711</string>"), std::string::npos);
    client.Write(
        "<?xml version=\"1.0\"?>\r\n<methodResponse>\r\n<params>\r\n<param>\r\n"
        "<value><string>4711</string></value>\r\n</param>\r\n</params>\r\n</"
        "methodResponse>\r\n\r\n");
    auto answer = exchange_.WaitDocument({{"kind", "response"}});
    ASSERT_TRUE(answer) << exchange_.LastError();
    EXPECT_EQ(answer->id, "4711");
}

TEST_F(TestExchangeTest, RulesAndRawBytesReachTheClient) {
    // From here every closecall is answered with a fault of code 7 and text no.
    ASSERT_TRUE(exchange_.Configure(
        {{"rules",
          {{{"method", "closecall"}, {"action", "fault"}, {"code", 7}, {"text", "no"}}}}}));
    Client client(exchange_.Port());
    client.Write(BuildIntCall(kCallService + "closecall", "12", {}, 0));
    EXPECT_NE(client.ReadDocument().find("<int>7</int>"), std::string::npos);
    // The length 7 keeps the NUL and the separator; the client gets back the 3 bytes before the
    // separator, NUL included.
    ASSERT_TRUE(exchange_.SendRaw(std::string("A\0B\r\n\r\n", 7)));
    EXPECT_EQ(client.ReadDocument(), std::string("A\0B", 3));
    ASSERT_TRUE(exchange_.CloseLink());
    // After CloseLink recv returns zero, so the read ends with nothing.
    EXPECT_EQ(client.ReadDocument(), "");
    auto link = exchange_.WaitLink("closed");
    ASSERT_TRUE(link);
    EXPECT_EQ((*link)["closed_by"], "exchange");
}

TEST_F(TestExchangeTest, UploadPhaseIsAcknowledgedPerBlockAndRecorded) {
    Client client(exchange_.Port());
    std::string data(1500, 'x');
    // A different byte at 1024 marks where the second block begins, so a misjoined upload would
    // not equal data.
    data[1024] = 'y';
    // The last int, 1500, is the whole size; the exchange answers OK once after the begin call and
    // once after each block.
    client.Write(BuildIntCall("Services.SystemService.beginfiletransfer", "9", {"200", "ring.wav"},
                              int(data.size())));
    EXPECT_EQ(client.Read(2), "OK");
    client.Write(data.substr(0, 1024));
    EXPECT_EQ(client.Read(2), "OK");
    client.Write(data.substr(1024));
    EXPECT_EQ(client.Read(2), "OK");
    EXPECT_NE(client.ReadDocument().find("<boolean>1</boolean>"), std::string::npos);
    auto upload = exchange_.WaitDocument({{"kind", "upload"}});
    ASSERT_TRUE(upload) << exchange_.LastError();
    // 1500 bytes make one block of 1024 and one of 476.
    EXPECT_EQ(upload->record["blocks"], 2);
    EXPECT_EQ(upload->Data(), data);
}

TEST_F(TestExchangeTest, FailedWaitsAndCommandsSayWhy) {
    // Nothing matches this method, so the wait runs out its bound of 50 and says why.
    EXPECT_FALSE(exchange_.WaitDocument({{"method", "never"}}, 0, 50));
    EXPECT_NE(exchange_.LastError().find("no matching document"), std::string::npos);
    EXPECT_FALSE(exchange_.Notify("x", nlohmann::json::array()));
    EXPECT_NE(exchange_.LastError().find("no open link"), std::string::npos);
}

TEST_F(TestExchangeTest, StopEndsTheExchangeAndItsLinks) {
    Client client(exchange_.Port());
    // Waits until the exchange has taken the link, so Stop has an open link to end rather than
    // racing the connect.
    ASSERT_TRUE(exchange_.WaitLink("open"));
    uint16_t port = exchange_.Port();
    exchange_.Stop();
    EXPECT_FALSE(exchange_.IsRunning());
    EXPECT_EQ(client.ReadDocument(), "");
    Client late(port);
    EXPECT_FALSE(late.Connected());
}

TEST(TestExchangeTls, CertificatesVerifyForTheLoopbackAddressOnly) {
    std::string folder = testing::TempDir() + "halyx-certs-" + std::to_string(getpid());
    std::string error;
    auto certs = TestExchange::MakeCertificates(folder, &error);
    ASSERT_TRUE(certs) << error;
    struct Row {
        std::string cert, key;
        bool verifies;
    };
    // Only the server pair should verify; the others are named for another host or issued by an
    // authority the CA file does not hold.
    const Row rows[] = {{certs->serverCert, certs->serverKey, true},
                        {certs->wrongNameCert, certs->wrongNameKey, false},
                        {certs->untrustedCert, certs->untrustedKey, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cert);
        TestExchange exchange;
        TestExchangeOptions options;
        options.tlsCert = row.cert;
        options.tlsKey = row.key;
        ASSERT_TRUE(exchange.Start(options)) << exchange.LastError();
        SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
        SSL_CTX_load_verify_locations(ctx, certs->caFile.c_str(), nullptr);
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
        Client client(exchange.Port());
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, client.Fd());
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), "127.0.0.1");
        EXPECT_EQ(SSL_connect(ssl) == 1, row.verifies);
        // The exchange records an open link when the handshake succeeded and a tls_failed event
        // when it did not.
        auto event = exchange.WaitDocument(
            {{"kind", "event"}, {"event", row.verifies ? "open" : "tls_failed"}});
        EXPECT_TRUE(event) << exchange.LastError();
        SSL_free(ssl);
        SSL_CTX_free(ctx);
    }
    std::filesystem::remove_all(folder);
}

TEST(TestExchangeBase64, RoundTrip) {
    // Lengths 0 to 4 give every remainder modulo 3, so each padding case is covered; the last text
    // holds a NUL and a byte above 127.
    const std::string texts[] = {"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TestExchange::Base64Decode(TestExchange::Base64Encode(text)), text);
    }
    // Four bytes are one full group of three and one left over, hence the two padding signs.
    EXPECT_EQ(TestExchange::Base64Encode("abcd"), "YWJjZA==");
}

}  // namespace
