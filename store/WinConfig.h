/*
 * Keeps the profile it was made for, and LoadSettings only reports whether that pointer is set.
 */
#pragma once

class WinProfile;

// The settings of one profile.
class WinConfig {
public:
    explicit WinConfig(WinProfile* profile) : profile_(profile) {}
    virtual ~WinConfig() = default;

    bool LoadSettings() { return profile_ != nullptr; }

private:
    WinProfile* profile_;
};
