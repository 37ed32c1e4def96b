#include "platform/SystemErrorText.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/StringTable.h"

namespace {

struct Words {
    int error;
    uint32_t text;
};

constexpr Words kWords[] = {
    {ENOSPC, 4530}, {EDQUOT, 4531}, {EROFS, 4532},  {ESTALE, 4533}, {EIO, 4534},
    {EACCES, 4535}, {EPERM, 4535},  {ENOENT, 4536}, {ENOLCK, 4540}, {EISDIR, 4542},
};
// Any other number: %s its number, %s the system's name for it.
constexpr uint32_t kOtherErrorText = 4537;

}  // namespace

std::string SystemErrorText(int error) {
    for (const Words& words : kWords) {
        if (words.error == error) {
            return strings::Load(words.text);
        }
    }
    const char* name = strerrordesc_np(error);
    return strings::Load(kOtherErrorText,
                         {std::to_string(error), name != nullptr ? name : std::string()});
}
