/*
 * Keeps each source's contacts as owned lists, plus a filtered list of pointers into one source.
 * The directory and address-book sources load on a worker thread each. StartLoad bumps the
 * source's generation and marks it busy. The worker's FinishLoad puts its list in the handover
 * slot under the mutex, but only if its run is still the latest and not stopped. It then posts
 * WM_CONTACTS_LOADED to the notification thread, which calls TakeLoadedSource to swap the list in
 * and rerun the filter. Speed-dial contacts are read from a CSV file on the calling thread.
 */
#include "contacts/CContactStore.h"

#include <algorithm>
#include <exception>

#include "base/CsvDocument.h"
#include "base/FileUtility.h"
#include "base/StringUtils.h"
#include "base/Thread.h"
#include "contacts/ContactLoad.h"
#include "contacts/ContactsHome.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Returns the text half of the mapped pair. The other half is a flag, and MakeContact turns fields
// flagged 1 into phone entries.
const std::string* FieldValue(const ContactFieldMap& map, const char* label) {
    auto it = map.find(label);
    return it == map.end() ? nullptr : &it->second.second;
}

bool ValidSource(int index) {
    return index >= 0 && index < CContactStore::kSourceCount;
}

}  // namespace

// Shared by the slot and its worker, so a replaced worker can still be told to stop and its result
// recognised as stale by generation.
struct CContactStore::LoadRun {
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    uint64_t generation = 0;
};

CContactStore::CContactStore(ContactsHome* home)
    : CContactStore(home, home != nullptr ? home->GetProfileFolder() : std::string()) {}

// The speed-dial file sits in the profile folder. Without a home the folder is empty, so the path
// becomes "/" followed by the file name.
CContactStore::CContactStore(ContactsHome* home, const std::string& profileFolder)
    : home_(home), speedDialPath_(profileFolder + "/" + kSpeedDialFileName) {}

// Loaders are stopped and joined first, so no worker hands a list over while the sources are being
// cleared.
CContactStore::~CContactStore() {
    StopLoaders();
    ClearAll();
}

// An index of kSourceCount or more leaves the current source as it was.
void CContactStore::SetCurrentSource(unsigned index) {
    if (index < kSourceCount) {
        currentSource_ = static_cast<int>(index);
    }
}

// Returns false for an index outside 0 to kSourceCount-1. The source's contacts are destroyed
// here, which is why pointers into them must be dropped first.
bool CContactStore::ClearSource(int index) {
    if (!ValidSource(index)) {
        return false;
    }
    // The filtered list may still point into a source that is no longer the current one.
    if (index == currentSource_ || index == filteredSource_) {
        filtered_.clear();
    }
    sources_[index].clear();
    return true;
}

void CContactStore::ClearAll() {
    for (int i = 0; i < kSourceCount; ++i) {
        ClearSource(i);
    }
    filtered_.clear();
}

// Returns null when the map has neither FirstName nor LastName, or has no field flagged 1. Each
// flagged field becomes a phone entry labelled with its key, in the map's key order.
std::unique_ptr<CHalyxContact> CContactStore::MakeContact(const ContactFieldMap& map) {
    const std::string* first = FieldValue(map, "FirstName");
    const std::string* last = FieldValue(map, "LastName");
    if (!first && !last) {
        return nullptr;
    }
    auto contact = std::make_unique<CHalyxContact>();
    if (first) {
        contact->firstName = *first;
    }
    if (last) {
        contact->lastName = *last;
    }
    if (const std::string* middle = FieldValue(map, "MiddleName")) {
        contact->middleName = *middle;
    }
    if (const std::string* display = FieldValue(map, "DisplayName")) {
        contact->displayName = *display;
    }
    if (const std::string* email = FieldValue(map, "Email")) {
        contact->email = *email;
    }
    // With no DisplayName, or an empty one, the name is built from the other fields. First "Ann"
    // and last "Lee" give "Ann Lee"; only one of them gives that one alone.
    if (contact->displayName.empty()) {
        if (contact->lastName.empty()) {
            contact->displayName = contact->firstName;
        } else if (contact->firstName.empty()) {
            contact->displayName = contact->lastName;
        } else {
            contact->displayName = contact->firstName + " " + contact->lastName;
        }
    }
    for (const auto& [label, field] : map) {
        if (field.first == 1) {
            PhoneEntry entry;
            entry.number = field.second;
            entry.label = label;
            contact->phoneEntries.push_back(std::move(entry));
        }
    }
    if (contact->phoneEntries.empty()) {
        return nullptr;
    }
    return contact;
}

// Returns the new contact's id, or 0 when the source index is invalid or the map makes no contact.
uint64_t CContactStore::AddContact(const ContactFieldMap& map, int source) {
    if (!ValidSource(source)) {
        return 0;
    }
    auto contact = MakeContact(map);
    if (!contact) {
        return 0;
    }
    uint64_t id = contact->id;
    sources_[source].push_back(std::move(contact));
    return id;
}

CHalyxContact* CContactStore::FindContactById(uint64_t id, int source) const {
    if (!ValidSource(source)) {
        return nullptr;
    }
    for (const auto& contact : sources_[source]) {
        if (contact->id == id) {
            return contact.get();
        }
    }
    return nullptr;
}

// Searches every source in index order and returns the first contact with an entry whose text
// equals the number exactly. Differently formatted numbers do not match.
CHalyxContact* CContactStore::FindContactByNumber(const std::string& number) const {
    for (const auto& source : sources_) {
        for (const auto& contact : source) {
            for (const auto& entry : contact->phoneEntries) {
                if (entry.number == number) {
                    return contact.get();
                }
            }
        }
    }
    return nullptr;
}

// Names match without regard to case; a contact that matches only through a number is marked
// expanded so the tree shows the number that matched. The result tells the list whether to show
// the search result (true) or the whole source.
bool CContactStore::ApplyFilter(const std::string& text) {
    // The text is kept so TakeLoadedSource can rerun it on a freshly loaded list.
    filterText_ = text;
    // An empty filter returns true only when there was a result to drop, so the list redraws only
    // then.
    if (text.empty()) {
        if (filtered_.empty()) {
            return false;
        }
        filtered_.clear();
        return true;
    }
    std::string lowered = StringUtils::Lowered(text);
    filtered_.clear();
    // Records which source the pointers point into, since the current source may change before the
    // next filter or clear.
    filteredSource_ = currentSource_;
    for (const auto& contact : sources_[currentSource_]) {
        if (Contains(StringUtils::Lowered(contact->firstName), lowered) ||
            Contains(StringUtils::Lowered(contact->middleName), lowered) ||
            Contains(StringUtils::Lowered(contact->lastName), lowered) ||
            Contains(StringUtils::Lowered(contact->displayName), lowered)) {
            filtered_.push_back(contact.get());
            continue;
        }
        for (const auto& entry : contact->phoneEntries) {
            // Numbers are matched against the lowered search text. For example, "555" finds "+1
            // 555 0100".
            if (Contains(entry.number, lowered)) {
                contact->expanded = 1;
                filtered_.push_back(contact.get());
                break;
            }
        }
    }
    return true;
}

// Sorts by lower-cased first name and keeps the earlier order among equal keys. Each key is
// computed once; the owners move out and then back in sorted order.
void CContactStore::SortContacts(ContactList& contacts) {
    if (contacts.size() < 2) {
        return;
    }
    std::vector<std::pair<std::string, std::unique_ptr<CHalyxContact>>> keyed;
    keyed.reserve(contacts.size());
    for (auto& contact : contacts) {
        std::string key = StringUtils::Lowered(contact->firstName);
        keyed.emplace_back(std::move(key), std::move(contact));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) {
        contacts[i] = std::move(keyed[i].second);
    }
}

void CContactStore::SortSource(int index) {
    if (ValidSource(index)) {
        SortContacts(sources_[index]);
    }
}

// A nonzero flag restarts the directory and address-book loads, and the speed-dial file is read
// either way. Only the speed-dial count is returned.
uint64_t CContactStore::ReloadAll(int flag) {
    ReloadLdap(flag);
    LoadOutlookContacts(flag);
    return LoadSpeedDial();
}

// A nonzero flag empties the directory source and starts a search that replaces any running one.
// The count returned is the size at this moment, so it is 0 after a restart.
uint64_t CContactStore::ReloadLdap(int flag) {
    if (flag != 0) {
        ClearSource(kLdapSource);
        StartLoad(kLdapSource, loaderFactory_ ? loaderFactory_->MakeLdapSearch() : nullptr, true);
    }
    return sources_[kLdapSource].size();
}

// Without a home or directory settings, the directory counts as having no server.
LdapSearch::Readiness CContactStore::DirectoryReadiness() const {
    const LdapConfig* settings = home_ != nullptr ? home_->DirectorySettings() : nullptr;
    return settings != nullptr ? LdapSearch::CheckSettings(*settings)
                               : LdapSearch::Readiness::NoServer;
}

uint64_t CContactStore::LoadOutlookContacts(int flag) {
    if (flag == 0) {
        return sources_[kOutlookSource].size();
    }
    // While IsOutlookBusy is true, nothing starts and 0 is returned.
    if (IsOutlookBusy()) {
        return 0;
    }
    std::unique_ptr<ContactSourceLoader> import =
        loaderFactory_ ? loaderFactory_->MakeOutlookImport() : nullptr;
    // Availability is recorded only when a factory exists; in that case a null import counts as no
    // address book.
    if (loaderFactory_ != nullptr) {
        addressBookAvailable_ = import != nullptr;
    }
    // replace is false, so StartLoad refuses while an earlier import of this source is still busy.
    if (!import || !StartLoad(kOutlookSource, std::move(import), false)) {
        return 0;
    }
    return sources_[kOutlookSource].size();
}

uint64_t CContactStore::LoadSpeedDial() {
    // With no file, the speed-dial source keeps the contacts it has.
    if (!FileUtility::IsFileExist(speedDialPath_)) {
        return sources_[kSpeedDialSource].size();
    }
    try {
        CsvDocument document;
        document.SetFieldDelimiter(static_cast<CsvFieldDelimiter>(0));
        document.SetFieldSpecialToken('"');
        if (document.Load(speedDialPath_)) {
            // Old speed-dial entries are removed only once the file has loaded, so a failed load
            // keeps them.
            ClearSource(kSpeedDialSource);
            while (document.IsCsvRecordPresence()) {
                CsvDocumentRow row;
                if (!document.GetRow(row)) {
                    break;
                }
                std::string code = row.GetField(0);
                // Rows with more than three fields, or whose code in field 0 is not numeric, are
                // skipped. Field 1 holds the number and field 2 the name.
                if (row.GetFieldsCount() > 3 || !StringUtils::IsNumeric(code, false, false)) {
                    continue;
                }
                std::string name = row.GetField(2);
                ContactFieldMap map;
                // The name is stored with flag 0, and the number and code with flag 1, so both of
                // the latter become phone entries. An empty code adds no entry.
                map["FirstName"] = {0, name.empty() ? std::string("Unknown") : name};
                map["Number:"] = {1, row.GetField(1)};
                if (!code.empty()) {
                    map["Code:"] = {1, code};
                }
                AddContact(map, kSpeedDialSource);
            }
            SortSource(kSpeedDialSource);
        }
        // Each file is read once, also when it could not be read at all.
        FileUtility::RemoveDirOrFile(speedDialPath_);
    } catch (const std::exception&) {
        // The contacts read so far stay and the file is kept.
    }
    return sources_[kSpeedDialSource].size();
}

// If the source is still busy, replace false refuses. replace true tells the old worker to stop
// and keeps its thread in the retired list, so this call never waits for it. Returns false while
// StopLoaders runs.
bool CContactStore::StartLoad(int source, std::unique_ptr<ContactSourceLoader> loader,
                              bool replace) {
    if (!ValidSource(source)) {
        return false;
    }
    LoaderSlot& slot = loaders_[source];
    // Drops retired workers that have ended, so the list does not keep growing across
    // replacements.
    ReapRetired(slot);
    if (busy_[source].load()) {
        if (!replace) {
            return false;
        }
        slot.run->stop->store(true);
        slot.retired.emplace_back(std::move(slot.thread), std::move(slot.run));
    } else {
        // The last loader of this source has handed over its list; this only joins it.
        slot.thread.reset();
    }
    auto run = std::make_shared<LoadRun>();
    {
        std::lock_guard<std::mutex> lock(handoverMutex_);
        if (stopping_) {
            return false;
        }
        // The new generation makes any older run's FinishLoad discard its result. A list that was
        // handed over but not yet taken is dropped as well.
        run->generation = ++generation_[source];
        handedOver_[source].reset();
        busy_[source].store(1);
    }
    slot.run = run;
    std::shared_ptr<ContactSourceLoader> work(std::move(loader));
    slot.thread = Thread::BeginThread([this, source, run, work]() -> unsigned {
        ContactLoad load(source, run->stop);
        if (work) {
            try {
                work->Load(load);
            } catch (const std::exception&) {
                // A loader that fails still ends its load, so the GUI thread hears of it.
            }
        }
        // Reached even with a null loader. The source then ends up empty and no longer busy,
        // unless the run was stopped or replaced.
        FinishLoad(source, run, load.TakeContacts());
        return 0;
    });
    return true;
}

// Runs on the worker thread. A stopped, replaced or shutting-down run returns without touching
// busy_, which belongs to the newer run or to StopLoaders.
void CContactStore::FinishLoad(int source, const std::shared_ptr<LoadRun>& run,
                               ContactList contacts) {
    LoopHandle target;
    uintptr_t parameter = 0;
    {
        std::lock_guard<std::mutex> lock(handoverMutex_);
        if (stopping_ || run->stop->load() || run->generation != generation_[source]) {
            return;
        }
        handedOver_[source] = std::move(contacts);
        busy_[source].store(0);
        target = notificationThread_;
        parameter = notificationParameter_;
    }
    // Posted outside the lock, with the source and the registered parameter. If the parameter is
    // zero or the loop is closed, no one is told, and the list waits in its slot until
    // SetNotificationTarget takes it.
    if (parameter != 0 && target.IsOpen()) {
        target.PostThreadMessage(WM_CONTACTS_LOADED, static_cast<uint64_t>(source),
                                 static_cast<int64_t>(parameter));
    }
}

// True from StartLoad until the list is taken: busy while the worker runs, then while a
// handed-over list waits.
bool CContactStore::IsLoadPending(int source) const {
    if (!ValidSource(source)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(handoverMutex_);
    return busy_[source].load() || handedOver_[source].has_value();
}

// Moves a handed-over list into the source. The swap under the lock empties the slot, so each list
// is taken only once; returns false when none was waiting.
bool CContactStore::TakeLoadedSource(int source) {
    if (!ValidSource(source)) {
        return false;
    }
    std::optional<ContactList> contacts;
    {
        std::lock_guard<std::mutex> lock(handoverMutex_);
        contacts.swap(handedOver_[source]);
    }
    if (!contacts) {
        return false;
    }
    // Filtered pointers into the old list are dropped before it is replaced, and the saved filter
    // is then rerun on the current source.
    if (source == filteredSource_ || source == currentSource_) {
        filtered_.clear();
    }
    sources_[source] = std::move(*contacts);
    ApplyFilter(filterText_);
    return true;
}

// stopping_ blocks new loads and handovers while the threads are joined. It is cleared at the end,
// so loads can start again afterwards.
void CContactStore::StopLoaders() {
    {
        std::lock_guard<std::mutex> lock(handoverMutex_);
        stopping_ = true;
    }
    for (auto& slot : loaders_) {
        if (slot.run) {
            slot.run->stop->store(true);
        }
        for (auto& retired : slot.retired) {
            retired.second->stop->store(true);
        }
    }
    // Joined outside the lock: a loader ends by taking it.
    for (auto& slot : loaders_) {
        slot.thread.reset();
        slot.run.reset();
        slot.retired.clear();
    }
    // Lists handed over before the stop, and busy marks left by stopped workers, are dropped.
    std::lock_guard<std::mutex> lock(handoverMutex_);
    for (int i = 0; i < kSourceCount; ++i) {
        handedOver_[i].reset();
        busy_[i].store(0);
    }
    stopping_ = false;
}

void CContactStore::ReapRetired(LoaderSlot& slot) {
    std::erase_if(slot.retired, [](const auto& retired) { return retired.first->HasEnded(); });
}

// Lists already handed over are taken at once, since their messages went to the earlier target or
// to none.
void CContactStore::SetNotificationTarget(const LoopHandle& thread, uintptr_t parameter) {
    {
        std::lock_guard<std::mutex> lock(handoverMutex_);
        notificationThread_ = thread;
        notificationParameter_ = parameter;
    }
    for (int i = 0; i < kSourceCount; ++i) {
        TakeLoadedSource(i);
    }
}

// An invalid index yields a shared empty list.
const CContactStore::ContactList& CContactStore::GetSource(int index) const {
    static const ContactList kEmpty;
    return ValidSource(index) ? sources_[index] : kEmpty;
}
