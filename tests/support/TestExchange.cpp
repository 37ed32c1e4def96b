/*
 * Drives the Python test exchange, and optionally a TLS front in front of it, as child processes,
 * and turns each test request into a JSON line on the exchange's control channel or a text line on
 * the front's. Start launches the exchange and reads the port from its greeting. With a front, it
 * launches the front aimed at that port and hands out the front's port instead. Every request goes
 * through Command or FrontCommand, which record why a call failed in error_ for LastError. Front
 * commands that name a link first ask the exchange for the link's number through LinkNumber.
 */
#include "support/TestExchange.h"

#include "base/Base64.h"

namespace {

// Python starts slowly on a loaded machine; a reply may also wait behind a command's own wait.
constexpr int kStartWaitMs = 20000;
constexpr int kReplySlackMs = 15000;

// Copies the fields a test reads most and keeps the whole record for the rest. A missing field
// gives index -1, link 0 or an empty string, and params falls back to an empty array. A method
// that is present but not a string is left empty.
RecordedDocument ToDocument(const nlohmann::json& record) {
    RecordedDocument doc;
    doc.record = record;
    doc.index = record.value("index", -1);
    doc.link = record.value("link", 0);
    doc.kind = record.value("kind", "");
    if (record.contains("method") && record["method"].is_string()) {
        doc.method = record["method"].get<std::string>();
    }
    doc.id = record.value("id", "");
    doc.params = record.contains("params") ? record["params"] : nlohmann::json::array();
    return doc;
}

}  // namespace

// Base64Decode yields an empty string when the field is missing or is not valid base64.
std::string RecordedDocument::Raw() const {
    return TestExchange::Base64Decode(record.value("raw_b64", ""));
}

std::string RecordedDocument::Data() const {
    return TestExchange::Base64Decode(record.value("data_b64", ""));
}

TestExchange::~TestExchange() {
    Stop();
}

std::string TestExchange::ToolFolder() {
    return HALYX_TEST_EXCHANGE_DIR;
}

bool TestExchange::Fail(const std::string& why) {
    error_ = why;
    return false;
}

// A failed Start leaves error_ set. When the front fails, the exchange is stopped so nothing stays
// half started. A failed Configure, however, returns false with both processes still running.
bool TestExchange::Start(const TestExchangeOptions& options) {
    if (exchange_.IsRunning()) {
        return Fail("already running");
    }
    // With a front, the exchange itself gets no certificate and listens plainly, because TLS ends
    // at the front.
    const bool tlsHere = !options.tlsCert.empty() && !options.tlsFront;
    std::vector<std::string> args = {HALYX_PYTHON, "-B", ToolFolder() + "/exchange.py"};
    if (tlsHere) {
        args.insert(args.end(), {"--tls-cert", options.tlsCert, "--tls-key", options.tlsKey});
    }
    if (!options.clientId.empty()) {
        args.insert(args.end(), {"--client-id", options.clientId});
    }
    std::optional<uint16_t> port = StartChild(exchange_, args, "the test exchange");
    if (!port) {
        return false;
    }
    port_ = *port;
    // port_ first holds the exchange's plain port, which the front needs as its --to target, and
    // is then replaced by the front's port for the console to use.
    if (options.tlsFront) {
        std::vector<std::string> frontArgs = {
            HALYX_TLS_FRONT, "--cert", options.tlsCert,      "--key",
            options.tlsKey,  "--to",   std::to_string(port_)};
        if (options.tls12Only) {
            frontArgs.push_back("--tls12");
        }
        port = StartChild(front_, frontArgs, "the TLS front");
        if (!port) {
            Stop();
            return false;
        }
        port_ = *port;
    }
    // An empty scenario skips the configure round trip, so the exchange keeps its own defaults.
    return options.scenario.empty() || Configure(options.scenario);
}

std::optional<uint16_t> TestExchange::StartChild(ControlledChild& child,
                                                 const std::vector<std::string>& args,
                                                 const std::string& name) {
    std::string why;
    const std::optional<nlohmann::json> greeting = child.StartReady(args, kStartWaitMs, why);
    if (!greeting) {
        Fail(name + " did not start: " + why);
        return std::nullopt;
    }
    // A greeting without "port" gives 0, which callers see as Port() == 0.
    return static_cast<uint16_t>(greeting->value("port", 0));
}

void TestExchange::Stop() {
    // The end of its control channel makes each close its links and leave; only a hung one is
    // killed. The front goes first: its links would otherwise see the exchange go.
    front_.Stop();
    exchange_.Stop();
    port_ = 0;
}

// The control wait is kReplySlackMs longer than the wait the caller names, so a command whose own
// timeout runs out still has its reply read. For example, WaitLink with 10000 ms waits up to 25000
// ms here. On failure, the message starts with the command's "cmd" name.
std::optional<nlohmann::json> TestExchange::Command(nlohmann::json command, int replyWaitMs) {
    if (!exchange_.IsRunning()) {
        Fail("the test exchange is not running");
        return std::nullopt;
    }
    std::string why;
    std::optional<nlohmann::json> reply =
        exchange_.Command(command.dump(), replyWaitMs + kReplySlackMs, why);
    if (!reply) {
        Fail(command.value("cmd", "") + ": " + why);
    }
    return reply;
}

std::optional<nlohmann::json> TestExchange::FrontCommand(const std::string& line, int replyWaitMs) {
    if (!front_.IsRunning()) {
        Fail("the exchange has no TLS front");
        return std::nullopt;
    }
    std::string why;
    std::optional<nlohmann::json> reply = front_.Command(line, replyWaitMs + kReplySlackMs, why);
    if (!reply) {
        Fail("TLS front: " + line + ": " + why);
    }
    return reply;
}

// Leaving "link" out lets the exchange pick its default link. The number comes from the reply's
// status.link, and is 0 when that field is missing.
std::optional<int> TestExchange::LinkNumber(int link) {
    nlohmann::json command = {{"cmd", "link"}};
    if (link > 0) {
        command["link"] = link;
    }
    const std::optional<nlohmann::json> reply = Command(std::move(command), kDefaultWaitMs);
    if (!reply) {
        return std::nullopt;
    }
    return (*reply)["status"].value("link", 0);
}

// Builds the line "flood <link> <count> <dataEvery> <0|1>", for example "flood 2 100 10 1" for
// link 2, 100 updates, data every 10, requested. If LinkNumber fails, the front is never asked and
// its error stays in error_.
bool TestExchange::FloodKeyUpdates(long count, long dataEvery, bool requested, int link) {
    const std::optional<int> number = LinkNumber(link);
    return number &&
           FrontCommand("flood " + std::to_string(*number) + " " + std::to_string(count) + " " +
                            std::to_string(dataEvery) + " " + (requested ? "1" : "0"),
                        kDefaultWaitMs)
               .has_value();
}

bool TestExchange::StopKeyUpdates() {
    return FrontCommand("stop", kDefaultWaitMs).has_value();
}

std::optional<long> TestExchange::KeyUpdatesSent() {
    const std::optional<nlohmann::json> reply = FrontCommand("status", kDefaultWaitMs);
    if (!reply) {
        return std::nullopt;
    }
    // Reads the count from the top level of the front's reply, which differs from the exchange's
    // replies that nest values under "status". It is 0 when the field is missing.
    return reply->value("key_updates", 0L);
}

std::optional<bool> TestExchange::Renegotiate(int link) {
    const std::optional<int> number = LinkNumber(link);
    if (!number) {
        return std::nullopt;
    }
    const std::optional<nlohmann::json> reply =
        FrontCommand("renegotiate " + std::to_string(*number), kDefaultWaitMs);
    if (!reply) {
        return std::nullopt;
    }
    // A reply without "renegotiated" counts as false, which is not the same as nullopt: nullopt
    // means no reply at all.
    return reply->value("renegotiated", false);
}

// A link of 0 or below is left out of the command so the exchange chooses one. A replyWaitMs of 0
// or below falls back to kDefaultWaitMs.
bool TestExchange::SimpleCommand(nlohmann::json command, int link, int replyWaitMs) {
    if (link > 0) {
        command["link"] = link;
    }
    return Command(std::move(command), replyWaitMs > 0 ? replyWaitMs : kDefaultWaitMs).has_value();
}

bool TestExchange::Configure(const nlohmann::json& scenario) {
    return SimpleCommand({{"cmd", "configure"}, {"scenario", scenario}}, 0);
}

bool TestExchange::Send(const nlohmann::json& documents, const SendOptions& options) {
    // The same waitMs bounds both this side's wait, through SimpleCommand, and the exchange's own
    // wait for the link to take the bytes.
    const int waitMs = options.replyWaitMs > 0 ? options.replyWaitMs : kSendWaitMs;
    // The exchange's own wait for its link to write the bytes is the same bound.
    nlohmann::json command = {{"cmd", "send"}, {"documents", documents}, {"timeout_ms", waitMs}};
    // delay_ms is sent only along with a chunk size, so a delayMs set while chunk is 0 has no
    // effect.
    if (options.chunk > 0) {
        command["chunk"] = options.chunk;
        command["delay_ms"] = options.delayMs;
    }
    return SimpleCommand(std::move(command), options.link, waitMs);
}

bool TestExchange::Notify(const std::string& method, const nlohmann::json& params,
                          const SendOptions& options) {
    return Send(nlohmann::json::array({{{"method", method}, {"params", params}}}), options);
}

bool TestExchange::SendRaw(const std::string& bytes, const SendOptions& options) {
    return Send(nlohmann::json::array({{{"raw_b64", Base64Encode(bytes)}}}), options);
}

bool TestExchange::CloseLink(int link, bool reset) {
    return SimpleCommand({{"cmd", "close"}, {"how", reset ? "reset" : "close"}}, link);
}

bool TestExchange::Stall(int link) {
    return SimpleCommand({{"cmd", "stall"}}, link);
}

bool TestExchange::Resume(int link) {
    return SimpleCommand({{"cmd", "resume"}}, link);
}

// The exchange's timeout_ms and this side's wait share timeoutMs, and Command adds its slack on
// top.
bool TestExchange::WaitUnread(size_t bytes, int link, int timeoutMs) {
    nlohmann::json command = {{"cmd", "wait_unread"}, {"bytes", bytes}, {"timeout_ms", timeoutMs}};
    if (link > 0) {
        command["link"] = link;
    }
    return Command(std::move(command), timeoutMs).has_value();
}

std::optional<nlohmann::json> TestExchange::WaitLink(const std::string& state, int link,
                                                     int timeoutMs) {
    nlohmann::json command = {{"cmd", "wait_link"}, {"state", state}, {"timeout_ms", timeoutMs}};
    if (link > 0) {
        command["link"] = link;
    }
    auto reply = Command(std::move(command), timeoutMs);
    if (!reply) {
        return std::nullopt;
    }
    // Only the reply's "status" object is returned, not the whole reply.
    return (*reply)["status"];
}

std::optional<RecordedDocument> TestExchange::WaitDocument(const nlohmann::json& match, int since,
                                                           int timeoutMs) {
    auto reply = Command(
        {{"cmd", "wait_document"}, {"match", match}, {"since", since}, {"timeout_ms", timeoutMs}},
        timeoutMs);
    if (!reply) {
        return std::nullopt;
    }
    return ToDocument((*reply)["document"]);
}

// A failed command returns an empty vector, just as a command that matched nothing would. Only
// LastError tells the two apart, and it is not cleared by later successes.
std::vector<RecordedDocument> TestExchange::Documents(const nlohmann::json& match, int since) {
    std::vector<RecordedDocument> out;
    auto reply =
        Command({{"cmd", "documents"}, {"match", match}, {"since", since}}, kDefaultWaitMs);
    if (reply) {
        for (const auto& record : (*reply)["documents"]) {
            out.push_back(ToDocument(record));
        }
    }
    return out;
}

// Asks for documents of kind "-" and takes the reply's "count". When the command fails it returns
// 0, so a later since would scan from the first record.
int TestExchange::NextIndex() {
    auto reply = Command({{"cmd", "documents"}, {"match", {{"kind", "-"}}}}, kDefaultWaitMs);
    return reply ? reply->value("count", 0) : 0;
}

// make_certs.py gets 60000 ms. A positive status replaces why with the exit status. Any other
// non-zero status keeps the text Run gave. error may be null when the caller wants no message.
std::optional<TestCertificates> TestExchange::MakeCertificates(const std::string& folder,
                                                               std::string* error) {
    std::string why;
    const int status = ControlledChild::Run(
        {HALYX_PYTHON, "-B", ToolFolder() + "/make_certs.py", folder}, 60000, why);
    if (status > 0) {
        why = "make_certs.py failed with status " + std::to_string(status);
    }
    if (status != 0) {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    }
    return CertificatesIn(folder);
}

// Builds the paths from folder alone and never checks that the files exist.
TestCertificates TestExchange::CertificatesIn(const std::string& folder) {
    TestCertificates certs;
    certs.folder = folder;
    certs.caFile = folder + "/ca.pem";
    certs.serverCert = folder + "/server.pem";
    certs.serverKey = folder + "/server.key";
    certs.wrongNameCert = folder + "/wrongname.pem";
    certs.wrongNameKey = folder + "/wrongname.key";
    certs.untrustedCert = folder + "/untrusted.pem";
    certs.untrustedKey = folder + "/untrusted.key";
    certs.expiredCert = folder + "/expired.pem";
    certs.expiredKey = folder + "/expired.key";
    certs.weakKeyCert = folder + "/weakkey.pem";
    certs.weakKeyKey = folder + "/weakkey.key";
    certs.weakDigestCert = folder + "/weakdigest.pem";
    certs.weakDigestKey = folder + "/weakdigest.key";
    return certs;
}

std::string TestExchange::Base64Encode(const std::string& bytes) {
    return Base64::Encode(bytes);
}

// Invalid base64 gives an empty string rather than a partial decode.
std::string TestExchange::Base64Decode(const std::string& text) {
    std::string bytes;
    return Base64::Decode(text, bytes) ? bytes : std::string();
}
