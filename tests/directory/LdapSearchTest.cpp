/*
 * Runs LdapSearch against a local slapd that is started once for the whole suite. The tests cover
 * which entries come back for different name, number and base settings, the size limit, how
 * attributes fill contact fields, the outcome of each failure, TLS server checks, a stop request,
 * and the profile's contact store searching and notifying a GUI loop. Search runs one search into
 * a ContactLoad and returns its outcome and the contacts it took. OutcomeName turns outcomes into
 * strings so failed expectations print readably. The last test checks the static text helpers
 * without the server.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../store/ProfileFixture.h"
#include "SlapdServer.h"
#include "contacts/CContactStore.h"
#include "contacts/CHalyxContact.h"
#include "contacts/ContactLoad.h"
#include "contacts/LdapConfig.h"
#include "contacts/LdapSearch.h"
#include "profile/WinConfig.h"
#include "support/ContactsGuiThread.h"
#include "tests/support/RefusingPort.h"

namespace {

using Outcome = LdapSearch::Outcome;

// Gives readable names for EXPECT_STREQ; any value outside the listed ones prints as "?".
const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::NotRun:
            return "NotRun";
        case Outcome::NothingToSearch:
            return "NothingToSearch";
        case Outcome::NoConnection:
            return "NoConnection";
        case Outcome::SecureModeRefused:
            return "SecureModeRefused";
        case Outcome::BindFailed:
            return "BindFailed";
        case Outcome::NoTlsSession:
            return "NoTlsSession";
        case Outcome::Stopped:
            return "Stopped";
        case Outcome::Completed:
            return "Completed";
    }
    return "?";
}

// The expected order puts "bob Stone" after "Ann Lee" and before "Carl Young", so the sort this
// test expects ignores letter case.
const std::vector<std::string> kEveryoneWithTelephone = {"Alice Brook", "Ann Lee",  "bob Stone",
                                                         "Carl Young",  "Fay Hill", "Gus Dale",
                                                         "Hal Ford",    "Zack Vane"};

struct Searched {
    Outcome outcome = Outcome::NotRun;
    std::vector<std::unique_ptr<CHalyxContact>> contacts;

    std::vector<std::string> FirstNames() const {
        std::vector<std::string> names;
        for (const auto& contact : contacts) {
            names.push_back(contact->firstName);
        }
        return names;
    }
    // Returns the first contact whose first name matches exactly, or null when none does.
    const CHalyxContact* Named(const std::string& first) const {
        for (const auto& contact : contacts) {
            if (contact->firstName == first) {
                return contact.get();
            }
        }
        return nullptr;
    }
};

Searched Search(const LdapConfig& settings, const std::string& caFile = std::string(),
                bool stopFirst = false) {
    // The stop flag is shared with the load; with stopFirst it is already set before Load starts.
    auto stop = std::make_shared<std::atomic<bool>>(stopFirst);
    ContactLoad load(2, stop);
    LdapSearch search(settings);
    search.SetCaFile(caFile);
    search.SetTimeouts(5, 10);
    // The outcome is read right after Load returns, so the test relies on the search having
    // finished by then.
    search.Load(load);
    Searched result;
    result.outcome = search.GetOutcome();
    result.contacts = load.TakeContacts();
    return result;
}

}  // namespace

class LdapSearchTest : public ::testing::Test {
protected:
    // The server starts once per suite; the start error is kept so each SetUp can fail with its
    // reason.
    static void SetUpTestSuite() {
        server_ = new SlapdServer;
        ready_ = server_->Start(startError_);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(ready_) << startError_; }

    // Plain port, the test base and the reader account; each test changes only what it checks.
    static LdapConfig Settings() {
        LdapConfig settings;
        settings.serverAddress = "127.0.0.1";
        settings.serverPort = server_->PlainPort();
        settings.base = SlapdServer::kBase;
        settings.username = SlapdServer::kReader;
        settings.password = SlapdServer::kReaderPassword;
        return settings;
    }

    static SlapdServer* server_;
    static bool ready_;
    static std::string startError_;
};

SlapdServer* LdapSearchTest::server_ = nullptr;
bool LdapSearchTest::ready_ = false;
std::string LdapSearchTest::startError_;

TEST_F(LdapSearchTest, FindsUsersAndContactsWithANumberSortedByFirstName) {
    struct Case {
        const char* name;
        void (*adjust)(LdapConfig&);
        std::vector<std::string> firstNames;
    } cases[] = {
        {"default attributes: cn and telephoneNumber", [](LdapConfig&) {}, kEveryoneWithTelephone},
        {"given name, surname and initials; telephone and mobile",
         [](LdapConfig& s) {
             // Eve appears only in this case, so her entry is found only through the mobile
             // attribute.
             s.nameAttribute = {"givenName", "sn", "initials", "cn"};
             s.numberAttribute = {"telephoneNumber", "mobile"};
         },
         {"Alice", "Ann", "bob", "Carl", "Eve", "Fay", "Gus", "Hal", "Zack"}},
        {"a number attribute in another case than the server's",
         [](LdapConfig& s) { s.numberAttribute = {"telephonenumber"}; },
         {}},
        {"base below the top",
         [](LdapConfig& s) { s.base = "ou=Contacts,dc=example,dc=test"; },
         {"Alice Brook", "Zack Vane"}},
        {"anonymous",
         [](LdapConfig& s) {
             s.username.clear();
             s.password.clear();
         },
         kEveryoneWithTelephone},
        {"a user name longer than is sent",
         [](LdapConfig& s) {
             // The prefix is 15 characters, plus 93 r's and the 19-character suffix, which makes
             // 127, the length CutCredential keeps; the 73 trailing x's are cut off, so the bind
             // uses the real reader name.
             s.username = "cn=long-reader-" + std::string(93, 'r') + ",dc=example,dc=test" +
                          std::string(73, 'x');
         },
         kEveryoneWithTelephone},
    };
    // Each case starts from fresh settings, and the trace names the case in any failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LdapConfig settings = Settings();
        c.adjust(settings);
        Searched result = Search(settings);
        EXPECT_STREQ("Completed", OutcomeName(result.outcome));
        EXPECT_EQ(c.firstNames, result.FirstNames());
    }
}

TEST_F(LdapSearchTest, ASizeLimitBelowTheResultKeepsWhatArrived) {
    LdapConfig settings = Settings();
    // Two hits per search, and each of the two searches is capped separately, hence four contacts.
    settings.maxHits = 2;
    Searched result = Search(settings);
    EXPECT_STREQ("Completed", OutcomeName(result.outcome));
    // Each of the two searches stops at the limit on its own: the first two users (both with a
    // telephone number) and both contacts.
    ASSERT_EQ(4u, result.contacts.size());
    EXPECT_NE(nullptr, result.Named("Alice Brook"));
    EXPECT_NE(nullptr, result.Named("Zack Vane"));
}

TEST_F(LdapSearchTest, MapsNameAndNumberAttributes) {
    LdapConfig settings = Settings();
    settings.nameAttribute = {"givenName", "sn", "initials"};
    settings.numberAttribute = {"telephoneNumber", "mobile"};
    Searched result = Search(settings);
    const CHalyxContact* ann = result.Named("Ann");
    ASSERT_NE(nullptr, ann);
    EXPECT_EQ("Lee", ann->lastName);
    // The initials attribute fills the middle name, while the display name joins only the first
    // and last names.
    EXPECT_EQ("M", ann->middleName);
    EXPECT_EQ("Ann Lee", ann->displayName);
    ASSERT_EQ(2u, ann->phoneEntries.size());
    // Mobile comes first although the settings list telephoneNumber first.
    EXPECT_EQ("Mobile:", ann->phoneEntries[0].label);
    EXPECT_EQ("+1 555 0201", ann->phoneEntries[0].number);
    EXPECT_EQ("TelephoneNumber:", ann->phoneEntries[1].label);
    EXPECT_EQ("+1 555 0101", ann->phoneEntries[1].number);

    // With cn alone the first name is the whole cn, and so is the display name.
    Searched byCn = Search(Settings());
    const CHalyxContact* carl = byCn.Named("Carl Young");
    ASSERT_NE(nullptr, carl);
    EXPECT_EQ("Carl Young", carl->displayName);
    EXPECT_EQ("", carl->lastName);
}

TEST_F(LdapSearchTest, FailuresLeaveTheSourceEmpty) {
    struct Case {
        const char* name;
        std::function<void(LdapConfig&)> adjust;
        Outcome outcome;
    };
    // The refusing port is captured by reference, so it must outlive the cases; a port that nobody
    // answers still reports BindFailed, not NoConnection.
    const RefusingPort refusing;
    const Case cases[] = {
        {"wrong password", [](LdapConfig& s) { s.password = "not the password"; },
         Outcome::BindFailed},
        {"nobody listens", [&](LdapConfig& s) { s.serverPort = refusing.Port(); },
         Outcome::BindFailed},
        {"no server address", [](LdapConfig& s) { s.serverAddress.clear(); },
         Outcome::NothingToSearch},
        {"no name attribute", [](LdapConfig& s) { s.nameAttribute.clear(); },
         Outcome::NothingToSearch},
        {"no number attribute", [](LdapConfig& s) { s.numberAttribute.clear(); },
         Outcome::NothingToSearch},
        {"an address that names two servers",
         [](LdapConfig& s) { s.serverAddress = "127.0.0.1 ldap://192.0.2.1"; },
         Outcome::NoConnection},
        {"port out of range", [](LdapConfig& s) { s.serverPort = 70000; }, Outcome::NoConnection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LdapConfig settings = Settings();
        c.adjust(settings);
        Searched result = Search(settings);
        EXPECT_STREQ(OutcomeName(c.outcome), OutcomeName(result.outcome));
        EXPECT_TRUE(result.contacts.empty());
    }
}

TEST_F(LdapSearchTest, SecureConnectionsVerifyTheServer) {
    struct Case {
        const char* name;
        const char* host;
        bool tlsPort;
        bool trustTestCa;
        Outcome outcome;
    } cases[] = {
        {"trusted certificate naming the host", "127.0.0.1", true, true, Outcome::Completed},
        {"certificate names another host", "127.0.0.2", true, true, Outcome::BindFailed},
        {"certificate from an unknown authority", "127.0.0.1", true, false, Outcome::BindFailed},
        {"server without TLS", "127.0.0.1", false, true, Outcome::BindFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LdapConfig settings = Settings();
        // Secure mode goes through TLS verification; the test CA file is passed only for the cases
        // that trust it.
        settings.secureConnection = 1;
        settings.serverAddress = c.host;
        settings.serverPort = c.tlsPort ? server_->TlsPort() : server_->PlainPort();
        Searched result = Search(settings, c.trustTestCa ? server_->CaFile() : std::string());
        EXPECT_STREQ(OutcomeName(c.outcome), OutcomeName(result.outcome));
        if (c.outcome == Outcome::Completed) {
            EXPECT_EQ(kEveryoneWithTelephone, result.FirstNames());
        } else {
            EXPECT_TRUE(result.contacts.empty());
        }
    }
}

TEST_F(LdapSearchTest, AStopRequestEndsTheSearch) {
    // The stop flag is set before the search begins, so nothing is fetched.
    Searched result = Search(Settings(), std::string(), true);
    EXPECT_STREQ("Stopped", OutcomeName(result.outcome));
    EXPECT_TRUE(result.contacts.empty());
}

// The profile's contact store searches on its own thread with the settings as they were when
// the search was asked for, and tells the GUI thread of every attempt.
TEST_F(LdapSearchTest, AProfileSearchesWithACopyOfItsSettings) {
    LoadedProfile profile;
    ASSERT_TRUE(profile.loaded);
    CContactStore* store = profile->GetContactStore();
    ASSERT_NE(nullptr, store);
    // The profile starts its own loads when it opens; once they have handed over (before any
    // target was set), no notice of theirs can reach the GUI thread in place of the ones below.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls for at most 30 seconds, yielding between checks, until the profile's own loads are
    // over.
    while ((store->IsLdapBusy() || store->IsOutlookBusy()) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_FALSE(store->IsLdapBusy() || store->IsOutlookBusy())
        << "the profile's loads never ended";
    ContactsGuiThread gui;
    // The value given here is expected to come back, paired with 2, in each notice.
    store->SetNotificationTarget(gui.Handle(), 0x1234);
    LdapConfig& live = profile->GetConfig()->GetLdapConfig();
    std::pair<uint64_t, int64_t> message;

    // Default settings: no server, nothing contacted, still announced.
    EXPECT_EQ(0u, store->ReloadLdap(1));
    ASSERT_TRUE(gui.Next(message));
    EXPECT_EQ(std::make_pair(uint64_t{2}, int64_t{0x1234}), message);
    EXPECT_TRUE(store->TakeLoadedSource(CContactStore::kLdapSource));
    EXPECT_TRUE(store->GetSource(CContactStore::kLdapSource).empty());

    // This replaces the live settings that the next reload copies.
    live = Settings();
    EXPECT_EQ(0u, store->ReloadLdap(1));
    live.serverAddress.clear();  // too late for the search that runs
    ASSERT_TRUE(gui.Next(message));
    EXPECT_EQ(std::make_pair(uint64_t{2}, int64_t{0x1234}), message);
    ASSERT_TRUE(store->TakeLoadedSource(CContactStore::kLdapSource));
    std::vector<std::string> names;
    for (const auto& contact : store->GetSource(CContactStore::kLdapSource)) {
        names.push_back(contact->firstName);
    }
    EXPECT_EQ(kEveryoneWithTelephone, names);
    // Once the notice is out, the store no longer reports an LDAP search as busy.
    EXPECT_FALSE(store->IsLdapBusy());
}

TEST(LdapSearchText, AddressesCredentialsAndLabels) {
    struct UriCase {
        const char* host;
        int port;
        bool secure;
        const char* uri;
    } uris[] = {
        {"ldap.example.test", 389, false, "ldap://ldap.example.test:389"},
        {"10.1.2.3", 636, true, "ldaps://10.1.2.3:636"},
        {"::1", 389, false, "ldap://[::1]:389"},
        {"[fe80::1]", 389, false, "ldap://[fe80::1]:389"},
        {"", 389, false, ""},
        {"host/o=x??sub", 389, false, ""},
        {"a b", 389, false, ""},
        {"host", 0, false, ""},
        {"host", 65536, false, ""},
    };
    for (const auto& c : uris) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(c.uri, LdapSearch::BuildUri(c.host, c.port, c.secure));
    }

    // Labels capitalise the first character and add a colon; a leading digit is left as it is.
    EXPECT_EQ("TelephoneNumber:", LdapSearch::NumberLabel("telephoneNumber"));
    EXPECT_EQ("Mobile:", LdapSearch::NumberLabel("mobile"));
    EXPECT_EQ("IpPhone:", LdapSearch::NumberLabel("ipPhone"));
    EXPECT_EQ("0ther:", LdapSearch::NumberLabel("0ther"));

    // Credentials are cut to 127 bytes.
    EXPECT_EQ(std::string(127, 'u'), LdapSearch::CutCredential(std::string(200, 'u')));
    EXPECT_EQ("short", LdapSearch::CutCredential("short"));
    // Two-byte characters: 63 whole ones fit, the 64th would be cut in half.
    std::string accents;
    for (int i = 0; i < 100; ++i) {
        // 100 two-byte sequences make 200 bytes; cutting at 127 would split the 64th, so only 126
        // bytes remain.
        accents += "\xC3\xA9";
    }
    EXPECT_EQ(accents.substr(0, 126), LdapSearch::CutCredential(accents));
}
