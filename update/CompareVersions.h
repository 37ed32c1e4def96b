#pragma once

#include <string>

// Compares two versions of four dot-separated decimal numbers (empty pieces skipped): 1 when
// the new one is larger, -1 when it is smaller, 0 when they are equal. Malformed texts give
// -1 (new text empty or with fewer than four numbers), -2 (the same for the current text) or
// -3 (a piece with a non-digit, or a fifth piece, in either). Numbers of any length compare by
// value.
int CompareVersions(const std::string& newVersion, const std::string& currentVersion);

// A version as the update server's description writes it, four numbers: the pieces that a
// shorter version leaves out are 0 ("1.0.0" is "1.0.0.0"). A version of four or more pieces is
// returned as it is.
std::string AsFourPartVersion(const std::string& version);
