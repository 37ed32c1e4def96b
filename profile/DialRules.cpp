/*
 * Rewrites a dialed number by routing rules. Apply normalizes the text, keeps any scheme prefix,
 * and hands the rest to ApplyBestRule. ApplyBestRule asks SelectRule for a rule, then swaps the
 * rule's discard count of leading characters for its prefix and appends its suffix. SelectRule
 * matches each pattern with Matcher, a backtracking search over literals, '?', '*', one-character
 * bracket elements and angle-bracket groups. MatchAlternatives tests an element's comma-separated
 * alternatives and ranges, NotExcluded rejects text a '!' alternative matches, and Outranks orders
 * the Scores the matches fill.
 */
#include "profile/DialRules.h"

#include <algorithm>
#include <vector>

#include "base/StringUtils.h"
#include "profile/RoutingConfig.h"

namespace {

bool IsAsciiLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Empty text counts as all digits.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return IsAsciiDigit(static_cast<unsigned char>(c)); });
}

// Compares two runs of digits by their decimal value, however long they are (no overflow).
int CompareDecimal(std::string_view a, std::string_view b) {
    // All zeros strip to empty, so "000" and "0" compare equal.
    auto strip = [](std::string_view text) {
        const size_t first = text.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : text.substr(first);
    };
    a = strip(a);
    b = strip(b);
    // Example: "0099" against "100" strips to "99" and "100"; the shorter one is smaller, giving
    // -1.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    // At equal length without leading zeros, text order is numeric order.
    return a.compare(b);
}

// With no comma left the element's end is returned, so the last alternative ends there.
size_t NextComma(std::string_view element, size_t from) {
    const size_t comma = element.find(',', from);
    return comma == std::string_view::npos ? element.size() : comma;
}

// The search behind Match. Whether a tail of the number fits a tail of the pattern does not
// depend on the counters gathered so far, so a pair of positions found not to fit is remembered
// for the rest of this one match: stars and groups try every split, and without this a pattern
// with several of them would take time exponential in its length.
class Matcher {
public:
    // One cell per pair of positions, ends included, so the last number and pattern positions can
    // be recorded.
    Matcher(std::string_view number, std::string_view pattern)
        : s_(number), p_(pattern), failed_((number.size() + 1) * (pattern.size() + 1), 0) {}

    bool Run(size_t si, size_t pi, DialRules::Score& score) {
        // The cell for (si, pi), row by row.
        uint8_t& known = failed_[si * (p_.size() + 1) + pi];
        if (known != 0) {
            return false;
        }
        // Only failures are recorded; a success returns straight up the recursion and never needs
        // looking up.
        const bool fits = Step(si, pi, score);
        if (!fits) {
            known = 1;
        }
        return fits;
    }

private:
    bool Step(size_t si, size_t pi, DialRules::Score& score) {
        using Score = DialRules::Score;
        // An exhausted pattern fits only an exhausted number.
        if (pi == p_.size()) {
            return si == s_.size();
        }
        const char c = p_[pi];
        // Saved so a failed branch leaves no counts behind.
        const Score entry = score;
        // One character is compared as a one-character element, outside counters. At the number's
        // end the head is empty, and MatchAlternatives rejects empty text.
        if (DialRules::IsPatternChar(c) || c == '?') {
            if (!DialRules::MatchAlternatives(
                    p_.substr(pi, 1), s_.substr(si, si < s_.size() ? 1 : 0), score, false)) {
                return false;
            }
            if (Run(si + 1, pi + 1, score)) {
                return true;
            }
            score = entry;
            return false;
        }
        if (c == '[') {
            // An unclosed bracket is no pattern at all: it matches nothing.
            const size_t close = p_.find(']', pi + 1);
            // A bracket always consumes exactly one character of the number.
            if (close == std::string_view::npos || si == s_.size()) {
                return false;
            }
            const std::string_view element = p_.substr(pi + 1, close - pi - 1);
            const std::string_view head = s_.substr(si, 1);
            // The head must fit some alternative and fit no '!' alternative.
            if (!DialRules::MatchAlternatives(element, head, score, true) ||
                !DialRules::NotExcluded(element, head)) {
                score = entry;
                return false;
            }
            ++score[Score::kBrackets];
            if (Run(si + 1, close + 1, score)) {
                return true;
            }
            score = entry;
            return false;
        }
        if (c == '<') {
            const size_t close = p_.find('>', pi + 1);
            if (close == std::string_view::npos) {
                return false;
            }
            const std::string_view element = p_.substr(pi + 1, close - pi - 1);
            // Lengths are tried shortest first, and the rest of the pattern is checked before the
            // group itself. The shortest length that works is taken, not the best-scoring one.
            for (size_t length = 1; si + length <= s_.size(); ++length) {
                const std::string_view head = s_.substr(si, length);
                if (Run(si + length, close + 1, score) &&
                    DialRules::MatchAlternatives(element, head, score, true) &&
                    DialRules::NotExcluded(element, head)) {
                    ++score[Score::kGroups];
                    return true;
                }
                score = entry;
            }
            return false;
        }
        if (c == '*') {
            // A star skips as few characters as possible first, zero included, up to the whole
            // rest of the number.
            for (size_t skip = 0; si + skip <= s_.size(); ++skip) {
                if (Run(si + skip, pi + 1, score)) {
                    ++score[Score::kStars];
                    return true;
                }
                score = entry;
            }
            return false;
        }
        // Any other character ends the pattern, whatever remains of the number.
        return true;
    }

    std::string_view s_;
    std::string_view p_;
    // Nonzero marks a pair of positions already shown not to fit.
    std::vector<uint8_t> failed_;
};

// Whether candidate ranks above best: more literal characters, then more literals outside
// brackets, more "?", more "?" outside, more brackets, more groups, fewer stars.
bool Outranks(const DialRules::Score& candidate, const DialRules::Score& best) {
    using Score = DialRules::Score;
    // std::array compares element by element, so earlier entries decide. The star count is negated
    // so fewer stars rank higher.
    auto key = [](const Score& s) {
        return std::array<int64_t, 7>{
            int64_t{s[Score::kLiteral]} + s[Score::kInnerLiteral],
            s[Score::kLiteral],
            int64_t{s[Score::kWildcard]} + s[Score::kInnerWildcard],
            s[Score::kWildcard],
            s[Score::kBrackets],
            s[Score::kGroups],
            -int64_t{s[Score::kStars]},
        };
    };
    return key(candidate) > key(best);
}

}  // namespace

void DialRules::Apply(const std::string& text, std::string& out) const {
    // Example: " (012) 345-678 " trims and drops its separators to "012345678"; a dot is dropped
    // too unless the text has an '@'.
    std::string number(StringUtils::Trimmed(text, StringUtils::kWhiteSpace));
    const bool keepDots = number.find('@') != std::string::npos;
    std::erase_if(number, [keepDots](char c) {
        return c == '-' || c == '(' || c == ')' || c == ' ' || (!keepDots && c == '.');
    });
    // Lowered so "SIP:" is found by the scheme check below.
    number = StringUtils::Lowered(number);
    const bool hasScheme =
        number.find("sip:") != std::string::npos || number.find("pbx:") != std::string::npos ||
        number.find("tel:") != std::string::npos || number.find("pstn:") != std::string::npos;
    if (!hasScheme) {
        ApplyBestRule(number);
        out = number;
        return;
    }
    // The split is at the first colon: "tel:0123" keeps "tel:" and routes "0123".
    const size_t colon = number.find(':');
    std::string rest = number.substr(colon + 1);
    // When no rule matches, the rest stays as it was.
    ApplyBestRule(rest);
    out = number.substr(0, colon + 1) + rest;
}

bool DialRules::ApplyBestRule(std::string& number) const {
    const RoutingConfig* routing = Routing();
    // With routing off, the number passes unchanged and counts as handled.
    if (routing == nullptr || routing->routeEnable == 0) {
        return true;
    }
    const int chosen = SelectRule(number);
    // Zero stands for no matching rule.
    if (chosen == 0) {
        return false;
    }
    // SelectRule counts rules from 1.
    const auto& rule = routing->rules[static_cast<size_t>(chosen - 1)];
    // A negative count is kept as stored but discards nothing.
    const size_t discard = std::min(static_cast<size_t>(std::max(rule.discard, 0)), number.size());
    // Example: discard 2, prefix "9", empty suffix: "0012345" becomes "912345". A discard past the
    // end empties the number before the prefix and suffix go on.
    number = rule.prefix + number.substr(discard) + rule.suffix;
    return true;
}

int DialRules::SelectRule(const std::string& number) const {
    const RoutingConfig* routing = Routing();
    if (routing == nullptr) {
        return 0;
    }
    // Rules matched without a star and with one are ranked in separate pools; a starred rule wins
    // only when no plain rule matches.
    int bestPlain = 0;
    int bestStarred = 0;
    Score plainScore;
    Score starredScore;
    int index = 0;
    for (const auto& rule : routing->rules) {
        ++index;
        Score score;
        if (!Match(number, rule.pattern, score)) {
            continue;
        }
        int& best = score[Score::kStars] == 0 ? bestPlain : bestStarred;
        Score& bestScore = score[Score::kStars] == 0 ? plainScore : starredScore;
        // Only a strictly higher score replaces the best, so an earlier rule wins a tie.
        if (best == 0 || Outranks(score, bestScore)) {
            best = index;
            bestScore = score;
        }
    }
    return bestPlain != 0 ? bestPlain : bestStarred;
}

bool DialRules::Match(std::string_view number, std::string_view pattern, Score& score) {
    // A fresh matcher per call, so the failure table never carries over to another pattern or
    // number.
    Matcher matcher(number, pattern);
    return matcher.Run(0, 0, score);
}

bool DialRules::MatchAlternatives(std::string_view e, std::string_view t, Score& score,
                                  bool inside) {
    // Empty text matches no element.
    if (t.empty()) {
        return false;
    }
    // Bracket and group elements count into the inner counters, which rank below the outer ones.
    const int literal = inside ? Score::kInnerLiteral : Score::kLiteral;
    const int wildcard = inside ? Score::kInnerWildcard : Score::kWildcard;
    const Score entry = score;
    // r is what the current alternative has yet to match; d is the last run of literal characters,
    // used as a range's lower bound.
    std::string_view r = t;
    std::string d;
    size_t i = 0;
    auto atAlternativeEnd = [&e](size_t at) { return at >= e.size() || e[at] == ','; };
    // The current alternative cannot match: on to the next one.
    auto giveUp = [&]() {
        score = entry;
        i = NextComma(e, i);
    };
    while (i < e.size()) {
        const char c = e[i];
        if (c == '!') {
            // Exclusions are NotExcluded's; here they are stepped over. The search for the end
            // starts right after the "!", so an empty exclusion ("!,") ends at its own comma.
            if (e.find(',', i + 1) == std::string_view::npos) {
                return false;
            }
            i = NextComma(e, i + 1);
            continue;
        }
        // A comma starts the next alternative from the full text.
        if (c == ',') {
            ++i;
            d.clear();
            r = t;
            continue;
        }
        // '?' takes one character; it matches only when the text and the alternative end together.
        if (c == '?') {
            ++i;
            d.clear();
            ++score[wildcard];
            r.remove_prefix(1);
            if (r.empty()) {
                if (atAlternativeEnd(i)) {
                    return true;
                }
                giveUp();
            }
            continue;
        }
        // A range: d holds the lower bound gathered before the '-', and a range with no lower
        // bound takes everything up to its upper bound.
        if (c == '-') {
            ++i;
            // A trailing '-' is passed over.
            if (i >= e.size()) {
                continue;
            }
            const unsigned char bound = static_cast<unsigned char>(e[i]);
            if (IsAsciiLetter(bound)) {
                // The strict comparison is possible because text equal to the lower bound already
                // matched as a literal, before the '-'.
                const bool above = d.empty() || static_cast<unsigned char>(r[0]) >
                                                    static_cast<unsigned char>(d[0]);
                if (IsSingleLetter(r) && static_cast<unsigned char>(r[0]) <= bound && above) {
                    ++score[literal];
                    return true;
                }
                // A letter bound is one character; a miss steps past it.
                ++i;
                continue;
            }
            if (IsAsciiDigit(bound)) {
                const size_t start = i;
                while (i < e.size() && IsAsciiDigit(static_cast<unsigned char>(e[i]))) {
                    ++i;
                }
                const std::string_view b = e.substr(start, i - start);
                const size_t g = d.size();
                const size_t length = r.size();
                // The text needs as many digits as the lower bound at least and as the upper bound
                // at most. Example: "10-250" with "99": d is "10", and 10 <= 99 <= 250, so two
                // literals count.
                if (g <= length && length <= b.size() && AllDigits(d) && AllDigits(r)) {
                    bool within;
                    // Example: "00-99" with "5": the length differs from the two-digit bound, so
                    // no match.
                    if (!d.empty() && d[0] == '0' && g > 1) {
                        // A lower bound written with leading zeros compares as text, digit for
                        // digit, so "00-99" asks for exactly two digits.
                        within = length == g && r.compare(d) >= 0 && r.compare(b) <= 0;
                    } else {
                        // Without leading zeros in the bound, text such as "07" is outside the
                        // range, while "0" alone can be inside.
                        within = (r[0] != '0' || r.size() == 1) && CompareDecimal(d, r) <= 0 &&
                                 CompareDecimal(r, b) <= 0;
                    }
                    if (within) {
                        score[literal] += static_cast<int32_t>(length);
                        return true;
                    }
                }
            }
            continue;
        }
        // A run of literal characters is matched against the start of what remains.
        if (IsPatternChar(c)) {
            while (i < e.size() && IsPatternChar(e[i])) {
                d.push_back(e[i]);
                ++i;
            }
            const size_t g = d.size();
            if (r.size() >= g && r.compare(0, g, d) == 0) {
                r.remove_prefix(g);
                score[literal] += static_cast<int32_t>(g);
                if (r.empty()) {
                    // A '-' right after the run means the text equals the range's lower bound,
                    // which lies inside the range.
                    if (atAlternativeEnd(i) || e[i] == '-') {
                        return true;
                    }
                    giveUp();
                }
            } else {
                // After a mismatch, the '?' characters that follow are stepped over, so a later
                // '-' can still test a range with d as its bound.
                while (i < e.size() && e[i] == '?') {
                    ++i;
                }
            }
            continue;
        }
        // A character with no meaning inside an element (a nested bracket, a star, a blank)
        // spoils its alternative.
        giveUp();
    }
    // No alternative matched: the counters return to what they were on entry.
    score = entry;
    return false;
}

bool DialRules::NotExcluded(std::string_view element, std::string_view text) {
    size_t start = 0;
    // The <= also visits an empty last alternative after a trailing comma; start passes the end
    // after it.
    while (start <= element.size()) {
        const size_t end = NextComma(element, start);
        const std::string_view alternative = element.substr(start, end - start);
        if (!alternative.empty() && alternative[0] == '!') {
            Score scratch;
            // A scratch score, so exclusions add nothing to the rule's rank.
            if (MatchAlternatives(alternative.substr(1), text, scratch, false)) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

// Letters, digits and the listed symbols match themselves literally, '!' among them.
bool DialRules::IsPatternChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (IsAsciiLetter(u) || IsAsciiDigit(u)) {
        return true;
    }
    static constexpr std::string_view kSymbols = "#$%&()+./;=@\\^_~!";
    return c != '\0' && kSymbols.find(c) != std::string_view::npos;
}

// Letter ranges take exactly one letter.
bool DialRules::IsSingleLetter(std::string_view text) {
    return text.size() == 1 && IsAsciiLetter(static_cast<unsigned char>(text[0]));
}
