#pragma once

// The own extension's presence as the own card last saw it: the status command the status menus
// take as their default item (32780 + the position of the own status in the presence status
// list, 0 before one is known) and whether the own presence text is "offline". The card list
// holds it for its cards; the frame's caption and tray menus read it. GUI thread.
class OwnCardPresence {
public:
    int OwnStatusCommand() const { return ownStatusCommand_; }
    bool OwnPresenceOffline() const { return ownPresenceOffline_; }
    void SetOwnStatusCommand(int command) { ownStatusCommand_ = command; }
    void SetOwnPresenceOffline(bool offline) { ownPresenceOffline_ = offline; }

private:
    int ownStatusCommand_ = 0;
    // Offline until the exchange says otherwise.
    bool ownPresenceOffline_ = true;
};
