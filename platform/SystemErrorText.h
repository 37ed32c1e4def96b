#pragma once

#include <string>

// What an error number of a file call (errno) means, in the operator's words from the string
// tables: "the disk is full", not "No space left on device" or SQLite's "disk I/O error". A
// number without words of its own is told by its number and the system's name for it. Any thread.
std::string SystemErrorText(int error);
