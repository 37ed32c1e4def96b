#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/CMAPIAttachment.h"

// One item of a folder's contents table, opened. Despite the name it may be any kind of item
// (a mail, a distribution list); IsContact tells.
class CMAPIContact {
public:
    virtual ~CMAPIContact() = default;

    // PR_MESSAGE_CLASS; empty when it cannot be read.
    virtual std::string GetMessageClass() = 0;
    // A text property; empty when the item lacks it.
    virtual std::string GetPropertyString(uint32_t tag) = 0;
    // The e-mail address stored under index (1 to 3) with its address type and the display name
    // stored with it; false when there is none.
    virtual bool GetEmailEntry(int index, std::string& address, std::string& addressType,
                               std::string& displayName) = 0;
    // The has-picture named property of the address property set; false when it cannot be read.
    virtual bool HasPicture() = 0;
    // The item's attachment at index, opened; none on failure.
    virtual std::unique_ptr<CMAPIAttachment> OpenAttachment(int index) = 0;

    // True for the message class "IPM.Contact" in any case.
    bool IsContact();
    // The address under index; for an Exchange address ("EX"), which is no usable address
    // outside the organisation's server, the display name stored with it. Empty when none.
    std::string GetEmail(int index);
};
