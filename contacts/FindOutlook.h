#pragma once

#include <string>

class OutlookPlatform;

// Looks Outlook's executable up through the installer's qualified components, the 64-bit one
// first: true when one was found and its file version read; version is that file version
// ("14.0.7015.1000") and is64 1 for the 64-bit executable, 0 for the 32-bit one.
bool FindOutlook(OutlookPlatform& platform, std::string& version, int& is64);

// The marketing name of Outlook's major version ("2010" for 14.x); empty for one without a name.
std::string OutlookVersionName(const std::string& version);
