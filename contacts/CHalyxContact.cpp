/*
 * Gives each contact a process-unique id and turns raw picture bytes into a size-limited picture
 * plus a thumbnail. Both are stored only when decoding, any resampling and the thumbnail all
 * succeed.
 */
#include "contacts/CHalyxContact.h"

#include <algorithm>

#include "base/Utility.h"

CHalyxContact::CHalyxContact() : id(Utility::GenerateUniqueNumber()) {}

CHalyxContact::~CHalyxContact() = default;

bool CHalyxContact::SetPicture(const void* data, size_t size, Picture::Format) {
    // The old picture and thumbnail are dropped first, so every false return leaves the contact
    // with neither and pictureLoaded 0.
    pictureLoaded = 0;
    picture.reset();
    thumbnail.reset();
    if (data == nullptr || size == 0) {
        return false;
    }
    std::string error;
    std::unique_ptr<Picture> decoded = Picture::FromMemory(data, size, error);
    if (!decoded || !decoded->IsValid()) {
        return false;
    }
    const int width = decoded->Width();
    const int height = decoded->Height();
    int maxWidth = 90;
    int maxHeight = 90;
    int thumbWidth = 32;
    int thumbHeight = 32;
    // Each side is clamped on its own, so the aspect can change: a 200 x 100 picture is wider,
    // gets limits 90 x 75 and becomes 90 x 75 with a 32 x 26 thumbnail.
    if (height < width) {
        maxHeight = 75;
        thumbHeight = 26;
    } else if (width < height) {
        maxWidth = 75;
        thumbWidth = 26;
    }
    const int newWidth = std::min(width, maxWidth);
    const int newHeight = std::min(height, maxHeight);
    // A picture already within both limits is kept as decoded, without resampling.
    if (newWidth != width || newHeight != height) {
        decoded = decoded->Resampled(newWidth, newHeight, error);
        if (!decoded) {
            return false;
        }
    }
    std::unique_ptr<Picture> thumb = decoded->Thumbnail(thumbWidth, thumbHeight, 0xFFFFFF, error);
    if (!thumb) {
        return false;
    }
    picture = std::move(decoded);
    thumbnail = std::move(thumb);
    pictureLoaded = 1;
    return true;
}
