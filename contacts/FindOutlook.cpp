/*
 * Locates Outlook through the installer's qualified-component queries and names its version.
 * FindOutlook tries every category id with the 64-bit executable qualifier, then with the 32-bit
 * one. The first id that answers gives a path length, the path is then fetched, and the file
 * version of that path is the result. OutlookVersionName reads the leading major number and looks
 * it up in a fixed table.
 */
#include "contacts/FindOutlook.h"

#include <charconv>
#include <utility>

#include "platform/OutlookPlatform.h"

namespace {

// The published category ids of Outlook's qualified executable component, newest first.
constexpr const char* kOutlookComponents[] = {
    "{E83B4360-C208-4325-9504-0D23003A74A5}",
    "{1E77DE88-BCAB-4C37-B9E5-073AF52DFD7A}",
    "{24AAE126-0911-478F-A019-07B875EB9996}",
    "{BC174BAD-2F53-4855-A1D5-0D575C19B1EA}",
};

// Outlook's major file versions and the names it was sold under.
constexpr std::pair<int, const char*> kVersionNames[] = {
    {7, "97"},    {8, "98"},    {9, "2000"},  {10, "XP"},
    {11, "2003"}, {12, "2007"}, {14, "2010"}, {15, "2013"},
};

constexpr int kInstallModeDefault = 0;
constexpr int kInstallModeExisting = -1;
constexpr size_t kVersionBufferLength = 260;

// Queries the ids in table order. On the first one that answers, it stores that id and leaves the
// path length in length. When none answers it returns false and leaves category untouched.
bool FindComponent(OutlookPlatform& platform, const char* qualifier, std::string& category,
                   size_t& length) {
    for (const char* id : kOutlookComponents) {
        if (platform.QueryComponentPathLength(id, qualifier, kInstallModeDefault, length)) {
            category = id;
            return true;
        }
    }
    return false;
}

}  // namespace

bool FindOutlook(OutlookPlatform& platform, std::string& version, int& is64) {
    std::string category;
    size_t length = 0;
    const char* qualifier = "outlook.x64.exe";
    // is64 is set before each attempt, so when neither qualifier is found it ends at 0.
    is64 = 1;
    if (!FindComponent(platform, qualifier, category, length)) {
        qualifier = "outlook.exe";
        is64 = 0;
        if (!FindComponent(platform, qualifier, category, length)) {
            return false;
        }
    }
    std::string path;
    if (!platform.GetComponentPath(category, qualifier, kInstallModeExisting, length + 1, path)) {
        return false;
    }
    std::string fileVersion;
    if (!platform.GetFileVersion(path, kVersionBufferLength, fileVersion)) {
        return false;
    }
    // version is written only when every step succeeded; any false return leaves the caller's
    // value as it was.
    version = fileVersion;
    return true;
}

std::string OutlookVersionName(const std::string& version) {
    int major = 0;
    const char* begin = version.data();
    const char* end = begin + version.size();
    // Example: "14.0.7015.1000" parses 14, stops at '.', and gives "2010"; a bare "14" works too.
    // "14x" or an empty text fail the parse, and 13 has no table entry; all three give an empty
    // name.
    auto [next, error] = std::from_chars(begin, end, major);
    if (error != std::errc() || (next != end && *next != '.')) {
        return std::string();
    }
    for (const auto& [number, name] : kVersionNames) {
        if (number == major) {
            return name;
        }
    }
    return std::string();
}
