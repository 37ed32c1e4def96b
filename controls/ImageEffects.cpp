/*
 * Applies per-pixel colour changes to images through MapChannels, which converts a copy to 32-bit
 * ARGB and rewrites every pixel with a given function that keeps alpha.
 */
#include "controls/ImageEffects.h"

#include <algorithm>
#include <array>

namespace {

template <typename ChannelMap>
QImage MapChannels(const QImage& picture, ChannelMap map) {
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            line[x] = map(line[x]);
        }
    }
    return result;
}

}  // namespace

QImage AdjustBrightnessContrast(const QImage& picture, int brightness, int contrast) {
    if (picture.isNull()) {
        return {};
    }
    // Each channel value is mapped once into a table: with contrast 30 and brightness 10, 200
    // becomes 72 × 1.3 + 138 = 231.6, rounded to 232, and 0 becomes -28.4, clamped to 0.
    const double factor = (100.0 + contrast) / 100.0;
    std::array<int, 256> table{};
    for (int v = 0; v < 256; ++v) {
        const double mapped = (v - 128) * factor + 128 + brightness;
        table[v] = std::clamp(static_cast<int>(mapped + 0.5), 0, 255);
    }
    return MapChannels(picture, [&table](QRgb pixel) {
        return qRgba(table[qRed(pixel)], table[qGreen(pixel)], table[qBlue(pixel)], qAlpha(pixel));
    });
}

QImage GreyScale(const QImage& picture) {
    if (picture.isNull()) {
        return {};
    }
    return MapChannels(picture, [](QRgb pixel) {
        const int grey = qGray(pixel);
        return qRgba(grey, grey, grey, qAlpha(pixel));
    });
}
