#pragma once

class WinProfile;

// The dialer's dial-rule object as the profile owns it: it reaches the profile's routing settings
// through the profile it was made with. The rules that normalise a dialled number belong to the
// dialer and work on this object.
class DialRules {
public:
    explicit DialRules(WinProfile* profile) : profile_(profile) {}
    virtual ~DialRules() = default;
    DialRules(const DialRules&) = delete;
    DialRules& operator=(const DialRules&) = delete;

    WinProfile* GetProfile() const { return profile_; }

private:
    WinProfile* profile_;
};
