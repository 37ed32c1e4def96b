#pragma once

#include <string>
#include <vector>

#include "watch/HUDExtension.h"
#include "watch/WatchDirectory.h"
#include "watch/WatchExtension.h"

// The connection and card settings (table hudcfg), the watch list (table watchcfg) and the
// exchange's extension list as the call manager last received it. The password is clear text
// in memory only; table hudcfg keeps it sealed.
class HudConfig : public WatchDirectory {
public:
    // Used while the operator has set none.
    static constexpr const char* kDefaultServerAddress = "192.168.1.2";

    HudConfig() { SetDefaults(); }
    HudConfig(const HudConfig&) = default;
    HudConfig& operator=(const HudConfig&) = default;
    ~HudConfig() override = default;

    // The defaults of every stored setting; empties QueueSipPhone, QueueSipUser, the own display
    // name and both extension lists. Change flags, InitialSetup and own full name stay.
    void SetDefaults();
    // What a settings copy takes over: everything but own full name, the exchange's extensions
    // and InitialSetup.
    void CopySettingsFrom(const HudConfig& other);

    const WatchExtension* FindWatchExtension(const std::string& extension) const override;
    WatchExtension* FindWatchExtension(const std::string& extension);
    const HUDExtension* FindHudExtension(const std::string& extension) const override;
    // 0 for empty text; the type of the first exchange extension whose extension or SIP address
    // is text; 1 (User) when none is.
    int GetExtensionType(const std::string& text) const;
    // Whether the operator has set the console up: the wizard finished or the settings taken
    // with OK, and a server to connect to. A console that is not set up connects nowhere.
    bool IsSetUp() const { return initialSetup == 0 && !serverAddress.empty(); }
    // Exchanges the entries of a and b (for each the last one in the list) so they trade places.
    void SwapWatchExtensions(const std::string& a, const std::string& b);
    // Stable sort by column 0 extension, 1 name or 2 type name; another column changes nothing.
    void SortWatchExtensions(int column, bool ascending);
    // Drops every entry's pictures, then empties the list.
    void ClearWatchExtensions();

    int changed = 0;
    std::string username;
    std::string password;
    std::string serverAddress;
    int serverPort = 4849;
    int secureConnection = 0;
    int requestTimeout = 30;  // seconds
    std::string queueSipPhone;
    std::string queueSipUser;
    std::string ownDisplayName;
    std::string ownFullName;
    int userBorder = 6;
    int attBorder = 0;
    int parkBorder = 16;
    int acdBorder = 11;
    int pagingBorder = 1;
    int ownBorder = 13;
    int confBorder = 3;
    int cardType = 0;
    std::vector<WatchExtension> watchExtensions;
    std::vector<HUDExtension> hudExtensions;
    int watchListChanged = 0;
    int watchListEdited = 0;
    int initialSetup = 1;
};
