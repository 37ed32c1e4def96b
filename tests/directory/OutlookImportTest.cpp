/*
 * Tests the contact import against a fake MAPI platform: finding the installed executable and
 * naming its version, refusing a 32-bit install, walking one profile's folder tree, skipping
 * folders that fail, closing a half-opened session and reading contact pictures. The builders
 * below assemble FakeItem and FakeFolder trees that FakeOutlookPlatform serves. Import runs one
 * OutlookImport to its end on a ContactLoad and takes the contacts it made. Each test then checks
 * display names, fields, the captured log text and the ordered store calls the fake recorded. The
 * store-level tests drive the same import through CContactStore and DirectoryLoaderFactory
 * instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../store/StoreTestSupport.h"
#include "FakeMapi.h"
#include "contacts/CContactStore.h"
#include "contacts/ContactLoad.h"
#include "contacts/DirectoryLoaderFactory.h"
#include "contacts/FindOutlook.h"
#include "contacts/OutlookImport.h"
#include "platform/MapiTags.h"
#include "platform/Picture.h"
#include "support/ContactsGuiThread.h"
#include "support/TextCount.h"

namespace {

// Installation component ids passed to FakeOutlookPlatform::Install; the FindOutlook cases show an
// install under kComponent1, kComponent3 or kComponent4 being found.
constexpr const char* kComponent1 = "{E83B4360-C208-4325-9504-0D23003A74A5}";
constexpr const char* kComponent3 = "{24AAE126-0911-478F-A019-07B875EB9996}";
constexpr const char* kComponent4 = "{BC174BAD-2F53-4855-A1D5-0D575C19B1EA}";
// Every fake install reports this path; FindOutlook's last lookup must ask for a buffer of its
// length plus one.
constexpr const char* kOutlookPath = "C:\\Program Files\\Microsoft Office\\Office14\\OUTLOOK.EXE";

// Given name and surname are set only when non-empty, so a contact can lack either. The default
// gives one home number; pass {} for none. An empty number string is still stored as a property,
// so the import itself has to drop it.
FakeItem Contact(const std::string& subject, const std::string& first, const std::string& last,
                 std::vector<std::pair<uint32_t, std::string>> numbers = {
                     {PR_HOME_TELEPHONE_NUMBER, "555-0100"}}) {
    FakeItem item;
    item.subject = subject;
    if (!first.empty()) {
        item.properties[PR_GIVEN_NAME] = first;
    }
    if (!last.empty()) {
        item.properties[PR_SURNAME] = last;
    }
    for (auto& [tag, number] : numbers) {
        item.properties[tag] = number;
    }
    return item;
}

// Carries real name and number properties, so if the import ignored the message class, "Not
// Acontact" would show up among the display names.
FakeItem Other(const std::string& subject, const std::string& messageClass) {
    FakeItem item = Contact(subject, "Not", "Acontact");
    item.messageClass = messageClass;
    return item;
}

FakeFolder Folder(const std::string& name, std::vector<FakeItem> items,
                  std::vector<FakeFolder> subfolders = {}) {
    FakeFolder folder;
    folder.name = name;
    folder.items = std::move(items);
    folder.subfolders = std::move(subfolders);
    return folder;
}

std::vector<std::string> DisplayNames(const std::vector<std::unique_ptr<CHalyxContact>>& list) {
    std::vector<std::string> names;
    for (const auto& contact : list) {
        names.push_back(contact->displayName);
    }
    return names;
}

// stop is declared before load because members are built in declaration order and load is given
// stop. The flag is never set, so the whole import runs inside the constructor, and contacts is
// complete once construction returns.
struct Import {
    explicit Import(std::shared_ptr<FakeOutlookPlatform> platform)
        : stop(std::make_shared<std::atomic<bool>>(false)), load(0, stop) {
        OutlookImport(platform).Load(load);
        contacts = load.TakeContacts();
    }
    std::shared_ptr<std::atomic<bool>> stop;
    ContactLoad load;
    std::vector<std::unique_ptr<CHalyxContact>> contacts;
};

// A real JPEG of the given size, followed by padding so that it spans several reads.
std::vector<uint8_t> JpegBytes(int width, int height, size_t padding) {
    // On an encoding failure the case is marked failed but still gets a vector (only the padding),
    // so the loop goes on with the other cases.
    std::string error;
    std::vector<uint8_t> bytes;
    auto canvas = Picture::Canvas(width, height, 0x3366CC);
    if (!canvas || !canvas->EncodeJpeg(bytes, error)) {
        ADD_FAILURE() << "no test picture: " << error;
    }
    bytes.resize(bytes.size() + padding, 0);
    return bytes;
}

}  // namespace

// version and is64 start as sentinels, so a failed search that wrote to them would show. Each case
// installs only its own components, into a fresh platform.
TEST(FindOutlook, LooksForTheSixtyFourBitExecutableFirst) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> installed;  // component, qualifier
        bool versionReadable;
        bool found;
        int is64;
    } cases[] = {
        {"nothing installed", {}, true, false, 0},
        {"64-bit under the third id", {{kComponent3, "outlook.x64.exe"}}, true, true, 1},
        {"32-bit only", {{kComponent1, "outlook.exe"}}, true, true, 0},
        {"both: the 64-bit one wins",
         {{kComponent1, "outlook.exe"}, {kComponent4, "outlook.x64.exe"}},
         true,
         true,
         1},
        {"a qualifier the import does not know", {{kComponent1, "winword.exe"}}, true, false, 0},
        {"version not readable", {{kComponent1, "outlook.x64.exe"}}, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOutlookPlatform platform;
        for (auto [component, qualifier] : c.installed) {
            platform.Install(component, qualifier, kOutlookPath,
                             c.versionReadable ? "14.0.7015.1000" : "");
        }
        std::string version = "untouched";
        int is64 = -1;
        EXPECT_EQ(c.found, FindOutlook(platform, version, is64));
        if (c.found) {
            EXPECT_EQ("14.0.7015.1000", version);
            EXPECT_EQ(c.is64, is64);
            // The path is read from the existing installation, into room for it and its end.
            const auto& last = platform.lookups.back();
            EXPECT_EQ(-1, last.installMode);
            EXPECT_EQ(std::string(kOutlookPath).size() + 1, last.bufferLength);
        } else {
            EXPECT_EQ("untouched", version);
        }
    }
}

// Only the number before the first dot selects the name: "14" with no dot still gives "2010", and
// "8.5" gives "98". Majors with no name (13, 16), a non-numeric major and the empty string all
// give an empty name.
TEST(FindOutlook, NamesTheMajorVersion) {
    struct Case {
        const char* version;
        const char* name;
    } cases[] = {
        {"7.0.0", "97"},
        {"8.5", "98"},
        {"9.0.2720", "2000"},
        {"10.0", "XP"},
        {"11.0.8", "2003"},
        {"12.0.4518", "2007"},
        {"14.0.7015.1000", "2010"},
        {"15.0.4420", "2013"},
        {"13.0", ""},
        {"16.0.1", ""},
        {"x.1", ""},
        {"", ""},
        {"14", "2010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(c.name, OutlookVersionName(c.version));
    }
}

// Uses the real OutlookPlatform on a system with no install, so LoadOutlookContacts returns 0,
// nothing becomes busy and no source is loaded. The log must hold the warning and its explanation
// once each, and no "MAPI" line, since no session was attempted.
TEST(OutlookImport, WithoutOutlookOnlyAWarningIsLoggedAndNoThreadStarts) {
    CapturedLog log;
    auto platform = std::make_shared<OutlookPlatform>();  // this system: no Outlook
    DirectoryLoaderFactory factory(nullptr, platform);
    CContactStore store(nullptr, "/nonexistent");
    store.SetLoaderFactory(&factory);

    EXPECT_EQ(0u, store.LoadOutlookContacts(1));
    EXPECT_FALSE(store.IsOutlookBusy());
    EXPECT_FALSE(store.TakeLoadedSource(CContactStore::kOutlookSource));
    EXPECT_TRUE(store.GetSource(CContactStore::kOutlookSource).empty());
    std::string text = log.Text();
    EXPECT_EQ(1u, CountOccurrences(text, "WARNING: Microsoft Office Outlook is missing\n"));
    // What that means on this system.
    EXPECT_EQ(1u, CountOccurrences(text,
                                   "[CONTACTS] No Outlook address book on this system: the "
                                   "contacts list shows the directory's and the console's "
                                   "own contacts\n"));
    EXPECT_EQ(std::string::npos, text.find("MAPI"));
}

// Make only checks the install: a 32-bit one gives null and a warning, a 64-bit one is made even
// when its version has no name, which leaves two spaces in the log line. No MAPI session is opened
// either way.
TEST(OutlookImport, ChecksTheInstalledOutlookBeforeImporting) {
    struct Case {
        const char* name;
        const char* qualifier;
        const char* version;
        bool made;
        const char* logLine;
    } cases[] = {
        {"32-bit", "outlook.exe", "14.0.7015.1000", false,
         "WARNING: Incompatible outlook version (32 bit)\n"},
        {"64-bit 2010", "outlook.x64.exe", "14.0.7015.1000", true,
         "MS Office Outlook 2010 64-bit (14.0.7015.1000) installed\n"},
        {"64-bit without a name", "outlook.x64.exe", "16.0.1", true,
         "MS Office Outlook  64-bit (16.0.1) installed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        auto platform = std::make_shared<FakeOutlookPlatform>();
        platform->Install(kComponent1, c.qualifier, kOutlookPath, c.version);
        EXPECT_EQ(c.made, OutlookImport::Make(platform) != nullptr);
        EXPECT_NE(std::string::npos, log.Text().find(c.logLine));
        EXPECT_EQ(0, platform->sessionsMade.load());
    }
}

// One profile's folders: what is read, what is passed over and in which order.
TEST(OutlookImport, WalksTheFoldersAndAddsContactsInSubjectOrder) {
    CapturedLog log;
    auto platform = std::make_shared<FakeOutlookPlatform>();
    FakeFolder& root = platform->store->root;

    // A contact with all seven phone kinds, a middle name, an explicit display name and an e-mail
    // address, so every field is checked on one contact.
    FakeItem withEverything = Contact("Brown, Carol", "Carol", "Brown",
                                      {{PR_HOME_TELEPHONE_NUMBER, "1"},
                                       {PR_HOME2_TELEPHONE_NUMBER, "2"},
                                       {PR_BUSINESS_TELEPHONE_NUMBER, "3"},
                                       {PR_BUSINESS2_TELEPHONE_NUMBER, "4"},
                                       {PR_MOBILE_TELEPHONE_NUMBER, "5"},
                                       {PR_CAR_TELEPHONE_NUMBER, "6"},
                                       {PR_OTHER_TELEPHONE_NUMBER, "7"}});
    withEverything.properties[PR_MIDDLE_NAME] = "Ann";
    withEverything.properties[PR_DISPLAY_NAME] = "Carol A. Brown";
    withEverything.hasEmail = true;
    withEverything.email = "carol@example.test";
    // An Exchange-type address ("EX"): the expected email is the entry's display name, not the
    // address string.
    FakeItem exchangeAddress = Contact("Adams, Dan", "Dan", "Adams");
    exchangeAddress.hasEmail = true;
    exchangeAddress.email = "/O=EXAMPLE/OU=FIRST/CN=RECIPIENTS/CN=DADAMS";
    exchangeAddress.emailType = "EX";
    exchangeAddress.emailDisplayName = "Dan Adams (Sales)";
    // Empty values are left out: Evans, whose only number is empty, has no number at all.
    FakeItem emptyNumber = Contact("Evans", "", "Evans", {{PR_MOBILE_TELEPHONE_NUMBER, ""}});

    // Only Contacts and its two subfolders log a load; Inbox and Lists never do, though each holds
    // a contact. Inside Contacts, "No Number" and "Nameless" have no numbers, "Evans" has only an
    // empty one and "Friends" is a list, so only 5 of its 9 items load.
    root.subfolders = {
        Folder("Inbox", {Other("Re: lunch", "IPM.Note"), Contact("Zed", "Zed", "Z")}),
        Folder("Deleted Items", {Contact("Gone", "Gone", "Away")}),
        Folder("Contacts",
               {Contact("Young, Amy", "Amy", "Young"), withEverything,
                Contact("No Number", "No", "Number", {}), exchangeAddress,
                Other("Friends", "IPM.DistList"), Contact("Nameless", "", "", {}),
                Contact("Only, First", "First", ""), emptyNumber,
                Contact("Mixed Case Class", "Mia", "Case")},
               {Folder("Work", {Contact("Kim", "Kim", "Lee")}),
                Folder("deleted items", {Contact("Kept", "Kept", "Nested")})}),
        Folder("Lists", {Other("All staff", "IPM.DistList"), Contact("Zoe", "Zoe", "Z")}),
    };
    // Gives the last Contacts item ("Mixed Case Class") a lower-case class; it is still expected
    // among the contacts.
    root.subfolders[2].items.back().messageClass = "ipm.contact";

    Import run(platform);

    // Subfolders come before their folder's own items; the distribution list in the middle of
    // the contact folder is passed over.
    EXPECT_EQ((std::vector<std::string>{"Kim Lee", "Kept Nested", "Dan Adams", "Carol A. Brown",
                                        "Mia Case", "First", "Amy Young"}),
              DisplayNames(run.contacts));
    const CHalyxContact& carol = *run.contacts[3];
    EXPECT_EQ("Ann", carol.middleName);
    EXPECT_EQ("carol@example.test", carol.email);
    std::vector<std::pair<std::string, std::string>> numbers;
    for (const auto& entry : carol.phoneEntries) {
        numbers.emplace_back(entry.label, entry.number);
    }
    // Labels come in byte order, which puts "Business2:" before "Business:" because '2' sorts
    // before ':'.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"Business2:", "4"},
                                                                {"Business:", "3"},
                                                                {"Car:", "6"},
                                                                {"Home2:", "2"},
                                                                {"Home:", "1"},
                                                                {"Mobile:", "5"},
                                                                {"Other:", "7"}}),
              numbers);
    EXPECT_EQ("Dan Adams (Sales)", run.contacts[2]->email);

    std::string text = log.Text();
    EXPECT_NE(std::string::npos, text.find("MAPI connected\n"));
    EXPECT_NE(std::string::npos, text.find("MessageStore Count: 1\n"));
    EXPECT_NE(std::string::npos, text.find("Loaded 1 contacts from \"Work\".\n"));
    EXPECT_NE(std::string::npos, text.find("Loaded 1 contacts from \"deleted items\".\n"));
    EXPECT_NE(std::string::npos, text.find("Loaded 5 contacts from \"Contacts\".\n"));
    EXPECT_EQ(std::string::npos, text.find("\"Inbox\""));
    EXPECT_EQ(std::string::npos, text.find("\"Lists\""));
    EXPECT_NE(std::string::npos, text.find("MAPI disconnected\n"));

    std::vector<std::string> calls = platform->store->Calls();
    // The top-level "Deleted Items" is never opened for contents, while the nested "deleted items"
    // under Contacts is read.
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "contents Deleted Items"), calls.end());
    EXPECT_EQ(kMapiDefaultStoreFlags, platform->store->storeFlags);
    // Teardown runs in reverse order of setup: Logout just before Uninitialize, as the last two
    // calls.
    EXPECT_EQ("Logout", calls[calls.size() - 2]);
    EXPECT_EQ("Uninitialize", calls.back());
}

// Each folder fails at a different step. The unopenable one appears twice (at the top and inside
// Outer), so its failure is logged twice. A failed contents read skips only that folder's items. A
// failed hierarchy read keeps Flat's own contact but hides its Hidden subfolder, and Outer still
// loads despite its broken child.
TEST(OutlookImport, FoldersThatCannotBeReadAreSkipped) {
    CapturedLog log;
    auto platform = std::make_shared<FakeOutlookPlatform>();
    FakeFolder unopenable = Folder("Private", {Contact("P", "P", "Q")});
    unopenable.openFails = true;
    FakeFolder unreadable = Folder("Broken", {Contact("B", "B", "C")});
    unreadable.contentsFails = true;
    FakeFolder noHierarchy =
        Folder("Flat", {Contact("F", "Flo", "Flat")}, {Folder("Hidden", {Contact("H", "H", "I")})});
    noHierarchy.hierarchyFails = true;
    platform->store->root.subfolders = {
        unopenable,
        unreadable,
        noHierarchy,
        Folder("Outer", {Contact("O", "Olga", "Outer")}, {unopenable}),
    };

    Import run(platform);

    EXPECT_EQ((std::vector<std::string>{"Flo Flat", "Olga Outer"}), DisplayNames(run.contacts));
    std::string text = log.Text();
    EXPECT_EQ(2u, CountOccurrences(text, "Failed to open folder :Private.\n"));
    EXPECT_NE(std::string::npos, text.find("Failed to read the contents of folder :Broken.\n"));
    EXPECT_EQ(std::string::npos, text.find("\"Broken\""));
}

// Each case breaks one step of the session. The expected calls show that only what was opened gets
// closed: a failed Initialize undoes nothing, a failed Login only uninitializes, and any later
// failure logs out and then uninitializes. "MAPI disconnected" is logged in every case, and no
// contacts are produced.
TEST(OutlookImport, SessionFailuresEndTheImportAndCloseWhatWasOpened) {
    struct Case {
        const char* name;
        void (*breakIt)(FakeMapiStore&);
        const char* logLine;
        std::vector<std::string> calls;
    } cases[] = {
        {"initialise",
         [](FakeMapiStore& s) { s.initializeFails = true; },
         "Failed to initialize MAPI: Error: 0x80004005\n",
         {"Initialize"}},
        {"log on",
         [](FakeMapiStore& s) { s.loginFails = true; },
         "Failed to login using MAPI:\n",
         {"Initialize", "Login", "Uninitialize"}},
        {"message store",
         [](FakeMapiStore& s) { s.storeFails = true; },
         "Failed to open default messagestore \n",
         {"Initialize", "Login", "OpenMessageStore", "Logout", "Uninitialize"}},
        {"root folder",
         [](FakeMapiStore& s) { s.rootMissing = true; },
         "Root folder is null\n",
         {"Initialize", "Login", "OpenMessageStore", "Logout", "Uninitialize"}},
        {"hierarchy",
         [](FakeMapiStore& s) { s.root.hierarchyFails = true; },
         "getHierarchy failed\n",
         {"Initialize", "Login", "OpenMessageStore", "Logout", "Uninitialize"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        auto platform = std::make_shared<FakeOutlookPlatform>();
        platform->store->root.subfolders = {Folder("Contacts", {Contact("A", "A", "B")})};
        c.breakIt(*platform->store);

        Import run(platform);

        EXPECT_TRUE(run.contacts.empty());
        std::string text = log.Text();
        EXPECT_NE(std::string::npos, text.find(c.logLine));
        EXPECT_NE(std::string::npos, text.find("MAPI disconnected\n"));
        EXPECT_EQ(c.calls, platform->store->Calls());
    }
}

// Install gives a 64-bit version so Make passes. loginGate holds the fake Login until it is Set,
// which keeps the first import running while the second request is made.
TEST(OutlookImport, RunsOnceAtATimeAndAnnouncesItsEnd) {
    CapturedLog log;
    auto platform = std::make_shared<FakeOutlookPlatform>();
    platform->Install(kComponent1, "outlook.x64.exe", kOutlookPath, "15.0.4420");
    platform->store->root.subfolders = {
        Folder("Contacts", {Contact("Bob", "bob", "B"), Contact("Al", "Al", "A")})};
    platform->store->loginGate = Event::Create(true);
    DirectoryLoaderFactory factory(nullptr, platform);
    CContactStore store(nullptr, "/nonexistent");
    store.SetLoaderFactory(&factory);
    ContactsGuiThread gui;
    // The end of the import is announced to the GUI thread's handle; the 0x77 given here comes
    // back as the message's second value.
    store.SetNotificationTarget(gui.Handle(), 0x77);

    EXPECT_EQ(0u, store.LoadOutlookContacts(1));
    EXPECT_TRUE(store.IsOutlookBusy());
    // A second request while the first runs is refused and starts nothing.
    EXPECT_EQ(0u, store.LoadOutlookContacts(1));
    platform->store->loginGate->Set();
    std::pair<uint64_t, int64_t> message;
    // Only after this message does the store report idle and hand over the loaded source.
    ASSERT_TRUE(gui.Next(message));
    EXPECT_EQ(std::make_pair(uint64_t{0}, int64_t{0x77}), message);
    EXPECT_FALSE(store.IsOutlookBusy());
    EXPECT_EQ(1, platform->sessionsMade.load());
    ASSERT_TRUE(store.TakeLoadedSource(CContactStore::kOutlookSource));
    // Outlook's contacts keep the import's (subject) order.
    EXPECT_EQ((std::vector<std::string>{"Al A", "bob B"}),
              DisplayNames(store.GetSource(CContactStore::kOutlookSource)));
    // With the source taken, the same call now returns the two Outlook contacts.
    EXPECT_EQ(2u, store.LoadOutlookContacts(0));
}

// The picture comes from the item's first attachment only when hasPicture is set. A contact is
// kept in every case, and pictureLoaded, picture and thumbnail show whether its picture was read.
// A 200 by 100 JPEG is expected back as 90 by 75, while a 60 by 40 one keeps its size.
TEST(OutlookImport, ReadsTheContactPictureFromItsFirstAttachment) {
    struct Case {
        const char* name;
        bool hasPicture;
        std::optional<std::vector<uint8_t>> attachment;
        size_t growsOnReopen;
        int loaded;
        // 0 leaves the size unchecked, as in the cases where only loading matters.
        int width = 0;  // of the picture kept, when it matters
        int height = 0;
    } cases[] = {
        {"a picture over several reads", true, JpegBytes(200, 100, 9000), 0, 1, 90, 75},
        {"a picture of exactly two reads", true,
         [] {
             // The unpadded JPEG is padded with zeros to 8192 bytes, which the case counts as
             // exactly two reads.
             auto bytes = JpegBytes(60, 40, 0);
             bytes.resize(8192, 0);
             return bytes;
         }(),
         0, 1, 60, 40},
        // The second reading never writes past what the first one counted.
        {"data that grows between the two readings", true, JpegBytes(60, 40, 100), 6000, 1},
        {"no has-picture mark", false, JpegBytes(60, 40, 0), 0, 0},
        {"attachment does not open", true, std::nullopt, 0, 0},
        {"empty attachment", true, std::vector<uint8_t>{}, 0, 0},
        {"not a picture", true, std::vector<uint8_t>(5000, 0x41), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        auto platform = std::make_shared<FakeOutlookPlatform>();
        FakeItem item = Contact("Pia", "Pia", "Pic");
        item.hasPicture = c.hasPicture;
        item.attachment = c.attachment;
        item.growsOnReopen = c.growsOnReopen;
        platform->store->root.subfolders = {Folder("Contacts", {item})};

        Import run(platform);

        // A contact keeps its place whatever became of its picture.
        ASSERT_EQ(1u, run.contacts.size());
        const CHalyxContact& pia = *run.contacts[0];
        EXPECT_EQ(c.loaded, pia.pictureLoaded);
        // A picture and its thumbnail are expected together, and only when the picture loaded.
        EXPECT_EQ(c.loaded == 1, pia.picture != nullptr && pia.thumbnail != nullptr);
        if (c.width != 0 && pia.picture) {
            EXPECT_EQ(c.width, pia.picture->Width());
            EXPECT_EQ(c.height, pia.picture->Height());
        }
    }
}
