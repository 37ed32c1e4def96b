#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "contacts/CHalyxContact.h"
#include "contacts/ContactFieldMap.h"

// The private list a loader thread fills. Nothing of it is shared: the store takes the whole
// list over on the GUI thread once the loader has ended.
class ContactLoad {
public:
    ContactLoad(int source, std::shared_ptr<const std::atomic<bool>> stop);
    ContactLoad(const ContactLoad&) = delete;
    ContactLoad& operator=(const ContactLoad&) = delete;

    int Source() const { return source_; }
    // As CContactStore::AddContact: the new contact's id, or 0 when nothing was added.
    uint64_t AddContact(const ContactFieldMap& map);
    CHalyxContact* FindContactById(uint64_t id) const;
    // By first name without regard to case; stable.
    void SortByFirstName();
    size_t Count() const { return contacts_.size(); }
    // True once the store wants the loader to end (a newer load replaced it, or the store is
    // being destroyed); a loader looks at it between steps and returns soon after.
    bool StopRequested() const { return stop_->load(); }

    std::vector<std::unique_ptr<CHalyxContact>> TakeContacts() { return std::move(contacts_); }

private:
    int source_;
    std::shared_ptr<const std::atomic<bool>> stop_;
    std::vector<std::unique_ptr<CHalyxContact>> contacts_;
};
