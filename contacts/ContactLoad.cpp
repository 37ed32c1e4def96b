/*
 * Collects a loader thread's contacts in a private list. It uses the store's static MakeContact
 * and SortContacts, so loaded contacts follow the same rules and order as contacts added on the
 * GUI thread.
 */
#include "contacts/ContactLoad.h"

#include "contacts/CContactStore.h"

ContactLoad::ContactLoad(int source, std::shared_ptr<const std::atomic<bool>> stop)
    : source_(source), stop_(std::move(stop)) {}

uint64_t ContactLoad::AddContact(const ContactFieldMap& map) {
    auto contact = CContactStore::MakeContact(map);
    if (!contact) {
        return 0;
    }
    // The id is read before the move, which leaves contact empty.
    uint64_t id = contact->id;
    contacts_.push_back(std::move(contact));
    return id;
}

CHalyxContact* ContactLoad::FindContactById(uint64_t id) const {
    for (const auto& contact : contacts_) {
        if (contact->id == id) {
            return contact.get();
        }
    }
    return nullptr;
}

void ContactLoad::SortByFirstName() {
    CContactStore::SortContacts(contacts_);
}
