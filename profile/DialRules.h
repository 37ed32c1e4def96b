#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class WinProfile;
struct RoutingConfig;

// Turns what the operator typed into the number that is dialled: cleans the text, keeps a
// leading address scheme, picks the routing rule whose pattern fits the number best and rewrites
// the number by it (leading symbols discarded, prefix and suffix added).
//
// Pattern syntax: literal characters (letters, digits and "#$%&()+./;=@\^_~!") match themselves;
// "?" any one character; "*" any run, shortest first; "[a,b-c,!d]" one character out of the
// comma-separated alternatives (ranges, "?", "!" exclusions); "<...>" the same for a run of one
// or more characters; any other character ends the pattern successfully.
//
// The rules are read from the profile on every call; nothing is cached. GUI thread.
class DialRules {
public:
    // The seven counters of one match, compared to rank the rules that fit.
    struct Score {
        enum Counter {
            kLiteral = 0,        // literal characters outside brackets and groups
            kInnerLiteral = 1,   // literals and ranges inside brackets and groups
            kWildcard = 2,       // "?" outside
            kInnerWildcard = 3,  // "?" inside
            kBrackets = 4,       // brackets matched
            kGroups = 5,         // groups matched
            kStars = 6,          // stars matched
        };
        std::array<int32_t, 7> counts{};

        int32_t& operator[](int counter) { return counts[static_cast<size_t>(counter)]; }
        int32_t operator[](int counter) const { return counts[static_cast<size_t>(counter)]; }
        bool operator==(const Score&) const = default;
    };

    // The profile's routing settings, read at each use.
    explicit DialRules(WinProfile* profile) : profile_(profile) {}
    // Fixed routing settings that outlive the object (a rule table being edited, tests).
    explicit DialRules(const RoutingConfig& routing) : routing_(&routing) {}
    virtual ~DialRules() = default;
    DialRules(const DialRules&) = delete;
    DialRules& operator=(const DialRules&) = delete;

    WinProfile* GetProfile() const { return profile_; }

    // The whole rewrite; out always receives the result (the cleaned text when no rule applies).
    void Apply(const std::string& text, std::string& out) const;
    std::string Apply(const std::string& text) const {
        std::string out;
        Apply(text, out);
        return out;
    }
    // True when routing is off (number unchanged) or a rule was applied; false when no rule
    // fits (number unchanged).
    bool ApplyBestRule(std::string& number) const;
    // The number of the best rule (from 1), 0 for none.
    int SelectRule(const std::string& number) const;

    // Whether the whole number fits the pattern; score gathers the counters of the match found.
    static bool Match(std::string_view number, std::string_view pattern, Score& score);
    // Whether text is consumed completely by one alternative of a bracket or group body (or of
    // one pattern character); inside selects the counters of brackets and groups.
    static bool MatchAlternatives(std::string_view element, std::string_view text, Score& score,
                                  bool inside);
    // False when one of the element's "!" alternatives matches text.
    static bool NotExcluded(std::string_view element, std::string_view text);
    static bool IsPatternChar(char c);
    static bool IsSingleLetter(std::string_view text);

private:
    const RoutingConfig* Routing() const;

    WinProfile* profile_ = nullptr;
    const RoutingConfig* routing_ = nullptr;
};
