#include "update/CompareVersions.h"

#include <vector>

namespace {

// The four pieces of a version; `fewCode` when it has none or fewer than four, -3 for a piece
// that is not all digits or a fifth piece.
int SplitVersion(const std::string& text, int fewCode, std::vector<std::string>& pieces) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('.', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            std::string piece = text.substr(start, end - start);
            if (pieces.size() == 4) {
                return -3;
            }
            for (char c : piece) {
                if (c < '0' || c > '9') {
                    return -3;
                }
            }
            pieces.push_back(std::move(piece));
        }
        start = end + 1;
    }
    return pieces.size() < 4 ? fewCode : 0;
}

// Compares two digit strings by value without converting them, so no length overflows.
int CompareNumbers(const std::string& a, const std::string& b) {
    const size_t za = std::min(a.find_first_not_of('0'), a.size());
    const size_t zb = std::min(b.find_first_not_of('0'), b.size());
    const size_t la = a.size() - za;
    const size_t lb = b.size() - zb;
    if (la != lb) {
        return la > lb ? 1 : -1;
    }
    const int c = a.compare(za, la, b, zb, lb);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

}  // namespace

int CompareVersions(const std::string& newVersion, const std::string& currentVersion) {
    std::vector<std::string> fresh;
    if (int rc = SplitVersion(newVersion, -1, fresh); rc != 0) {
        return rc;
    }
    std::vector<std::string> current;
    if (int rc = SplitVersion(currentVersion, -2, current); rc != 0) {
        return rc;
    }
    for (size_t i = 0; i < 4; ++i) {
        if (int c = CompareNumbers(fresh[i], current[i]); c != 0) {
            return c;
        }
    }
    return 0;
}

std::string AsFourPartVersion(const std::string& version) {
    std::vector<std::string> pieces;
    if (version.empty() || SplitVersion(version, -2, pieces) != -2) {
        return version;
    }
    std::string four = version;
    for (size_t i = pieces.size(); i < 4; ++i) {
        four += ".0";
    }
    return four;
}
