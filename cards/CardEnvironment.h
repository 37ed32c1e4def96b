#pragma once

class CardDialogs;
class CardRequests;
class Clock;
class HudConfig;
struct PresenceStatusList;

// What the cards read of the settings and whom they ask for work; any of them may be absent
// (no profile signed in), and then the cards skip what needs it. The clock gives the time their
// talk and waiting times count from (the process's clock when absent).
struct CardEnvironment {
    HudConfig* config = nullptr;
    const Clock* clock = nullptr;
    const PresenceStatusList* statuses = nullptr;
    CardRequests* requests = nullptr;
    CardDialogs* dialogs = nullptr;
};
