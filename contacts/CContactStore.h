#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "contacts/CHalyxContact.h"
#include "contacts/ContactFieldMap.h"
#include "contacts/ContactLoaderFactory.h"
#include "contacts/ContactSourceLoader.h"
#include "contacts/LdapSearch.h"
#include "platform/LoopHandle.h"
#include "platform/Message.h"

class ContactsHome;
class Thread;

// The thread message the contact store posts to the GUI thread when a loader has handed over its
// contacts: wParam the source (0 Outlook import, 2 directory search), lParam the notification
// parameter (the contacts pane).
inline constexpr MessageCode WM_CONTACTS_LOADED = WM_APP + 0x41;

// The directory contacts of the signed-in profile in memory: one list per source, the source the
// operator looks at, and the result of the last search over it. Nothing is saved; every start
// reloads the sources.
//
// Threads: everything here runs on the GUI thread. The Outlook import and the directory search
// run on threads of their own, but they never touch these lists: each fills a private list
// (ContactLoad) that the store keeps aside when the loader ends and announces with
// WM_CONTACTS_LOADED; the GUI thread then swaps it in with TakeLoadedSource. Only that hand-over
// slot, the busy flags and the notification target are shared, under handoverMutex_.
class CContactStore {
public:
    using ContactList = std::vector<std::unique_ptr<CHalyxContact>>;
    using FilteredList = std::vector<CHalyxContact*>;

    enum Source : int {
        kOutlookSource = 0,
        kExtensionSource = 1,
        kLdapSource = 2,
        kSpeedDialSource = 3,
        kNoSource = 4,
    };
    static constexpr int kSourceCount = 5;
    static constexpr const char* kSpeedDialFileName = "speeddialing.csv";

    // home: the profile that owns the store (none: no directory server). The speed-dial file
    // arrives in the profile's folder.
    explicit CContactStore(ContactsHome* home);
    // profileFolder: where the exchange's speed-dial file arrives.
    CContactStore(ContactsHome* home, const std::string& profileFolder);
    // Stops and joins running loaders before anything is freed.
    virtual ~CContactStore();
    CContactStore(const CContactStore&) = delete;
    CContactStore& operator=(const CContactStore&) = delete;

    // 0 to 4; any other value is ignored. The filtered list is not touched.
    void SetCurrentSource(unsigned index);
    int GetCurrentSource() const { return currentSource_; }
    // Deletes every contact of the source; false for an index outside 0 to 4.
    bool ClearSource(int index);
    void ClearAll();
    // Makes a contact from the map and appends it to the source; its id, or 0 when the map has
    // no first or last name or no number (or the source is out of range).
    uint64_t AddContact(const ContactFieldMap& map, int source);
    CHalyxContact* FindContactById(uint64_t id, int source) const;
    // The first contact over the sources 0 to 4, in list and entry order, with an entry whose
    // number is exactly this text.
    CHalyxContact* FindContactByNumber(const std::string& number) const;
    // The search over the current source; see the notes in the source.
    bool ApplyFilter(const std::string& text);
    // By first name without regard to case, ascending, stable.
    void SortSource(int index);

    // The directory search, the Outlook import and the speed-dial file; the speed-dial count.
    uint64_t ReloadAll(int flag);
    // With flag 1: empties the directory source and starts a search (a search still running is
    // told to stop and its result is dropped). The directory source's count.
    uint64_t ReloadLdap(int flag);
    // Whether the profile's directory settings allow a search (without a profile: no server).
    LdapSearch::Readiness DirectoryReadiness() const;
    // With flag 1: starts the Outlook import unless one runs; the Outlook source's count, 0 when
    // nothing was started.
    uint64_t LoadOutlookContacts(int flag);
    // False once the import could not be made: the system has no address book to read, and the
    // Outlook source stays empty whatever is searched.
    bool IsAddressBookAvailable() const { return addressBookAvailable_; }
    // Reads the exchange's speed-dial file once (then deletes it); the speed-dial count.
    uint64_t LoadSpeedDial();

    // The makers of the threaded sources' loaders; none leaves those sources empty. Not owned.
    void SetLoaderFactory(ContactLoaderFactory* factory) { loaderFactory_ = factory; }
    // Starts loader on a thread of its own for the source. With replace, a load of that source
    // still running is told to stop and its result will be dropped; without it, the call is
    // refused (false) while one runs. A null loader ends at once with no contacts.
    bool StartLoad(int source, std::unique_ptr<ContactSourceLoader> loader, bool replace);
    // On WM_CONTACTS_LOADED: swaps in the list the source's loader handed over and applies the
    // search again. False when no list was waiting.
    bool TakeLoadedSource(int source);
    // Tells every loader to stop and joins it; what they loaded is dropped.
    void StopLoaders();
    bool IsOutlookBusy() const { return busy_[kOutlookSource].load(); }
    bool IsLdapBusy() const { return busy_[kLdapSource].load(); }
    // A load of the source runs, or its list waits to be taken in: what the source holds now is
    // not its answer yet. GUI thread.
    bool IsLoadPending(int source) const;

    // The main frame registers the GUI thread's loop and the contacts pane here once the pane
    // exists; nothing is posted while either is missing. Lists handed over before that are taken
    // in at once. Call on the GUI thread.
    void SetNotificationTarget(const LoopHandle& thread, uintptr_t parameter);

    const ContactList& GetSource(int index) const;
    const FilteredList& GetFilteredList() const { return filtered_; }
    const std::string& GetFilterText() const { return filterText_; }
    const std::string& GetSpeedDialPath() const { return speedDialPath_; }

    // Builds a contact from a field map; none when it would not be stored.
    static std::unique_ptr<CHalyxContact> MakeContact(const ContactFieldMap& map);
    static void SortContacts(ContactList& contacts);

private:
    struct LoadRun;
    struct LoaderSlot {
        std::unique_ptr<Thread> thread;
        std::shared_ptr<LoadRun> run;
        std::vector<std::pair<std::unique_ptr<Thread>, std::shared_ptr<LoadRun>>> retired;
    };

    void FinishLoad(int source, const std::shared_ptr<LoadRun>& run, ContactList contacts);
    void ReapRetired(LoaderSlot& slot);

    std::array<ContactList, kSourceCount> sources_;
    FilteredList filtered_;
    int filteredSource_ = kNoSource;  // the source the filtered list points into
    int currentSource_ = kNoSource;
    ContactsHome* home_;
    std::string speedDialPath_;
    std::string filterText_;
    ContactLoaderFactory* loaderFactory_ = nullptr;
    bool addressBookAvailable_ = true;

    std::array<LoaderSlot, kSourceCount> loaders_;
    std::array<std::atomic<int>, kSourceCount> busy_{};

    mutable std::mutex handoverMutex_;
    std::array<std::optional<ContactList>, kSourceCount> handedOver_;
    std::array<uint64_t, kSourceCount> generation_{};
    bool stopping_ = false;
    LoopHandle notificationThread_;
    uintptr_t notificationParameter_ = 0;
};
