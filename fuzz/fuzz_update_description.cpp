// The update server's answer is outside input: any bytes may arrive where the description is
// expected. This target feeds them through the decoding, the deciphering, the reading of the
// two lines and the version comparison, which must stay inside their bounds and answer the same
// twice.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "update/CompareVersions.h"
#include "update/UpdateDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data),
                             std::min(size, UpdateDescription::kAnswerCapacity - 1));
    const UpdateDescription::CipherKey key = UpdateDescription::CipherKey::Default();
    const auto text = UpdateDescription::Decrypt(answer, key);
    if (text) {
        if (text->size() >= UpdateDescription::kDecodedCapacity) {
            std::abort();
        }
        const auto content = UpdateDescription::Parse(*text);
        const int first = CompareVersions(content.version, "2.3.40.500");
        if (first != CompareVersions(content.version, "2.3.40.500") || first < -3 || first > 1) {
            std::abort();
        }
    }
    // The answer itself as a version text, against itself: equal or malformed, never newer.
    if (CompareVersions(answer, answer) == 1) {
        std::abort();
    }
    return 0;
}
