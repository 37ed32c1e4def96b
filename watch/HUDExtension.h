#pragma once

#include <cstdint>
#include <string>

// One extension as the exchange's extension list gives it.
class HUDExtension {
public:
    HUDExtension() = default;
    HUDExtension(const HUDExtension&) = default;
    HUDExtension(HUDExtension&&) = default;
    HUDExtension& operator=(const HUDExtension&) = default;
    HUDExtension& operator=(HUDExtension&&) = default;
    virtual ~HUDExtension() = default;

    // Empties the texts; line -1, type 0.
    virtual void Reset();
    void Assign(const HUDExtension& other) { HUDExtension::operator=(other); }

    // The user part of the SIP address: what stands before the first "@" of what stands before
    // the first ":"; an address without either stays as it is.
    void SetUserFromSipAddress();

    std::string name;       // display name with character entities decoded
    std::string display;    // display name as received
    std::string extension;  // the key of every look-up
    std::string sipAddress;
    std::string sipUser;
    int32_t line = -1;
    int32_t type = 0;  // ExtensionType
};
