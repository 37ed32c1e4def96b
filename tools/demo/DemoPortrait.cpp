/*
 * Builds a small portrait as the bytes of an uncompressed 24-bit BMP file in memory. PixelAt picks
 * each pixel's colour by testing its centre against ellipses and a band in a fixed order, falling
 * back to a vertical gradient. DemoPortraitBmp writes the 54-byte header through PutLe, then walks
 * the rows bottom up, appending each pixel as blue, green, red.
 */
#include "DemoPortrait.h"

#include <cmath>

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 96;

struct Rgb {
    uint8_t r, g, b;
};

// True when (x, y) lies on or inside the axis-aligned ellipse centred at (cx, cy) with radii rx
// and ry, that is, when the normalised squared distance is at most 1.
bool InEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx;
    const double dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// The colour of one pixel, y counted from the top.
Rgb PixelAt(int x, int y) {
    // Shapes are tested at the pixel centre, so pixel (0, 0) is checked at (0.5, 0.5).
    const double px = x + 0.5;
    const double py = y + 0.5;
    // Order matters: the shoulders cover the neck where they overlap, and the hair wins over the
    // face only above py 32, which leaves a fringe.
    if (InEllipse(px, py, 40, 100, 36, 30)) {
        return {52, 92, 150};  // shoulders
    }
    if (InEllipse(px, py, 40, 72, 8, 10)) {
        return {226, 182, 150};  // neck
    }
    const bool face = InEllipse(px, py, 40, 46, 18, 22);
    if (InEllipse(px, py, 40, 38, 21, 20) && (!face || py < 32)) {
        return {92, 58, 38};  // hair
    }
    if (face) {
        if (InEllipse(px, py, 33, 46, 2.2, 2.2) || InEllipse(px, py, 47, 46, 2.2, 2.2)) {
            return {50, 40, 40};  // eyes
        }
        if (py > 56 && py < 58.5 && std::abs(px - 40) < 6) {
            return {176, 92, 92};  // mouth
        }
        return {238, 196, 164};
    }
    // A soft vertical gradient behind.
    const auto shade = static_cast<uint8_t>(200 + 40 * y / kHeight);
    return {shade, static_cast<uint8_t>(shade + 10 > 255 ? 255 : shade + 10), 240};
}

// Writes the low byte first, as BMP expects: 54 in 4 bytes becomes 54, 0, 0, 0.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

std::vector<uint8_t> DemoPortraitBmp() {
    // Rows are padded to a multiple of 4 bytes: (240 + 3) / 4 * 4 = 240, so this width needs no
    // padding and pixelBytes is 240 * 96 = 23040.
    const int rowBytes = (kWidth * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * kHeight);
    std::vector<uint8_t> out;
    // The 54 header bytes are the 14-byte file header and the 40-byte info header.
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    PutLe(out, 54 + pixelBytes, 4);  // file size
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);  // where the pixels start
    PutLe(out, 40, 4);  // BITMAPINFOHEADER
    PutLe(out, kWidth, 4);
    PutLe(out, kHeight, 4);  // positive: rows bottom to top
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);  // no compression
    PutLe(out, pixelBytes, 4);
    PutLe(out, 2835, 4);  // 72 dpi
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    // Starts at the bottom row, y = 95, because a positive height tells readers the rows run
    // bottom to top.
    for (int y = kHeight - 1; y >= 0; --y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = PixelAt(x, y);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        for (int pad = kWidth * 3; pad < rowBytes; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}
