// Routing rules are typed by the operator into the rule table and read back from the profile,
// so any text can be a pattern. This target feeds the matcher arbitrary patterns and numbers:
// the first line is the typed number, every further line one rule's pattern. The matcher must
// stay inside the pattern, end, and answer the same twice.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "profile/DialRules.h"
#include "profile/RoutingConfig.h"

namespace {

// Numbers are what fits an address box; patterns what fits a rule row. Longer inputs only make
// the search slower, not different.
constexpr size_t kMaxNumber = 64;
constexpr size_t kMaxPattern = 256;
constexpr size_t kMaxRules = 8;

}  // namespace

// The target is built without the stores' profile code; its rules come from a fixed table only.
const RoutingConfig* DialRules::Routing() const {
    return routing_;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t end = input.find('\n');
    const std::string number(input.substr(0, std::min({end, input.size(), kMaxNumber})));
    RoutingConfig routing;
    routing.routeEnable = 1;
    while (end != std::string_view::npos && routing.rules.size() < kMaxRules) {
        const size_t start = end + 1;
        end = input.find('\n', start);
        const std::string_view line = input.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        RoutingRule rule;
        rule.pattern = std::string(line.substr(0, kMaxPattern));
        rule.discard = static_cast<int>(line.size() % 7) - 2;
        rule.prefix = "p";
        rule.suffix = "s";
        routing.rules.push_back(rule);
    }

    for (const RoutingRule& rule : routing.rules) {
        DialRules::Score first;
        DialRules::Score second;
        const bool matched = DialRules::Match(number, rule.pattern, first);
        if (DialRules::Match(number, rule.pattern, second) != matched || !(first == second)) {
            std::abort();
        }
    }
    const DialRules rules(routing);
    const std::string once = rules.Apply(number);
    if (rules.Apply(number) != once) {
        std::abort();
    }
    return 0;
}
