/*
 * Manages a watch-list entry's card picture, and orders entries for the list's columns. Each
 * picture setter first drops both images, then decodes or takes an image and hands it to
 * TakePicture. TakePicture sizes the image through ComputeSizes, resamples it, and makes the
 * thumbnail from the resampled copy. Picture and thumbnail are assigned together, only when both
 * steps succeed, so a failure leaves the entry without either.
 */
#include "watch/WatchExtension.h"

#include "base/StringUtils.h"
#include "watch/ExtensionType.h"

namespace {

// Error reasons are cut to this many characters before they reach the caller.
constexpr size_t kErrorTextLimit = 255;

std::string Limited(std::string text) {
    if (text.size() > kErrorTextLimit) {
        text.resize(kErrorTextLimit);
    }
    return text;
}

int AtLeastOne(float value) {
    // A picture far wider than high (or the reverse) would otherwise get a side of 0 pixels.
    int truncated = static_cast<int>(value);
    return truncated < 1 ? 1 : truncated;
}

}  // namespace

void WatchExtension::Reset() {
    HUDExtension::Reset();
    picture.reset();
    thumbnail.reset();
    hasPicture = 0;
    ownExtension = 0;
    userNameSet = 0;
    userDisplayName.clear();
}

// Landscape pictures are capped at 100 wide and their thumbnails at 50 wide; the other side keeps
// the ratio. For 400x200 the height is 200/(400/100)=50, so the picture is 100x50 and resampled,
// and the thumbnail is 50x25.
WatchExtension::Sizes WatchExtension::ComputeSizes(int width, int height) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    Sizes sizes{};
    if (height < width) {
        const float pictureWidth = width < 100 ? w : 100.0f;
        sizes.pictureWidth = static_cast<int>(pictureWidth);
        sizes.pictureHeight = AtLeastOne(h / (w / pictureWidth));
        // A picture at most 100 wide keeps its own size, so no resampling is asked for.
        sizes.resample = width > 100;
        const float thumbWidth = width < 50 ? w : 50.0f;
        sizes.thumbWidth = static_cast<int>(thumbWidth);
        sizes.thumbHeight = AtLeastOne(h / (w / thumbWidth));
    } else if (width < height) {
        // Portrait pictures are capped at 100 high and their thumbnails at 60 high. For 150x300
        // the picture is 50x100 (150/(300/100)) and the thumbnail 30x60 (150/(300/60)).
        const float pictureHeight = height < 100 ? h : 100.0f;
        sizes.pictureHeight = static_cast<int>(pictureHeight);
        sizes.pictureWidth = AtLeastOne(w / (h / pictureHeight));
        sizes.resample = height > 100;
        const float thumbHeight = height < 60 ? h : 60.0f;
        sizes.thumbHeight = static_cast<int>(thumbHeight);
        sizes.thumbWidth = AtLeastOne(w / (h / thumbHeight));
    } else {
        // A square picture gets the side of at most 100, and a fixed 50x50 thumbnail whatever its
        // size.
        sizes.pictureWidth = sizes.pictureHeight = height < 100 ? height : 100;
        sizes.resample = height > 100;
        sizes.thumbWidth = sizes.thumbHeight = 50;
    }
    return sizes;
}

bool WatchExtension::TakePicture(const Picture& image, std::string& error) {
    if (!image.IsValid()) {
        error = "invalid picture";
        return false;
    }
    const Sizes sizes = ComputeSizes(image.Width(), image.Height());
    std::shared_ptr<const Picture> scaled;
    if (sizes.resample) {
        scaled = image.Resampled(sizes.pictureWidth, sizes.pictureHeight, error);
    } else {
        scaled = image.Resampled(image.Width(), image.Height(), error);  // our own copy
    }
    // Either step may fail and leave its reason in error. Nothing is assigned until both succeed,
    // so picture and thumbnail always come from the same image.
    if (!scaled) {
        return false;
    }
    // The thumbnail is made from the resampled picture, not from the image as it came.
    std::shared_ptr<const Picture> thumb =
        scaled->Thumbnail(sizes.thumbWidth, sizes.thumbHeight, 0xFFFFFF, error);
    if (!thumb) {
        return false;
    }
    picture = std::move(scaled);
    thumbnail = std::move(thumb);
    return true;
}

int WatchExtension::SetPictureFromMemory(const void* bytes, size_t length,
                                         Picture::Format /*format*/) {
    picture.reset();
    thumbnail.reset();
    std::string error;
    std::unique_ptr<Picture> decoded = Picture::FromMemory(bytes, length, error);
    // The decoder's reason is collected but not passed on; only the return value tells of a
    // failure.
    if (!decoded || !TakePicture(*decoded, error)) {
        picture.reset();
        thumbnail.reset();
        return hasPicture;
    }
    hasPicture = 1;
    return 1;
}

int WatchExtension::SetPictureFromFile(const std::string& path, Picture::Format /*format*/,
                                       std::string& error) {
    picture.reset();
    thumbnail.reset();
    std::string reason;
    std::unique_ptr<Picture> decoded = Picture::FromFile(path, reason);
    if (!decoded || !TakePicture(*decoded, reason)) {
        picture.reset();
        thumbnail.reset();
        error = Limited(reason);
        return 0;
    }
    // hasPicture is not touched here; it keeps whatever value it had.
    return 1;
}

int WatchExtension::SetPictureFromImage(const Picture* image, std::string& error) {
    picture.reset();
    thumbnail.reset();
    // The reason starts as "no picture" so that a null image still reports one; TakePicture may
    // replace it with its own.
    std::string reason = "no picture";
    if (image == nullptr || !TakePicture(*image, reason)) {
        picture.reset();
        thumbnail.reset();
        error = Limited(reason);
        return 0;
    }
    return 1;
}

void WatchExtension::ClearPicture() {
    picture.reset();
    thumbnail.reset();
    hasPicture = 0;
}

// Unlike ClearPicture, hasPicture keeps its value while the images are released.
void WatchExtension::ReleasePictures() {
    picture.reset();
    thumbnail.reset();
}

bool WatchExtensionComesFirst(const WatchExtension& a, const WatchExtension& b, int column,
                              bool ascending) {
    std::string left;
    std::string right;
    // Extensions and names are compared lower-cased, as plain std::string bytes. An out-of-range
    // type sorts as empty text, before every name. An unknown column puts nothing first, so all
    // entries compare equal.
    switch (column) {
        case 0:
            left = StringUtils::Lowered(a.extension);
            right = StringUtils::Lowered(b.extension);
            break;
        case 1:
            left = StringUtils::Lowered(a.name);
            right = StringUtils::Lowered(b.name);
            break;
        case 2:
            left = GetExtensionTypeName(a.type);
            right = GetExtensionTypeName(b.type);
            break;
        default:
            return false;
    }
    // Descending swaps the operands rather than negating the result, so equal keys give false
    // either way and the order stays strict.
    return ascending ? left < right : right < left;
}
