/*
 * Turns an errno value into the operator's words: a fixed table maps common file errors to string
 * ids, and any other number is told through the kOtherError text with its number and the system's
 * description.
 */
#include "platform/SystemErrorText.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/StringTable.h"

namespace {

struct Words {
    int error;
    StringId text;
};

// EACCES and EPERM share one text, and the first match in this order wins.
constexpr Words kWords[] = {
    {ENOSPC, StringId::kDiskFull},        {EDQUOT, StringId::kQuotaUsedUp},
    {EROFS, StringId::kReadOnlyDisk},     {ESTALE, StringId::kNetworkFolderGone},
    {EIO, StringId::kDiskIoError},        {EACCES, StringId::kPermissionDenied},
    {EPERM, StringId::kPermissionDenied}, {ENOENT, StringId::kFileGone},
    {ENOLCK, StringId::kNoFileLocks},     {EISDIR, StringId::kFolderNotFile},
};

}  // namespace

std::string SystemErrorText(int error) {
    for (const Words& words : kWords) {
        if (words.error == error) {
            return strings::Load(words.text);
        }
    }
    // strerrordesc_np can give null for an unknown number, so the name blank is then filled with
    // an empty string.
    const char* name = strerrordesc_np(error);
    return strings::Load(StringId::kOtherError,
                         {std::to_string(error), name != nullptr ? name : std::string()});
}
