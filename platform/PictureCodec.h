#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What decodes, resamples and encodes pictures for `Picture`. The stores and the watch model have
// no image library of their own: the program installs the windows' image reader here once, before
// any thread makes a picture, and the headless core stays free of it. Every call may run on any
// thread at once; pixels are 8-bit RGBA (not premultiplied), rows top to bottom.
class PictureCodec {
public:
    virtual ~PictureCodec() = default;

    // Decodes a JPEG, PNG, GIF (its first frame) or BMP already recognised by its signature
    // ("jpeg", "png", "gif", "bmp"). A picture over maxPixels is refused before it is decoded.
    virtual bool Decode(const char* format, const void* data, size_t size, uint64_t maxPixels,
                        int& width, int& height, std::vector<uint8_t>& rgba,
                        std::string& error) const = 0;
    // rgba of width x height resampled smoothly to newWidth x newHeight.
    virtual bool Resample(int width, int height, const std::vector<uint8_t>& rgba, int newWidth,
                          int newHeight, std::vector<uint8_t>& out, std::string& error) const = 0;
    // JPEG bytes of an opaque picture.
    virtual bool EncodeJpeg(int width, int height, const std::vector<uint8_t>& rgba, int quality,
                            std::vector<uint8_t>& out, std::string& error) const = 0;
};
