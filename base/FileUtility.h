#pragma once

#include <string>

// File-system helpers on std::filesystem.
namespace FileUtility {

bool IsDirExist(const std::string& path);
bool IsFileExist(const std::string& path);
// Creates the folder and any missing parents, owner-only (0700). Returns 0 on success; on a
// failure to create one of them, errno says why.
int CreateDir(const std::string& path);
// Removes a file or a folder with its content. Returns 0 on success (also when nothing was there).
int RemoveDirOrFile(const std::string& path);

}  // namespace FileUtility
