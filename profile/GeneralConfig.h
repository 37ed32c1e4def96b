#pragma once

#include <string>

// The update server's address, as the update client uses it (the download path included).
struct GeneralConfig {
    // The part of the address that loading appends to the stored address.
    static constexpr const char* kDownloadPath = "/dl/protected/Halyx_Update/";
    // The address used while the operator has set none.
    static constexpr const char* kDefaultUpdateServer = "https://update.quorvel.com";

    GeneralConfig() = default;
    GeneralConfig(const GeneralConfig& other) { *this = other; }
    // Copies the address and the user-set flag; the change flag stays.
    GeneralConfig& operator=(const GeneralConfig& other);

    // Empty address, user-set flag 0.
    void Clear();
    // The address as stored: the held one without the download path that loading appended.
    std::string StoredAddress() const;

    int changed = 0;
    std::string updateServer;
    int userSet = 0;  // 1 when the address came from the table
};
