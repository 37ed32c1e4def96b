#pragma once

// Where the console's windows were (main window, watch window, docked panes). Kept by the profile
// in table settings of config.db.
struct WinLayout {
    void SetDefaults() {}
};
