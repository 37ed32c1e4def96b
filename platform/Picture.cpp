#include "platform/Picture.h"

#include <magick/api.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace {

void StartLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        InitializeMagick(nullptr);
        SetMagickResourceLimit(PixelsResource, static_cast<magick_int64_t>(Picture::kMaxPixels));
        SetMagickResourceLimit(WidthResource, 65535);
        SetMagickResourceLimit(HeightResource, 65535);
        // Card pictures are small: worker threads would cost more than they save.
        SetMagickResourceLimit(ThreadsResource, 1);
    });
}

// Owns one ExceptionInfo for the span of a library call.
struct Exception {
    Exception() { GetExceptionInfo(&info); }
    ~Exception() { DestroyExceptionInfo(&info); }
    std::string Text(const char* fallback) const {
        std::string text;
        if (info.reason != nullptr) {
            text = info.reason;
        }
        if (info.description != nullptr) {
            text += text.empty() ? "" : " (";
            text += info.description;
            text += text.empty() ? "" : ")";
        }
        return text.empty() ? fallback : text;
    }
    ExceptionInfo info;
};

struct MagickImageInfo {
    MagickImageInfo() : info(CloneImageInfo(nullptr)) {}
    ~MagickImageInfo() { DestroyImageInfo(info); }
    ImageInfo* info;
};

struct MagickImage {
    explicit MagickImage(::Image* image = nullptr) : image(image) {}
    ~MagickImage() {
        if (image != nullptr) {
            DestroyImage(image);
        }
    }
    MagickImage(const MagickImage&) = delete;
    MagickImage& operator=(const MagickImage&) = delete;
    ::Image* image;
};

const char* CoderName(Picture::Format format) {
    switch (format) {
        case Picture::Format::Bmp:
            return "BMP";
        case Picture::Format::Gif:
            return "GIF";
        case Picture::Format::Jpeg:
            return "JPEG";
        case Picture::Format::Png:
            return "PNG";
        default:
            return nullptr;
    }
}

// RGBA bytes of a library image.
bool Export(::Image* image, std::vector<uint8_t>& rgba, std::string& error) {
    const size_t width = image->columns;
    const size_t height = image->rows;
    rgba.assign(width * height * 4, 0);
    Exception exception;
    if (DispatchImage(image, 0, 0, image->columns, image->rows, "RGBA", CharPixel, rgba.data(),
                      &exception.info) != MagickPass) {
        error = exception.Text("cannot read the picture's pixels");
        return false;
    }
    return true;
}

// A library image of the given RGBA bytes.
::Image* Import(int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
    Exception exception;
    ::Image* image =
        ConstituteImage(static_cast<unsigned long>(width), static_cast<unsigned long>(height),
                        "RGBA", CharPixel, rgba.data(), &exception.info);
    if (image == nullptr) {
        error = exception.Text("cannot build the picture");
    }
    return image;
}

// Source over a solid colour.
void Flatten(std::vector<uint8_t>& rgba, uint32_t rgb) {
    const unsigned background[3] = {(rgb >> 16) & 0xFFu, (rgb >> 8) & 0xFFu, rgb & 0xFFu};
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        unsigned alpha = rgba[i + 3];
        for (int c = 0; c < 3; ++c) {
            rgba[i + c] = static_cast<uint8_t>(
                (rgba[i + c] * alpha + background[c] * (255u - alpha) + 127u) / 255u);
        }
        rgba[i + 3] = 255;
    }
}

}  // namespace

Picture::Format Picture::DetectFormat(const void* data, size_t size) {
    const auto* b = static_cast<const uint8_t*>(data);
    if (b == nullptr) {
        return Format::Unknown;
    }
    if (size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        return Format::Jpeg;
    }
    if (size >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) {
        return Format::Png;
    }
    if (size >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) {
        return Format::Gif;
    }
    if (size >= 2 && b[0] == 'B' && b[1] == 'M') {
        return Format::Bmp;
    }
    return Format::Unknown;
}

std::unique_ptr<Picture> Picture::FromMemory(const void* data, size_t size, std::string& error) {
    Format format = DetectFormat(data, size);
    if (format == Format::Unknown) {
        error = "unsupported picture format";
        return nullptr;
    }
    StartLibrary();
    MagickImageInfo info;
    // The coder is named, so the library never guesses another one from the data.
    std::strncpy(info.info->magick, CoderName(format), MaxTextExtent - 1);
    std::snprintf(info.info->filename, MaxTextExtent, "%s:", CoderName(format));
    Exception exception;
    MagickImage image(BlobToImage(info.info, data, size, &exception.info));
    if (image.image == nullptr) {
        error = exception.Text("cannot decode the picture");
        return nullptr;
    }
    if (image.image->columns == 0 || image.image->rows == 0 ||
        static_cast<uint64_t>(image.image->columns) * image.image->rows > kMaxPixels) {
        error = "picture too large";
        return nullptr;
    }
    std::vector<uint8_t> rgba;
    if (!Export(image.image, rgba, error)) {
        return nullptr;
    }
    return std::unique_ptr<Picture>(new Picture(static_cast<int>(image.image->columns),
                                                static_cast<int>(image.image->rows),
                                                std::move(rgba)));
}

std::unique_ptr<Picture> Picture::FromFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return nullptr;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path;
        return nullptr;
    }
    return FromMemory(bytes.data(), bytes.size(), error);
}

std::unique_ptr<Picture> Picture::Canvas(int width, int height, uint32_t rgb) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = static_cast<uint8_t>((rgb >> 16) & 0xFFu);
        rgba[i + 1] = static_cast<uint8_t>((rgb >> 8) & 0xFFu);
        rgba[i + 2] = static_cast<uint8_t>(rgb & 0xFFu);
        rgba[i + 3] = 255;
    }
    return std::unique_ptr<Picture>(new Picture(width, height, std::move(rgba)));
}

uint32_t Picture::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return (static_cast<uint32_t>(rgba_[i + 3]) << 24) | (static_cast<uint32_t>(rgba_[i]) << 16) |
           (static_cast<uint32_t>(rgba_[i + 1]) << 8) | rgba_[i + 2];
}

std::unique_ptr<Picture> Picture::Resampled(int width, int height, std::string& error) const {
    if (!IsValid() || width <= 0 || height <= 0) {
        error = "invalid picture size";
        return nullptr;
    }
    if (width == width_ && height == height_) {
        return std::unique_ptr<Picture>(new Picture(width_, height_, rgba_));
    }
    StartLibrary();
    MagickImage source(Import(width_, height_, rgba_, error));
    if (source.image == nullptr) {
        return nullptr;
    }
    Exception exception;
    MagickImage resized(ResizeImage(source.image, static_cast<unsigned long>(width),
                                    static_cast<unsigned long>(height), CatromFilter, 1.0,
                                    &exception.info));
    if (resized.image == nullptr) {
        error = exception.Text("cannot resample the picture");
        return nullptr;
    }
    std::vector<uint8_t> rgba;
    if (!Export(resized.image, rgba, error)) {
        return nullptr;
    }
    return std::unique_ptr<Picture>(new Picture(width, height, std::move(rgba)));
}

std::unique_ptr<Picture> Picture::Thumbnail(int width, int height, uint32_t canvasRgb,
                                            std::string& error) const {
    if (!IsValid() || width <= 0 || height <= 0) {
        error = "invalid picture size";
        return nullptr;
    }
    int fitWidth = width_;
    int fitHeight = height_;
    if (fitWidth > width || fitHeight > height) {
        // The tighter side decides, so the whole picture fits.
        if (static_cast<int64_t>(width_) * height >= static_cast<int64_t>(height_) * width) {
            fitWidth = width;
            fitHeight = static_cast<int>(static_cast<int64_t>(height_) * width / width_);
        } else {
            fitHeight = height;
            fitWidth = static_cast<int>(static_cast<int64_t>(width_) * height / height_);
        }
        fitWidth = fitWidth < 1 ? 1 : fitWidth;
        fitHeight = fitHeight < 1 ? 1 : fitHeight;
    }
    std::unique_ptr<Picture> fitted = Resampled(fitWidth, fitHeight, error);
    if (!fitted) {
        return nullptr;
    }
    std::vector<uint8_t> picture = fitted->rgba_;
    Flatten(picture, canvasRgb);
    std::unique_ptr<Picture> canvas = Canvas(width, height, canvasRgb);
    const int left = (width - fitWidth) / 2;
    const int top = (height - fitHeight) / 2;
    for (int y = 0; y < fitHeight; ++y) {
        std::memcpy(&canvas->rgba_[(static_cast<size_t>(top + y) * width + left) * 4],
                    &picture[static_cast<size_t>(y) * fitWidth * 4],
                    static_cast<size_t>(fitWidth) * 4);
    }
    return canvas;
}

bool Picture::EncodeJpeg(std::vector<uint8_t>& out, std::string& error, int quality) const {
    out.clear();
    if (!IsValid()) {
        error = "invalid picture";
        return false;
    }
    StartLibrary();
    std::vector<uint8_t> opaque = rgba_;
    Flatten(opaque, 0xFFFFFF);
    MagickImage image(Import(width_, height_, opaque, error));
    if (image.image == nullptr) {
        return false;
    }
    image.image->matte = MagickFalse;
    MagickImageInfo info;
    info.info->quality = static_cast<unsigned long>(quality);
    std::strncpy(info.info->magick, "JPEG", MaxTextExtent - 1);
    std::strncpy(image.image->magick, "JPEG", MaxTextExtent - 1);
    std::snprintf(image.image->filename, MaxTextExtent, "JPEG:");
    Exception exception;
    size_t length = 0;
    void* blob = ImageToBlob(info.info, image.image, &length, &exception.info);
    if (blob == nullptr || length == 0) {
        if (blob != nullptr) {
            MagickFree(blob);
        }
        error = exception.Text("cannot encode the picture");
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(blob);
    out.assign(bytes, bytes + length);
    MagickFree(blob);
    return true;
}
