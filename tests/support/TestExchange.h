#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ControlledChild.h"

// The prefix of the call-processing service's verbs, as the exchange names them.
inline const std::string kCallService = "Services.CallProcessingService.";

// The certificates of the TLS tests, as TestExchange::MakeCertificates writes them.
struct TestCertificates {
    std::string folder;
    std::string caFile;                       // the authority a test tells the console to trust
    std::string serverCert, serverKey;        // signed by it, for localhost and 127.0.0.1
    std::string wrongNameCert, wrongNameKey;  // signed by it, for another host name only
    std::string untrustedCert, untrustedKey;  // signed by an authority nobody trusts
    // Signed by the trusted authority for localhost and 127.0.0.1, yet refused: valid only in
    // 2020, on a key too small and signed with a digest too weak for any security level from 1.
    std::string expiredCert, expiredKey;
    std::string weakKeyCert, weakKeyKey;
    std::string weakDigestCert, weakDigestKey;
};

struct TestExchangeOptions {
    // The scenario: sign-in behaviour, users, rules per method, files, raw phase behaviour
    // (tools/test_exchange/README.md). Can be changed later with Configure.
    nlohmann::json scenario = nlohmann::json::object();
    // Both set: the exchange accepts TLS links only, with this certificate.
    std::string tlsCert;
    std::string tlsKey;
    // Empty: the identifier of callcontrol/ClientIdentity.h.
    std::string clientId;
    // With tlsCert and tlsKey: the TLS links end at the exchange's TLS front
    // (tools/test_exchange/tls_front.c), which hands what they carry to the exchange's plain port
    // and can flood a link with key updates or ask it to renegotiate. Port() is the front's; the
    // exchange sees its links as plain ones, and raw file phases do not pass the front.
    bool tlsFront = false;
    // The front speaks TLS 1.2 at most (a link that can be asked to renegotiate).
    bool tls12Only = false;
};

// How the exchange writes what a test sends. link 0 is the newest open link that has subscribed
// (a console's own link, not a file transfer's), else the newest open link; chunk > 0 writes the
// bytes in pieces of that size with delayMs between them.
struct SendOptions {
    int link = 0;
    int chunk = 0;
    int delayMs = 0;
    // The exchange answers a send once the client has taken every byte: a send of megabytes to a
    // client under the sanitizers on a loaded machine needs longer than a command's usual bound.
    int replyWaitMs = 0;  // 0: TestExchange::kSendWaitMs
};

// One record of the exchange: a document it received ("call", "response", "fault",
// "unreadable"), a raw file phase ("upload", "download") or a link event ("event").
struct RecordedDocument {
    int index = -1;
    int link = 0;
    std::string kind;
    std::string method;
    std::string id;
    nlohmann::json params;  // the document's params as JSON values
    nlohmann::json record;  // everything recorded (fault_code, signin, event, blocks, ...)

    std::string Raw() const;   // the document's bytes as received
    std::string Data() const;  // the bytes of an upload
};

// The test exchange (tools/test_exchange) as a child process on a loopback port, driven through
// its control channel. A test starts one, points the console at Port(), scripts what the
// exchange does, and waits for what it recorded. Every wait is bounded. The destructor stops the
// process; should the test process die, the exchange ends by itself with its control channel.
// Not for use from two threads at once.
class TestExchange {
public:
    static constexpr int kDefaultWaitMs = 10000;
    // A send is answered once the client has read it; only a client that stopped reading takes
    // this long, however loaded the machine.
    static constexpr int kSendWaitMs = 120000;

    TestExchange() = default;
    ~TestExchange();
    TestExchange(const TestExchange&) = delete;
    TestExchange& operator=(const TestExchange&) = delete;

    bool Start(const TestExchangeOptions& options = {});
    void Stop();
    bool IsRunning() const { return exchange_.IsRunning(); }
    uint16_t Port() const { return port_; }
    // Why the last call failed.
    const std::string& LastError() const { return error_; }

    // Merges top-level keys into the scenario ("rules" and "users" are replaced whole).
    bool Configure(const nlohmann::json& scenario);

    // Writes a methodCall built by the exchange's marshaller.
    bool Notify(const std::string& method, const nlohmann::json& params,
                const SendOptions& options = {});
    // Writes several documents in one go: {"method", "params"}, {"response": [...]},
    // {"fault": [code, text]}, {"raw": text}, {"raw_b64": ...}, {"filler": n, "byte": "A"}.
    bool Send(const nlohmann::json& documents, const SendOptions& options = {});
    bool SendRaw(const std::string& bytes, const SendOptions& options = {});

    // Ends a link from the exchange's side (reset: with a TCP reset instead of a close).
    bool CloseLink(int link = 0, bool reset = false);
    // Stops and restarts reading a link.
    bool Stall(int link = 0);
    bool Resume(int link = 0);

    // Waits until a link reaches "open", "signed_in" or "closed" ("tls_failed" counts as closed);
    // link 0: any link. Returns its status ({"link", "state", "tls", "signed_in", "closed_by"}).
    std::optional<nlohmann::json> WaitLink(const std::string& state, int link = 0,
                                           int timeoutMs = kDefaultWaitMs);
    // Waits until at least that many bytes the console wrote wait unread in the link's socket
    // (a stalled link keeps them there).
    bool WaitUnread(size_t bytes, int link = 0, int timeoutMs = kDefaultWaitMs);
    // Waits for the first record from index since on that matches every key of match
    // ("method" also matches by verb alone, ignoring case).
    std::optional<RecordedDocument> WaitDocument(const nlohmann::json& match, int since = 0,
                                                 int timeoutMs = kDefaultWaitMs);
    std::vector<RecordedDocument> Documents(const nlohmann::json& match = nlohmann::json::object(),
                                            int since = 0);
    // The index the next record will get, for a later WaitDocument's since.
    int NextIndex();

    // One raw control command; the reply, or nothing (LastError says why).
    std::optional<nlohmann::json> Command(nlohmann::json command, int replyWaitMs);

    // With a TLS front: key updates on the link (0: the one a Send goes on by default), as fast
    // as it takes them: count of them (0: until StopKeyUpdates), an empty document, which a
    // client skips, after every dataEvery of them (0: none), each asking the client to update its
    // own keys too when requested. Returns once the flood has begun.
    bool FloodKeyUpdates(long count, long dataEvery, bool requested, int link = 0);
    bool StopKeyUpdates();
    // The key updates the front has sent so far.
    std::optional<long> KeyUpdatesSent();
    // With a TLS 1.2 front: asks the link (0: as above) to renegotiate; whether the client did
    // (nothing when the front could not ask).
    std::optional<bool> Renegotiate(int link = 0);

    // Makes the CA and the certificates in folder (created when missing).
    static std::optional<TestCertificates> MakeCertificates(const std::string& folder,
                                                            std::string* error = nullptr);
    // The names of the certificates make_certs.py wrote into folder (the build makes one set for
    // every test).
    static TestCertificates CertificatesIn(const std::string& folder);
    static std::string ToolFolder();
    static std::string Base64Encode(const std::string& bytes);
    static std::string Base64Decode(const std::string& text);

private:
    bool Fail(const std::string& why);
    // Starts the child and reads its greeting: the port it listens on.
    std::optional<uint16_t> StartChild(ControlledChild& child, const std::vector<std::string>& args,
                                       const std::string& name);
    bool SimpleCommand(nlohmann::json command, int link, int replyWaitMs = 0);
    std::optional<nlohmann::json> FrontCommand(const std::string& line, int replyWaitMs);
    // The number of the link (0: the one a Send goes on by default), which the front's link
    // of the same number carries.
    std::optional<int> LinkNumber(int link);

    ControlledChild exchange_;
    ControlledChild front_;
    uint16_t port_ = 0;
    std::string error_;
};
