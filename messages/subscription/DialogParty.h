#pragma once

#include <cstdint>
#include <string>

// One party of a dialog as the SIP-address reader splits it. In the Remote party, kind holds the
// dialog's call type.
struct DialogParty {
    std::string displayName;
    std::string user;
    std::string host;
    std::string port;
    // Two further texts of the record; the dialog reader leaves them empty.
    std::string extra1;
    std::string extra2;
    int32_t kind = 0;

    void Reset() { *this = DialogParty(); }
    bool operator==(const DialogParty&) const = default;
};
