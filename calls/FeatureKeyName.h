#pragma once

#include <string>

#include "profile/ProgKeyList.h"

// The name of a programmable feature key as the operator reads and hears it (a service call's
// party): the string table's for the kinds the console knows, in the operator's language; the
// stored name for any other.
std::string FeatureKeyName(const ProgKey& key);
// The name of the key whose code is code; empty when the code is no key's.
std::string FeatureKeyName(const ProgKeyList& keys, const std::string& code);
