/*
 * Turns encoded bytes into RGBA pixels and back through one process-wide codec pointer. FromFile
 * reads the bytes, and FromMemory picks the decoder by signature and checks the codec's output
 * size. Resampled, Thumbnail and EncodeJpeg hand pixels back to the codec. Every path here builds
 * pictures whose buffer is exactly width × height × 4 bytes, which PixelAt and Thumbnail's row
 * copies depend on. Canvas and same-size resampling need no codec.
 */
#include "platform/Picture.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/PictureCodec.h"

namespace {

// Read with acquire and written with release, so a thread that sees the pointer also sees the
// codec fully built.
std::atomic<const PictureCodec*> g_codec{nullptr};

const PictureCodec* Codec(std::string& error) {
    const PictureCodec* codec = g_codec.load(std::memory_order_acquire);
    if (codec == nullptr) {
        error = "no picture reader is installed";
    }
    return codec;
}

const char* CoderName(Picture::Format format) {
    switch (format) {
        case Picture::Format::Bmp:
            return "bmp";
        case Picture::Format::Gif:
            return "gif";
        case Picture::Format::Jpeg:
            return "jpeg";
        case Picture::Format::Png:
            return "png";
        // Only Unknown lands here, and FromMemory turns it away before a name is needed.
        default:
            return nullptr;
    }
}

// Source over a solid colour.
void Flatten(std::vector<uint8_t>& rgba, uint32_t rgb) {
    const unsigned background[3] = {(rgb >> 16) & 0xFFu, (rgb >> 8) & 0xFFu, rgb & 0xFFu};
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        unsigned alpha = rgba[i + 3];
        for (int c = 0; c < 3; ++c) {
            // Blends each channel by alpha and rounds to nearest: channel 255 at alpha 128 over
            // background 0 gives (32640 + 127) / 255 = 128.
            rgba[i + c] = static_cast<uint8_t>(
                (rgba[i + c] * alpha + background[c] * (255u - alpha) + 127u) / 255u);
        }
        // The result is opaque, so a later flatten or the encoder sees no transparency.
        rgba[i + 3] = 255;
    }
}

}  // namespace

Picture::Format Picture::DetectFormat(const void* data, size_t size) {
    const auto* b = static_cast<const uint8_t*>(data);
    // A null pointer is Unknown without any read.
    if (b == nullptr) {
        return Format::Unknown;
    }
    // Each test first checks that size covers its signature, so short data falls through to
    // Unknown.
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

void Picture::UseCodec(const PictureCodec* codec) {
    g_codec.store(codec, std::memory_order_release);
}

std::unique_ptr<Picture> Picture::FromMemory(const void* data, size_t size, std::string& error) {
    Format format = DetectFormat(data, size);
    if (format == Format::Unknown) {
        error = "unsupported picture format";
        return nullptr;
    }
    const PictureCodec* codec = Codec(error);
    if (codec == nullptr) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    if (!codec->Decode(CoderName(format), data, size, kMaxPixels, width, height, rgba, error)) {
        return nullptr;
    }
    // A codec result is accepted only when the buffer matches width × height × 4; a 10 × 5 picture
    // must give exactly 200 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "cannot decode the picture";
        return nullptr;
    }
    return std::unique_ptr<Picture>(new Picture(width, height, std::move(rgba)));
}

std::unique_ptr<Picture> Picture::FromFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return nullptr;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching end of file sets eof and fail but not bad, so only a real read error stops here; an
    // empty file goes on and is refused as an unsupported format.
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
    // Out-of-range coordinates give 0, which reads as a transparent black pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    // Reorders the stored R, G, B, A bytes into alpha, red, green, blue from the high byte down.
    return (static_cast<uint32_t>(rgba_[i + 3]) << 24) | (static_cast<uint32_t>(rgba_[i]) << 16) |
           (static_cast<uint32_t>(rgba_[i + 1]) << 8) | rgba_[i + 2];
}

std::unique_ptr<Picture> Picture::Resampled(int width, int height, std::string& error) const {
    if (!IsValid() || width <= 0 || height <= 0) {
        error = "invalid picture size";
        return nullptr;
    }
    // Same size is a plain copy and needs no codec.
    if (width == width_ && height == height_) {
        return std::unique_ptr<Picture>(new Picture(width_, height_, rgba_));
    }
    const PictureCodec* codec = Codec(error);
    if (codec == nullptr) {
        return nullptr;
    }
    std::vector<uint8_t> rgba;
    if (!codec->Resample(width_, height_, rgba_, width, height, rgba, error)) {
        return nullptr;
    }
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "cannot resample the picture";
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
    // A picture that already fits keeps its size, so nothing is enlarged.
    if (fitWidth > width || fitHeight > height) {
        // The tighter side decides, so the whole picture fits.
        if (static_cast<int64_t>(width_) * height >= static_cast<int64_t>(height_) * width) {
            fitWidth = width;
            fitHeight = static_cast<int>(static_cast<int64_t>(height_) * width / width_);
        } else {
            fitHeight = height;
            fitWidth = static_cast<int>(static_cast<int64_t>(width_) * height / height_);
        }
        // A very thin picture could round a side to 0, which Resampled would refuse.
        fitWidth = fitWidth < 1 ? 1 : fitWidth;
        fitHeight = fitHeight < 1 ? 1 : fitHeight;
    }
    std::unique_ptr<Picture> fitted = Resampled(fitWidth, fitHeight, error);
    if (!fitted) {
        return nullptr;
    }
    // Flattened on the canvas colour first, because the row copy replaces canvas pixels rather
    // than blending with them.
    std::vector<uint8_t> picture = fitted->rgba_;
    Flatten(picture, canvasRgb);
    std::unique_ptr<Picture> canvas = Canvas(width, height, canvasRgb);
    // Centres the fitted picture; in the 100 × 50 example top is (100 − 50) / 2 = 25 and left is
    // 0.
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
    const PictureCodec* codec = Codec(error);
    if (codec == nullptr) {
        return false;
    }
    // A copy is flattened on white, so the codec gets opaque pixels and this picture stays
    // unchanged.
    std::vector<uint8_t> opaque = rgba_;
    Flatten(opaque, 0xFFFFFF);
    if (!codec->EncodeJpeg(width_, height_, opaque, quality, out, error) || out.empty()) {
        out.clear();
        // A codec that fails without a reason, or succeeds with no bytes, still leaves a message.
        if (error.empty()) {
            error = "cannot encode the picture";
        }
        return false;
    }
    return true;
}
