/*
 * FakeOutlookPlatform answers component-path and file-version queries from maps filled by Install,
 * and each NewSession hands out a FakeSession sharing one FakeMapiStore. The session opens the
 * store's root as a FakeMapiFolder, which walks subfolders and items by reference into the
 * FakeFolder tree and hands out FakeContact and FakeAttachment objects that also refer straight to
 * the FakeItem data. Flags on the store, folders and items make single steps fail, and the call
 * log sits behind a mutex so it can be written and read from different threads. Because these
 * objects hold references into vectors, the tree must not gain or lose folders or items while they
 * are alive.
 */
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Event.h"
#include "platform/OutlookPlatform.h"

// An in-memory Outlook behind the same MAPI-shaped layer as the real one: a folder tree with
// items, each failure of the kit switchable, and a record of the session's calls.

struct FakeItem {
    // GetMessageClass returns this as is, so an item is reported as a contact unless a test
    // changes it.
    std::string messageClass = "IPM.Contact";
    std::string subject;
    // Keyed by property tag; GetPropertyString gives an empty string for any tag not present.
    std::map<uint32_t, std::string> properties;
    // Only email entry 1 exists, and only while this is set; GetEmailEntry then fills address,
    // type and display name from the three fields below.
    bool hasEmail = false;
    std::string email;
    std::string emailType = "SMTP";
    std::string emailDisplayName;
    bool hasPicture = false;
    std::optional<std::vector<uint8_t>> attachment;  // none: the attachment does not open
    size_t growsOnReopen = 0;  // bytes the data gains each time its stream is opened again
};

struct FakeFolder {
    std::string name;
    // When set, GetNextSubFolder still reports this folder's name but hands back a null folder.
    bool openFails = false;
    bool hierarchyFails = false;
    // GetContents records its call before checking this, so failed attempts still show in the log.
    bool contentsFails = false;
    std::vector<FakeFolder> subfolders;
    std::vector<FakeItem> items;
};

struct FakeMapiStore {
    bool initializeFails = false;
    // LastErrorCode returns this whether or not Initialize failed.
    uint32_t initializeError = 0x80004005;
    bool loginFails = false;
    bool storeFails = false;
    int storeCount = 1;
    bool rootMissing = false;
    // Aggregate order: name, then the open, hierarchy and contents failure flags, then subfolders
    // and items.
    FakeFolder root{"Top of Personal Folders", false, false, false, {}, {}};
    std::shared_ptr<Event> loginGate;  // when set, Login waits for it

    // Entries keep the order in which the session's calls were made.
    void Record(const std::string& call) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    }
    // Returns a copy taken under the lock, so the caller can inspect it while sessions keep
    // recording.
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    std::mutex mutex;
    std::vector<std::string> calls;
    // Holds the flags from the latest OpenMessageStore call, set even when that call then fails.
    uint32_t storeFlags = 0;
};

class FakeAttachment : public CMAPIAttachment {
public:
    FakeAttachment(std::shared_ptr<FakeMapiStore> store, FakeItem& item)
        : store_(std::move(store)), item_(item) {}
    bool OpenStream() override {
        // The first open leaves the data as it is; each later open appends growsOnReopen bytes of
        // 0xAB first. For example, 10 bytes growing by 4 read as 14 on the second open and 18 on
        // the third.
        if (opened_++ > 0) {
            // The attachment is always engaged here, because FakeContact creates a FakeAttachment
            // only when the item has one.
            item_.attachment->resize(item_.attachment->size() + item_.growsOnReopen, 0xAB);
        }
        position_ = 0;
        open_ = true;
        return true;
    }
    // Copies from the current position and returns how many bytes were copied: 0 when closed or at
    // the end. With 10 bytes and reads of 4, the results are 4, 4, 2, then 0.
    size_t Read(void* buffer, size_t size) override {
        if (!open_) {
            return 0;
        }
        const auto& data = *item_.attachment;
        size_t n = std::min(size, data.size() - position_);
        std::copy(data.begin() + position_, data.begin() + position_ + n,
                  static_cast<uint8_t*>(buffer));
        position_ += n;
        return n;
    }
    // The open count is kept, so reopening after a close still grows the data.
    void CloseStream() override { open_ = false; }

private:
    std::shared_ptr<FakeMapiStore> store_;
    FakeItem& item_;
    size_t position_ = 0;
    int opened_ = 0;
    bool open_ = false;
};

class FakeContact : public CMAPIContact {
public:
    FakeContact(std::shared_ptr<FakeMapiStore> store, FakeItem& item)
        : store_(std::move(store)), item_(item) {}
    std::string GetMessageClass() override { return item_.messageClass; }
    std::string GetPropertyString(uint32_t tag) override {
        auto it = item_.properties.find(tag);
        return it == item_.properties.end() ? std::string() : it->second;
    }
    bool GetEmailEntry(int index, std::string& address, std::string& type,
                       std::string& displayName) override {
        // Index 0 and every index other than 1 report no entry.
        if (index != 1 || !item_.hasEmail) {
            return false;
        }
        address = item_.email;
        type = item_.emailType;
        displayName = item_.emailDisplayName;
        return true;
    }
    // Independent of the attachment: an item can claim a picture yet have no attachment that
    // opens.
    bool HasPicture() override { return item_.hasPicture; }
    // Only attachment 0 exists, and it is null when the item's attachment is empty; each call
    // starts a new stream object with its own open count.
    std::unique_ptr<CMAPIAttachment> OpenAttachment(int index) override {
        if (index != 0 || !item_.attachment) {
            return nullptr;
        }
        return std::make_unique<FakeAttachment>(store_, item_);
    }

private:
    std::shared_ptr<FakeMapiStore> store_;
    FakeItem& item_;
};

class FakeMapiFolder : public CMAPIFolder {
public:
    FakeMapiFolder(std::shared_ptr<FakeMapiStore> store, FakeFolder& folder)
        : store_(std::move(store)), folder_(folder) {}
    std::string GetName() override { return folder_.name; }
    // A successful call restarts the subfolder walk from the first subfolder.
    bool GetHierarchy() override {
        if (folder_.hierarchyFails) {
            return false;
        }
        hierarchyRead_ = true;
        nextFolder_ = 0;
        return true;
    }
    bool GetNextSubFolder(std::string& name, std::unique_ptr<CMAPIFolder>& folder) override {
        // Returns false before GetHierarchy has succeeded and after the last subfolder.
        if (!hierarchyRead_ || nextFolder_ >= folder_.subfolders.size()) {
            return false;
        }
        FakeFolder& sub = folder_.subfolders[nextFolder_++];
        name = sub.name;
        // Returns true even when the subfolder cannot open, so callers see its name next to a null
        // folder.
        folder.reset(sub.openFails ? nullptr : new FakeMapiFolder(store_, sub));
        return true;
    }
    bool GetContents() override {
        store_->Record("contents " + folder_.name);
        if (folder_.contentsFails) {
            return false;
        }
        // The walk order is rebuilt from the items in stored order and holds pointers into the
        // folder's item vector.
        order_.clear();
        for (auto& item : folder_.items) {
            order_.push_back(&item);
        }
        nextItem_ = 0;
        return true;
    }
    // Only the one tag checked below can be sorted; any other tag returns false and leaves the
    // order as it was. Subjects compare byte by byte, so "Zed" sorts before "abe", and the stable
    // sort keeps equal subjects in stored order.
    bool SortContents(uint32_t tag, bool ascending) override {
        if (tag != 0x0037001E) {
            return false;
        }
        std::stable_sort(order_.begin(), order_.end(), [ascending](FakeItem* a, FakeItem* b) {
            return ascending ? a->subject < b->subject : b->subject < a->subject;
        });
        return true;
    }
    // Hands out each item once in the current order and null after the last; without a prior
    // GetContents the order is empty, so this returns null.
    std::unique_ptr<CMAPIContact> GetNextContact() override {
        if (nextItem_ >= order_.size()) {
            return nullptr;
        }
        return std::make_unique<FakeContact>(store_, *order_[nextItem_++]);
    }

private:
    std::shared_ptr<FakeMapiStore> store_;
    FakeFolder& folder_;
    bool hierarchyRead_ = false;
    size_t nextFolder_ = 0;
    std::vector<FakeItem*> order_;
    size_t nextItem_ = 0;
};

class FakeSession : public MapiSession {
public:
    explicit FakeSession(std::shared_ptr<FakeMapiStore> store) : store_(std::move(store)) {}
    bool Initialize() override {
        store_->Record("Initialize");
        return !store_->initializeFails;
    }
    uint32_t LastErrorCode() const override { return store_->initializeError; }
    bool Login() override {
        store_->Record("Login");
        // With a gate set, Login blocks on it, bounded by 10000, before answering, which lets a
        // test hold a session inside Login; the outcome of the wait is ignored.
        if (store_->loginGate) {
            store_->loginGate->Wait(10000);
        }
        return !store_->loginFails;
    }
    bool OpenMessageStore(uint32_t flags) override {
        store_->Record("OpenMessageStore");
        // The flags are stored before the failure check, so a test sees them even when the open
        // fails.
        store_->storeFlags = flags;
        return !store_->storeFails;
    }
    int GetMessageStoreCount() override { return store_->storeCount; }
    // Each call builds a new folder object over the same root, so walk positions are not shared
    // between calls.
    std::unique_ptr<CMAPIFolder> OpenRootFolder() override {
        if (store_->rootMissing) {
            return nullptr;
        }
        return std::make_unique<FakeMapiFolder>(store_, store_->root);
    }
    void Logout() override { store_->Record("Logout"); }
    void Uninitialize() override { store_->Record("Uninitialize"); }

private:
    std::shared_ptr<FakeMapiStore> store_;
};

// An installer that knows the components it was told about, and a MAPI over FakeMapiStore.
class FakeOutlookPlatform : public OutlookPlatform {
public:
    // One entry per query, in call order; length queries record a buffer length of 0.
    struct Lookup {
        std::string category;
        std::string qualifier;
        int installMode;
        size_t bufferLength;
    };

    // Registers Outlook's executable under one of the component ids.
    void Install(const std::string& category, const std::string& qualifier, const std::string& path,
                 const std::string& version) {
        // A later Install for the same pair replaces the path; an empty version leaves none, so
        // GetFileVersion fails for that path.
        components[{category, qualifier}] = path;
        if (!version.empty()) {
            versions[path] = version;
        }
    }

    bool QueryComponentPathLength(const std::string& category, const std::string& qualifier,
                                  int installMode, size_t& length) override {
        lookups.push_back({category, qualifier, installMode, 0});
        auto it = components.find({category, qualifier});
        if (it == components.end()) {
            return false;
        }
        // The reported length is the path's character count with no room for a terminator.
        length = it->second.size();
        return true;
    }
    bool GetComponentPath(const std::string& category, const std::string& qualifier,
                          int installMode, size_t bufferLength, std::string& path) override {
        lookups.push_back({category, qualifier, installMode, bufferLength});
        auto it = components.find({category, qualifier});
        // The buffer must be longer than the path, so a 20-character path needs a length of at
        // least 21; pathFails makes even a known component fail, after the lookup is recorded.
        if (pathFails || it == components.end() || bufferLength <= it->second.size()) {
            return false;
        }
        path = it->second;
        return true;
    }
    // The buffer size argument is ignored; only a version registered for the path counts.
    bool GetFileVersion(const std::string& path, size_t, std::string& version) override {
        auto it = versions.find(path);
        if (it == versions.end()) {
            return false;
        }
        version = it->second;
        return true;
    }
    std::unique_ptr<MapiSession> NewSession() override {
        // Counted atomically so a test can read the count while sessions are made on another
        // thread.
        ++sessionsMade;
        return std::make_unique<FakeSession>(store);
    }

    std::map<std::pair<std::string, std::string>, std::string> components;
    std::map<std::string, std::string> versions;
    bool pathFails = false;
    std::vector<Lookup> lookups;
    // Every session made by this platform shares this one store, its flags and its call log.
    std::shared_ptr<FakeMapiStore> store = std::make_shared<FakeMapiStore>();
    std::atomic<int> sessionsMade{0};
};
