/*
 * Answers two questions about an opened item from its virtual readers: whether its message class
 * is a contact, and which e-mail text to show for an index.
 */
#include "platform/CMAPIContact.h"

#include <strings.h>

bool CMAPIContact::IsContact() {
    return strcasecmp(GetMessageClass().c_str(), "IPM.Contact") == 0;
}

std::string CMAPIContact::GetEmail(int index) {
    std::string address;
    std::string addressType;
    std::string displayName;
    if (!GetEmailEntry(index, address, addressType, displayName)) {
        return std::string();
    }
    // The type is compared ignoring case; an EX entry yields the display name stored with it.
    if (strcasecmp(addressType.c_str(), "EX") == 0) {
        return displayName;
    }
    return address;
}
