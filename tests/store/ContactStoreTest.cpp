/*
 * Tests CContactStore, which keeps contacts in five numbered sources, 0 to 4, with one current
 * source for searching. Direct calls cover adding, filtering, lookup by number, sorting, and
 * reading the speed-dial file into source 3. Threaded loads go through a ContactLoaderFactory.
 * ScriptedFactory hands out ScriptedLoaders that may block on a gate and report their progress.
 * The store posts a (source, code) pair to the ContactsGuiThread given to SetNotificationTarget
 * when a load ends, and only TakeLoadedSource then swaps the loaded list in on the test thread.
 * The last tests scale a contact's picture.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Event.h"
#include "contacts/CContactStore.h"
#include "contacts/ContactLoad.h"
#include "platform/HeadlessLoop.h"
#include "support/ContactsGuiThread.h"

namespace {

struct ScratchFolder {
    ScratchFolder() {
        // mkdtemp replaces the Xs in pattern in place; on failure path is left empty.
        char pattern[] = "/tmp/halyx-contacts-XXXXXX";
        char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~ScratchFolder() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing, including for an empty path.
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

ContactFieldMap Person(const std::string& first, const std::string& last,
                       std::vector<std::pair<std::string, std::string>> numbers = {
                           {"Home:", "1"}}) {
    // Name fields go in with 0 and numbers with 1, and the entries with 1 come back as phone
    // entries under their labels. The default single number makes a contact storable, since one
    // without any number is refused.
    ContactFieldMap map;
    if (!first.empty()) {
        map["FirstName"] = {0, first};
    }
    if (!last.empty()) {
        map["LastName"] = {0, last};
    }
    for (auto& [label, number] : numbers) {
        map[label] = {1, number};
    }
    return map;
}

std::vector<std::string> FirstNames(const CContactStore::ContactList& list) {
    std::vector<std::string> names;
    for (const auto& contact : list) {
        names.push_back(contact->firstName);
    }
    return names;
}

// The filtered list holds plain pointers into a source's contacts, hence this separate overload.
std::vector<std::string> FirstNames(const CContactStore::FilteredList& list) {
    std::vector<std::string> names;
    for (const auto* contact : list) {
        names.push_back(contact->firstName);
    }
    return names;
}

std::vector<std::string> Labels(const CHalyxContact& contact) {
    std::vector<std::string> labels;
    for (const auto& entry : contact.phoneEntries) {
        labels.push_back(entry.label);
    }
    return labels;
}

using Posted = ContactsGuiThread::Posted;

// What the loaders' threads have done so far, which the test thread waits on.
class LoaderProgress {
public:
    // Loader threads write these while the test thread reads them in WaitFor predicates, hence
    // they are atomic.
    std::atomic<int> outlookRan{0};
    std::atomic<int> ldapRan{0};
    std::atomic<bool> ldapSawStop{false};
    // Loaders destroyed: their thread has handed its list over (or dropped it) and ends.
    std::atomic<int> ended{0};

    // After a change to any of the above, from a loader's thread.
    void Changed() {
        { std::lock_guard<std::mutex> lock(mutex_); }
        // The empty locked block follows the caller's change. A waiter is then either before its
        // predicate check, which sees the change, or already asleep and woken here. Without it a
        // notify could fall between the check and the sleep.
        changed_.notify_all();
    }
    // Waits until done holds, within a bound only a hang reaches.
    bool WaitFor(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Returns false only when 30 seconds pass with done still false.
        return changed_.wait_for(lock, std::chrono::seconds(30), done);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

// A loader that adds its contacts one by one, optionally waiting for a gate first and looking at
// the stop request between contacts.
class ScriptedLoader : public ContactSourceLoader {
public:
    // contacts is taken by value, so each loader keeps the list the factory held when the loader
    // was made. The gate is shared, and progress and ran must outlive the loader.
    ScriptedLoader(std::vector<ContactFieldMap> contacts, std::shared_ptr<Event> gate,
                   LoaderProgress& progress, std::atomic<int>& ran,
                   std::atomic<bool>* sawStop = nullptr)
        : contacts_(std::move(contacts)),
          gate_(std::move(gate)),
          progress_(progress),
          ran_(ran),
          sawStop_(sawStop) {}
    // Counted and announced here, so a test can wait until the store has let go of the loader.
    ~ScriptedLoader() override {
        ++progress_.ended;
        progress_.Changed();
    }

    void Load(ContactLoad& load) override {
        ++ran_;
        progress_.Changed();
        if (gate_) {
            // Waits on the gate in short slices so a stop request still ends the wait; a gate that
            // is never set holds the loader until it is stopped.
            while (!gate_->Wait(5) && !load.StopRequested()) {
            }
        }
        for (const auto& map : contacts_) {
            // Stop is checked before every contact, so a stopped loader returns with part of its
            // list and without sorting it.
            if (load.StopRequested()) {
                if (sawStop_) {
                    *sawStop_ = true;
                    progress_.Changed();
                }
                return;
            }
            load.AddContact(map);
        }
        load.SortByFirstName();
    }

private:
    std::vector<ContactFieldMap> contacts_;
    std::shared_ptr<Event> gate_;
    LoaderProgress& progress_;
    std::atomic<int>& ran_;
    std::atomic<bool>* sawStop_;
};

class ScriptedFactory : public ContactLoaderFactory, public LoaderProgress {
public:
    // Each Make call counts itself and copies the current list and gate into the new loader, so
    // later changes to outlook, ldap or the gates affect only loaders made afterwards. The factory
    // is also the LoaderProgress its loaders report to.
    std::unique_ptr<ContactSourceLoader> MakeOutlookImport() override {
        ++outlookMade;
        return std::make_unique<ScriptedLoader>(outlook, outlookGate, *this, outlookRan);
    }
    std::unique_ptr<ContactSourceLoader> MakeLdapSearch() override {
        ++ldapMade;
        return std::make_unique<ScriptedLoader>(ldap, ldapGate, *this, ldapRan, &ldapSawStop);
    }
    std::vector<ContactFieldMap> outlook;
    std::vector<ContactFieldMap> ldap;
    std::shared_ptr<Event> outlookGate;
    std::shared_ptr<Event> ldapGate;
    int outlookMade = 0;
    int ldapMade = 0;
};

TEST(ContactStore, AddContactBuildsNamesAndNumbers) {
    // A contact is stored only with a name and at least one number, even an empty one. displayName
    // is the first and last name joined by a space, either one alone, or a DisplayName field when
    // one is given. Labels come out in byte order: Business2: sorts before Business: because '2'
    // (0x32) is below ':' (0x3A), and TelephoneNumber: before mobile: because 'T' is below 'm'.
    struct Case {
        const char* name;
        ContactFieldMap map;
        bool stored;
        std::string displayName;
        std::vector<std::string> labels;
    } cases[] = {
        {"last name only", Person("", "Smith"), true, "Smith", {"Home:"}},
        {"first name only", Person("Ann", ""), true, "Ann", {"Home:"}},
        {"first and last", Person("Ann", "Lee"), true, "Ann Lee", {"Home:"}},
        {"display name kept",
         [] {
             auto map = Person("Ann", "Lee");
             map["DisplayName"] = {0, "Dr. Lee"};
             return map;
         }(),
         true,
         "Dr. Lee",
         {"Home:"}},
        {"no name", Person("", "", {{"Home:", "1"}}), false, "", {}},
        {"names but no number", Person("Ann", "Lee", {}), false, "", {}},
        {"empty number still a number",
         Person("Ann", "", {{"Number:", ""}}),
         true,
         "Ann",
         {"Number:"}},
        {"Outlook labels in byte order",
         Person("Ann", "",
                {{"Home:", "1"},
                 {"Home2:", "2"},
                 {"Business:", "3"},
                 {"Business2:", "4"},
                 {"Mobile:", "5"},
                 {"Car:", "6"},
                 {"Other:", "7"}}),
         true,
         "Ann",
         {"Business2:", "Business:", "Car:", "Home2:", "Home:", "Mobile:", "Other:"}},
        {"speed-dial labels",
         Person("Ann", "", {{"Number:", "201"}, {"Code:", "12"}}),
         true,
         "Ann",
         {"Code:", "Number:"}},
        {"extension labels",
         Person("Ann", "", {{"SIP:", "x@y"}, {"Extension:", "101"}}),
         true,
         "Ann",
         {"Extension:", "SIP:"}},
        {"upper case before lower case",
         Person("Ann", "", {{"mobile:", "1"}, {"TelephoneNumber:", "2"}}),
         true,
         "Ann",
         {"TelephoneNumber:", "mobile:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store per case, so each contact is alone in source 2.
        CContactStore store(nullptr, "/nonexistent");
        uint64_t id = store.AddContact(c.map, 2);
        if (!c.stored) {
            // An id of 0 means the contact was refused, and nothing is left in the source.
            EXPECT_EQ(id, 0u);
            EXPECT_TRUE(store.GetSource(2).empty());
            continue;
        }
        ASSERT_NE(id, 0u);
        CHalyxContact* contact = store.FindContactById(id, 2);
        ASSERT_NE(contact, nullptr);
        EXPECT_EQ(contact->displayName, c.displayName);
        EXPECT_EQ(Labels(*contact), c.labels);
        for (const auto& entry : contact->phoneEntries) {
            // Every new entry and display name get the same fixed colours, and they start with
            // view state 0 and not expanded.
            EXPECT_EQ(entry.colour, 0x6A5246u);
            EXPECT_EQ(entry.viewState, 0);
        }
        EXPECT_EQ(contact->displayNameColour, 0x412312u);
        EXPECT_EQ(contact->expanded, 0);
    }
}

TEST(ContactStore, SourceIndexesOutsideTheRangeAreRefused) {
    CContactStore store(nullptr, "/nonexistent");
    // A new store's current source is 4. The value 5 is refused without changing it, and every
    // call shown refuses indexes outside 0 to 4.
    EXPECT_EQ(store.GetCurrentSource(), 4);
    store.SetCurrentSource(5);
    EXPECT_EQ(store.GetCurrentSource(), 4);
    store.SetCurrentSource(3);
    EXPECT_EQ(store.GetCurrentSource(), 3);
    EXPECT_FALSE(store.ClearSource(5));
    EXPECT_FALSE(store.ClearSource(-1));
    EXPECT_TRUE(store.ClearSource(4));
    EXPECT_EQ(store.AddContact(Person("Ann", "Lee"), 5), 0u);
    EXPECT_EQ(store.AddContact(Person("Ann", "Lee"), -1), 0u);
    EXPECT_EQ(store.FindContactById(1, 7), nullptr);
}

TEST(ContactStore, ApplyFilterMatchesNamesWithoutCaseAndNumbersExactly) {
    CContactStore store(nullptr, "/nonexistent");
    store.AddContact(Person("Joanne", "Miller", {{"Home:", "555"}}), 0);
    store.AddContact(Person("Bob", "Annett", {{"Home:", "777"}}), 0);
    store.AddContact(Person("Carl", "Zed", {{"Home:", "99123"}, {"Mobile:", "1234"}}), 0);
    store.AddContact(Person("Dora", "Pim", {{"Business:", "x-ABC"}}), 0);
    // Ann Other sits in source 2, outside the current source 0, so ANN does not find her.
    store.AddContact(Person("Ann", "Other", {{"Home:", "123"}}), 2);
    store.SetCurrentSource(0);

    // Names match case-blind as parts of the first or last name: ANN finds Joanne and Annett, and
    // mill finds Miller. Numbers match as parts too, since 123 is inside both 99123 and 1234. Only
    // a number match sets expanded, and results keep the source's order.
    struct Case {
        const char* text;
        std::vector<std::string> found;
        std::vector<std::string> expanded;
    } cases[] = {
        {"ANN", {"Joanne", "Bob"}, {}},
        {"123", {"Carl"}, {"Carl"}},
        {"mill", {"Joanne"}, {}},
        {"zzz", {}, {}},
        // The text is lower-cased before the numbers are searched, so a number with capitals
        // only matches through its lower-case letters.
        {"x-ABC", {}, {}},
        {"x-", {"Dora"}, {"Dora"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each text here differs from the one before, so ApplyFilter reports true; the text is
        // also kept for GetFilterText.
        EXPECT_TRUE(store.ApplyFilter(c.text));
        EXPECT_EQ(FirstNames(store.GetFilteredList()), c.found);
        EXPECT_EQ(store.GetFilterText(), c.text);
        for (const auto* contact : store.GetFilteredList()) {
            bool wanted = std::find(c.expanded.begin(), c.expanded.end(), contact->firstName) !=
                          c.expanded.end();
            if (wanted) {
                EXPECT_EQ(contact->expanded, 1) << contact->firstName;
            }
        }
    }
    // Nothing clears the expanded flag a search has set.
    EXPECT_EQ(store.GetSource(0)[2]->expanded, 1);
    // Joanne, matched only by name, was never expanded.
    EXPECT_EQ(store.GetSource(0)[0]->expanded, 0);

    EXPECT_TRUE(store.ApplyFilter("ann"));
    EXPECT_TRUE(store.ApplyFilter(""));
    EXPECT_TRUE(store.GetFilteredList().empty());
    // An empty text empties the list, and repeating the text in force returns false.
    EXPECT_FALSE(store.ApplyFilter(""));
}

TEST(ContactStore, FreshStoreSearchesNothingButLooksUpEverySource) {
    CContactStore store(nullptr, "/nonexistent");
    store.AddContact(Person("Ann", "Lee", {{"Home:", "201"}}), 0);
    // The filter searches only the current source, which in a new store is the empty source 4,
    // while FindContactByNumber looks through every source.
    EXPECT_TRUE(store.ApplyFilter("ann"));
    EXPECT_TRUE(store.GetFilteredList().empty());
    ASSERT_NE(store.FindContactByNumber("201"), nullptr);
}

TEST(ContactStore, FindContactByNumberFollowsSourceListAndEntryOrder) {
    CContactStore store(nullptr, "/nonexistent");
    store.AddContact(Person("Ldap", "", {{"TelephoneNumber:", "201"}}), 2);
    store.AddContact(Person("Speed", "", {{"Number:", "201"}, {"Code:", "7"}}), 3);
    store.AddContact(Person("OutlookA", "", {{"Home:", "300"}}), 0);
    store.AddContact(Person("OutlookB", "", {{"Mobile:", "201"}, {"Home:", "55"}}), 0);
    store.AddContact(Person("Ext", "", {{"Extension:", "55"}}), 1);

    // Source 0 is searched before sources 1, 2 and 3, contacts in list order and each contact's
    // entries in turn. 201 is in sources 0, 2 and 3, and OutlookB in source 0 wins. 55 is in
    // OutlookB and in Ext in source 1, and OutlookB wins again.
    struct Case {
        const char* number;
        const char* found;  // first name, or null
    } cases[] = {
        {"201", "OutlookB"},                   // Outlook before the directory and speed dial
        {"55", "OutlookB"},                    // any entry of a contact
        {"7", "Speed"},      {"20", nullptr},  // whole text only
        {"2011", nullptr},   {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        CHalyxContact* contact = store.FindContactByNumber(c.number);
        if (c.found == nullptr) {
            EXPECT_EQ(contact, nullptr);
        } else {
            ASSERT_NE(contact, nullptr);
            EXPECT_EQ(contact->firstName, c.found);
        }
    }
}

TEST(ContactStore, SortSourceIsCaseBlindAndStable) {
    CContactStore store(nullptr, "/nonexistent");
    store.AddContact(Person("bob", "1"), 2);
    store.AddContact(Person("Alice", ""), 2);
    store.AddContact(Person("carl", ""), 2);
    store.AddContact(Person("Bob", "2"), 2);
    store.AddContact(Person("BOB", "3"), 2);
    // The comparison ignores case and keeps equal names in insertion order, so bob, Bob and BOB
    // stay 1, 2, 3 after Alice.
    store.SortSource(2);
    std::vector<std::string> lastNames;
    for (const auto& contact : store.GetSource(2)) {
        lastNames.push_back(contact->firstName + contact->lastName);
    }
    EXPECT_EQ(lastNames, (std::vector<std::string>{"Alice", "bob1", "Bob2", "BOB3", "carl"}));
    store.SortSource(4);  // empty, left alone
    // An index outside 0 to 4 is ignored.
    store.SortSource(9);
}

TEST(ContactStore, ClearingTheSearchedSourceAfterSwitchingLeavesNoStalePointers) {
    CContactStore store(nullptr, "/nonexistent");
    store.AddContact(Person("Ann", "Lee"), 3);
    store.SetCurrentSource(3);
    EXPECT_TRUE(store.ApplyFilter("ann"));
    ASSERT_EQ(store.GetFilteredList().size(), 1u);
    store.SetCurrentSource(0);
    EXPECT_EQ(store.GetFilteredList().size(), 1u);  // switching does not touch it
    // The filtered list still points into source 3, so clearing that source must also empty the
    // list rather than leave pointers to contacts the source no longer holds.
    store.ClearSource(3);
    EXPECT_TRUE(store.GetFilteredList().empty());
}

class SpeedDialFile : public ::testing::Test {
protected:
    // Writes to the path the store reads from; binary mode keeps the line endings exactly as
    // given.
    void Write(const std::string& text) {
        std::ofstream out(store.GetSpeedDialPath(), std::ios::binary);
        out << text;
    }
    bool FileExists() const { return std::filesystem::exists(store.GetSpeedDialPath()); }

    ScratchFolder folder;
    // Declared after folder, so folder.path is already set when the store is built with it.
    CContactStore store{nullptr, folder.path};
};

TEST_F(SpeedDialFile, RowsBecomeContactsSortedByName) {
    // Rows are code,number,name, with blanks around fields dropped. The code must be digits only,
    // so a title line or an empty, signed or decimal code drops the row. A fourth field drops it
    // too, even an empty one after a trailing comma. A missing name becomes Unknown and a missing
    // number an empty one. Quoted names may hold commas and doubled quotes, and the contacts end
    // up sorted case-blind.
    struct Case {
        const char* name;
        std::string file;
        // display name, then "label=number" in entry order
        std::vector<std::vector<std::string>> contacts;
    } cases[] = {
        {"one row", "12,201,Reception\n", {{"Reception", "Code:=12", "Number:=201"}}},
        {"blanks around fields",
         "12, 201, Reception\n",
         {{"Reception", "Code:=12", "Number:=201"}}},
        {"no name",
         "13,202,\n14,203\n",
         {{"Unknown", "Code:=13", "Number:=202"}, {"Unknown", "Code:=14", "Number:=203"}}},
        {"code only", "15\n", {{"Unknown", "Code:=15", "Number:="}}},
        {"title line skipped",
         "Code,Number,Name\n16,204,Sales\n",
         {{"Sales", "Code:=16", "Number:=204"}}},
        {"four fields skipped",
         "17,205,Four,extra\n18,206,Three\n",
         {{"Three", "Code:=18", "Number:=206"}}},
        {"trailing delimiter makes four fields", "19,207,Name,\n", {}},
        {"empty or signed code skipped",
         ",208,NoCode\n-1,209,Minus\n+2,210,Plus\n1.5,211,Dot\n",
         {}},
        {"quoted name with delimiter and quotes",
         "20,212,\"Lee, \"\"Ann\"\"\"\n",
         {{"Lee, \"Ann\"", "Code:=20", "Number:=212"}}},
        {"sorted by name without case",
         "1,1,bob\n2,2,Alice\n3,3,carl\n",
         {{"Alice", "Code:=2", "Number:=2"},
          {"bob", "Code:=1", "Number:=1"},
          {"carl", "Code:=3", "Number:=3"}}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.file);
        // Returns the number of contacts read; each case's file replaces the list the previous
        // case left.
        EXPECT_EQ(store.LoadSpeedDial(), c.contacts.size());
        // The file is removed once it has been read.
        EXPECT_FALSE(FileExists());
        std::vector<std::vector<std::string>> got;
        for (const auto& contact : store.GetSource(3)) {
            std::vector<std::string> row{contact->displayName};
            // The name fills both firstName and displayName.
            EXPECT_EQ(contact->firstName, contact->displayName);
            for (const auto& entry : contact->phoneEntries) {
                row.push_back(entry.label + "=" + entry.number);
            }
            got.push_back(row);
        }
        EXPECT_EQ(got, c.contacts);
    }
}

TEST_F(SpeedDialFile, ReadOnceThenKept) {
    Write("12,201,Reception\n13,202,Sales\n");
    EXPECT_EQ(store.LoadSpeedDial(), 2u);
    EXPECT_FALSE(FileExists());
    // With no file present, the call keeps the list and returns its size.
    EXPECT_EQ(store.LoadSpeedDial(), 2u);
    EXPECT_EQ(store.GetSource(3).size(), 2u);
    // A new file replaces the list.
    Write("14,203,Support\n");
    // A new file replaces the old contacts, so 201 is no longer found.
    EXPECT_EQ(store.LoadSpeedDial(), 1u);
    EXPECT_EQ(store.GetSource(3)[0]->firstName, "Support");
    EXPECT_NE(store.FindContactByNumber("203"), nullptr);
    EXPECT_EQ(store.FindContactByNumber("201"), nullptr);
}

TEST_F(SpeedDialFile, ReloadAllReadsTheFileAndStartsTheThreadedSources) {
    Write("12,201,Reception\n");
    ContactsGuiThread target;
    store.SetNotificationTarget(target.Handle(), 0x1234);
    // The 1 matches the single row written.
    EXPECT_EQ(store.ReloadAll(1), 1u);
    // Without loaders the directory search still ends and is announced; no Outlook is found.
    Posted message;
    ASSERT_TRUE(target.Next(message));
    // The message pairs source 2 with the code given to SetNotificationTarget.
    EXPECT_EQ(message, (Posted{2, 0x1234}));
    EXPECT_FALSE(store.IsOutlookBusy());
}

TEST(ContactLoaders, ListHandedOverAndSwappedInOnTheGuiThread) {
    ScriptedFactory factory;
    factory.ldap = {Person("zed", "", {{"Mobile:", "1"}}), Person("Ann", "", {{"Mobile:", "2"}})};
    CContactStore store(nullptr, "/nonexistent");
    store.SetLoaderFactory(&factory);
    ContactsGuiThread target;
    store.SetNotificationTarget(target.Handle(), 77);
    store.SetCurrentSource(2);
    // Source 2 with the filter ann is in force before the load, so taking the list in must apply
    // the filter again.
    store.ApplyFilter("ann");

    // ReloadLdap starts the search on a thread and returns 0 at once.
    EXPECT_EQ(store.ReloadLdap(1), 0u);
    Posted message;
    ASSERT_TRUE(target.Next(message));
    EXPECT_EQ(message, (Posted{2, 77}));
    // Until the GUI thread takes the list in, its own lists are untouched.
    EXPECT_TRUE(store.GetSource(2).empty());
    EXPECT_FALSE(store.IsLdapBusy());
    // The take swaps the list in, sorted case-blind with Ann before zed, and the filter then
    // yields Ann; a second take finds nothing waiting.
    ASSERT_TRUE(store.TakeLoadedSource(2));
    EXPECT_EQ(FirstNames(store.GetSource(2)), (std::vector<std::string>{"Ann", "zed"}));
    EXPECT_EQ(FirstNames(store.GetFilteredList()), (std::vector<std::string>{"Ann"}));
    EXPECT_FALSE(store.TakeLoadedSource(2));
}

TEST(ContactLoaders, LoadEndingBeforeTheTargetIsRegisteredIsTakenInAtRegistration) {
    ScriptedFactory factory;
    factory.ldap = {Person("Ann", "", {{"Mobile:", "2"}})};
    CContactStore store(nullptr, "/nonexistent");
    store.SetLoaderFactory(&factory);
    store.ReloadLdap(1);
    // The search's thread has handed its list over once its loader is gone.
    ASSERT_TRUE(factory.WaitFor([&] { return factory.ended.load() == 1; }));
    ASSERT_FALSE(store.IsLdapBusy());
    ContactsGuiThread target;
    // Registering the target takes in the list that was waiting, and no message is posted for it.
    store.SetNotificationTarget(target.Handle(), 5);
    EXPECT_EQ(store.GetSource(2).size(), 1u);
    Posted message;
    EXPECT_FALSE(target.TryNext(message));  // it ended unannounced
}

TEST(ContactLoaders, SecondOutlookRequestWhileOneRunsStartsNothing) {
    ScriptedFactory factory;
    factory.outlook = {Person("Ann", "", {{"Home:", "1"}})};
    // The gate holds the import inside Load until the test sets it.
    factory.outlookGate = Event::Create(true);
    CContactStore store(nullptr, "/nonexistent");
    store.SetLoaderFactory(&factory);
    ContactsGuiThread target;
    store.SetNotificationTarget(target.Handle(), 1);

    EXPECT_EQ(store.LoadOutlookContacts(1), 0u);
    EXPECT_TRUE(store.IsOutlookBusy());  // busy from the request on, not from the thread's start
    // Requests made while one import runs return 0 and make no new loader.
    EXPECT_EQ(store.LoadOutlookContacts(1), 0u);
    EXPECT_EQ(store.LoadOutlookContacts(1), 0u);
    EXPECT_EQ(factory.outlookMade, 1);
    factory.outlookGate->Set();

    Posted message;
    ASSERT_TRUE(target.Next(message));
    // Source 0 is announced once the gate opens.
    EXPECT_EQ(message.first, 0u);
    ASSERT_TRUE(store.TakeLoadedSource(0));
    // Called with 0 after the take, LoadOutlookContacts returns the one contact and starts
    // nothing: the run count stays 1 and no message follows.
    EXPECT_EQ(store.LoadOutlookContacts(0), 1u);
    EXPECT_EQ(factory.outlookRan.load(), 1);
    EXPECT_FALSE(target.TryNext(message));

    // Once it has ended a new import may start; its list replaces the old one.
    factory.outlookGate.reset();
    // With no gate, the new loader runs straight through. After its take, source 0 again holds one
    // contact, not two.
    EXPECT_EQ(store.LoadOutlookContacts(1), 1u);
    ASSERT_TRUE(target.Next(message));
    ASSERT_TRUE(store.TakeLoadedSource(0));
    EXPECT_EQ(store.GetSource(0).size(), 1u);
}

TEST(ContactLoaders, NewDirectorySearchReplacesARunningOne) {
    ScriptedFactory factory;
    factory.ldap = {Person("Old", "", {{"Mobile:", "1"}})};
    factory.ldapGate = Event::Create(true);
    CContactStore store(nullptr, "/nonexistent");
    store.SetLoaderFactory(&factory);
    ContactsGuiThread target;
    store.SetNotificationTarget(target.Handle(), 1);

    store.ReloadLdap(1);
    // Waiting on ldapRan makes sure the first search is inside Load, blocked on its gate, before
    // it is replaced.
    ASSERT_TRUE(factory.WaitFor([&] { return factory.ldapRan.load() == 1; }));
    // The loader already made keeps its copy of Old and its gate; only the next loader gets New
    // and no gate.
    factory.ldap = {Person("New", "", {{"Mobile:", "2"}})};
    factory.ldapGate = nullptr;
    EXPECT_EQ(store.ReloadLdap(1), 0u);

    Posted message;
    ASSERT_TRUE(target.Next(message));
    EXPECT_EQ(message.first, 2u);
    ASSERT_TRUE(store.TakeLoadedSource(2));
    EXPECT_EQ(FirstNames(store.GetSource(2)), (std::vector<std::string>{"New"}));
    // The replaced search saw the stop request and its result was dropped unannounced.
    EXPECT_TRUE(factory.WaitFor([&] { return factory.ldapSawStop.load(); }));
    EXPECT_FALSE(target.TryNext(message));
    // No second list is waiting, because the stopped search's result was never handed over.
    EXPECT_FALSE(store.TakeLoadedSource(2));
}

TEST(ContactLoaders, DestroyingTheStoreStopsAndJoinsRunningLoaders) {
    ScriptedFactory factory;
    factory.outlook = {Person("Ann", "", {{"Home:", "1"}})};
    factory.outlookGate = Event::Create(true);  // never set: only the stop request ends it
    factory.ldap = factory.outlook;
    // Both loaders share the one gate that is never set.
    factory.ldapGate = factory.outlookGate;
    ContactsGuiThread target;
    {
        CContactStore store(nullptr, "/nonexistent");
        store.SetLoaderFactory(&factory);
        store.SetNotificationTarget(target.Handle(), 1);
        store.ReloadLdap(1);
        store.LoadOutlookContacts(1);
        // Both loaders are inside Load when the store leaves scope, and only a stop request lets
        // them return; afterwards each has run once and no message has reached target.
        ASSERT_TRUE(factory.WaitFor([&] { return factory.ldapRan + factory.outlookRan == 2; }));
    }
    EXPECT_EQ(factory.ldapRan.load(), 1);
    EXPECT_EQ(factory.outlookRan.load(), 1);
    Posted message;
    EXPECT_FALSE(target.TryNext(message));
}

// The GUI side keeps searching and looking up while a loader fills its list; run under the
// sanitizer build this shows that the two never share a list.
TEST(ContactLoaders, LoaderFinishingWhileTheGuiThreadFilters) {
    ScriptedFactory factory;
    // Loader contact i is Person<i> with number 1000+i, so the numbers run from 1000 to 2999.
    for (int i = 0; i < 2000; ++i) {
        factory.ldap.push_back(
            Person("Person" + std::to_string(i), "", {{"Mobile:", std::to_string(1000 + i)}}));
    }
    CContactStore store(nullptr, "/nonexistent");
    store.SetLoaderFactory(&factory);
    for (int i = 0; i < 50; ++i) {
        store.AddContact(Person("Gui" + std::to_string(i), "", {{"Mobile:", "9"}}), 2);
    }
    ContactsGuiThread target;
    store.SetNotificationTarget(target.Handle(), 1);
    store.SetCurrentSource(2);

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Each round starts a new search while the test thread keeps adding to, and searching, the
        // same source the search will replace.
        ASSERT_EQ(store.ReloadLdap(1), 0u);
        for (int i = 0; i < 50; ++i) {
            store.AddContact(Person("Gui" + std::to_string(i), "", {{"Mobile:", "9"}}), 2);
        }
        Posted message;
        bool taken = false;
        int searches = 0;
        // Filters and lookups go on until the announcement arrives and the take succeeds; the
        // bound on searches keeps a lost message from hanging the test.
        while (!taken) {
            store.ApplyFilter("person1");
            store.ApplyFilter("9");
            store.FindContactByNumber("1500");
            ++searches;
            if (target.TryNext(message)) {
                ASSERT_EQ(message.first, 2u);
                taken = store.TakeLoadedSource(2);
            }
            ASSERT_LT(searches, 1000000);
        }
        // Exactly 2000, because the contacts the test thread added went away with the old list.
        EXPECT_EQ(store.GetSource(2).size(), 2000u);
        // The search in force was applied to the new list.
        EXPECT_EQ(store.GetFilterText(), "9");
        size_t withNine = 0;
        for (int i = 0; i < 2000; ++i) {
            withNine += std::to_string(1000 + i).find('9') != std::string::npos ? 1 : 0;
        }
        // Numbers from 1000 to 2999 without a 9 have 1 or 2 as first digit and nine choices for
        // each other digit, 2*9*9*9 = 1458, so 542 carry a 9. Person<i> shares the last three
        // digits of 1000+i, so a name match adds no other contact.
        EXPECT_EQ(store.GetFilteredList().size(), withNine);
    }
}

}  // namespace

namespace {

// Encodes a single-colour canvas. On failure the test is marked failed, and the possibly empty
// bytes are still returned.
std::vector<uint8_t> JpegOf(int width, int height) {
    std::string error;
    std::vector<uint8_t> bytes;
    auto canvas = Picture::Canvas(width, height, 0x3366CC);
    if (!canvas || !canvas->EncodeJpeg(bytes, error)) {
        ADD_FAILURE() << "cannot make a test picture: " << error;
    }
    return bytes;
}

TEST(ContactPicture, SidesAreLimitedOneByOneAndAThumbnailIsMade) {
    // Each side is limited on its own: the longer side to 90 and the shorter to 75, or both to 90
    // when square. So 200x100 becomes 90x75 and the shape changes, while sides already smaller
    // stay. The thumbnail is 32x26, 26x32 or 32x32 by orientation alone, enlarged even from 20x20.
    struct Case {
        int width, height;
        int pictureWidth, pictureHeight;
        int thumbWidth, thumbHeight;
    } cases[] = {
        {200, 100, 90, 75, 32, 26},  // landscape
        {60, 40, 60, 40, 32, 26},    // small enough: kept
        {80, 300, 75, 90, 26, 32},   // portrait
        {100, 60, 90, 60, 32, 26},   // only the wide side changes
        {120, 120, 90, 90, 32, 32},  // square
        {20, 20, 20, 20, 32, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        CHalyxContact contact;
        std::vector<uint8_t> bytes = JpegOf(c.width, c.height);
        ASSERT_TRUE(contact.SetPicture(bytes.data(), bytes.size(), Picture::Format::Jpeg));
        EXPECT_EQ(contact.pictureLoaded, 1);
        ASSERT_TRUE(contact.picture && contact.thumbnail);
        EXPECT_EQ(contact.picture->Width(), c.pictureWidth);
        EXPECT_EQ(contact.picture->Height(), c.pictureHeight);
        EXPECT_EQ(contact.thumbnail->Width(), c.thumbWidth);
        EXPECT_EQ(contact.thumbnail->Height(), c.thumbHeight);
    }
}

TEST(ContactPicture, UndecodableDataLeavesNoPicture) {
    CHalyxContact contact;
    std::vector<uint8_t> bytes = JpegOf(40, 40);
    ASSERT_TRUE(contact.SetPicture(bytes.data(), bytes.size(), Picture::Format::Jpeg));
    const char garbage[] = "\xFF\xD8\xFF not really a picture";
    // A failed SetPicture after a good one clears the picture, the thumbnail and the loaded flag
    // rather than keeping the old ones.
    EXPECT_FALSE(contact.SetPicture(garbage, sizeof garbage, Picture::Format::Jpeg));
    EXPECT_EQ(contact.pictureLoaded, 0);
    EXPECT_FALSE(contact.picture);
    EXPECT_FALSE(contact.thumbnail);
    // A null pointer with zero length is refused as well.
    EXPECT_FALSE(contact.SetPicture(nullptr, 0, Picture::Format::Jpeg));
}

}  // namespace
