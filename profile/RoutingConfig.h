#pragma once

#include <vector>

#include "profile/RoutingRule.h"

// The dial routing rules (table routingcfg) and whether the dial rules apply them (Route_Enable,
// kept in table hudcfg).
struct RoutingConfig {
    int changed = 0;
    std::vector<RoutingRule> rules;
    int routeEnable = 0;
};
