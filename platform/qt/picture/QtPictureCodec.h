#pragma once

#include "platform/PictureCodec.h"

// Pictures read, resampled and written by Qt's own image reader (JPEG and GIF through the
// image-format plugins that ship with Qt's GUI module, PNG and BMP built in). Needs no
// application object and no display; any thread.
class QtPictureCodec final : public PictureCodec {
public:
    bool Decode(const char* format, const void* data, size_t size, uint64_t maxPixels, int& width,
                int& height, std::vector<uint8_t>& rgba, std::string& error) const override;
    bool Resample(int width, int height, const std::vector<uint8_t>& rgba, int newWidth,
                  int newHeight, std::vector<uint8_t>& out, std::string& error) const override;
    bool EncodeJpeg(int width, int height, const std::vector<uint8_t>& rgba, int quality,
                    std::vector<uint8_t>& out, std::string& error) const override;
};

// Installs one QtPictureCodec for every picture of the process (`Picture::UseCodec`).
void UseQtPictures();
