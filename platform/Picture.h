#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PictureCodec;

// A decoded picture: width x height pixels, 8-bit RGBA, rows top to bottom. Decoding, resampling
// and JPEG encoding run on the installed codec (`UseCodec`); only JPEG, PNG, GIF and BMP data are
// accepted, each handed to its own decoder by its signature, so a picture from a file or a
// directory server never reaches another decoder. Immutable after it is made, so several owners may
// share one image across threads.
class Picture {
public:
    // The format a caller expects; decoding goes by the data's own signature.
    enum class Format { Unknown = 0, Bmp, Gif, Jpeg, Png };

    // Largest picture accepted, in pixels (larger ones are refused before they are decoded whole).
    static constexpr uint64_t kMaxPixels = 40'000'000;

    static std::unique_ptr<Picture> FromFile(const std::string& path, std::string& error);
    static std::unique_ptr<Picture> FromMemory(const void* data, size_t size, std::string& error);
    // A width x height canvas filled with one colour (0xRRGGBB).
    static std::unique_ptr<Picture> Canvas(int width, int height, uint32_t rgb);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsValid() const { return width_ > 0 && height_ > 0; }
    const std::vector<uint8_t>& Pixels() const { return rgba_; }
    // 0xAARRGGBB of one pixel.
    uint32_t PixelAt(int x, int y) const;

    // A copy resampled to width x height (bicubic).
    std::unique_ptr<Picture> Resampled(int width, int height, std::string& error) const;
    // A width x height image: this picture shrunk (never enlarged) to fit, keeping its shape,
    // centred on a canvas of the given colour; transparent parts show the canvas.
    std::unique_ptr<Picture> Thumbnail(int width, int height, uint32_t canvasRgb,
                                       std::string& error) const;
    // JPEG bytes of the picture (transparent parts on white).
    bool EncodeJpeg(std::vector<uint8_t>& out, std::string& error, int quality = 90) const;

    // The format named by the data's first bytes.
    static Format DetectFormat(const void* data, size_t size);

    // Installs the codec every later picture uses (it outlives them). Called once at start-up,
    // before any thread makes a picture; without one, decoding and encoding fail with a reason.
    static void UseCodec(const PictureCodec* codec);

private:
    Picture(int width, int height, std::vector<uint8_t> rgba)
        : width_(width), height_(height), rgba_(std::move(rgba)) {}

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> rgba_;
};
