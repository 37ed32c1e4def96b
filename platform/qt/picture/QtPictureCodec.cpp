/*
 * Implements the picture codec with Qt. Decode reads bytes of a named format into packed RGBA
 * rows, Resample scales such rows smoothly, and EncodeJpeg writes them as JPEG. Packed rows are
 * width times four bytes; they are wrapped in a QImage view without copying when read, and copied
 * out row by row when produced. UseQtPictures hands one static codec to Picture.
 */
#include "platform/qt/picture/QtPictureCodec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <cstring>

#include "platform/Picture.h"

namespace {

// A deep copy of the image's pixels as tightly packed RGBA rows.
std::vector<uint8_t> PackedRgba(const QImage& image) {
    // Copying row by row through constScanLine gives exactly width * 4 bytes per row, whatever the
    // image's stride; a 3 x 2 image yields 24 bytes.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const size_t rowBytes = static_cast<size_t>(rgba.width()) * 4;
    std::vector<uint8_t> out(rowBytes * static_cast<size_t>(rgba.height()));
    for (int y = 0; y < rgba.height(); ++y) {
        std::memcpy(out.data() + rowBytes * static_cast<size_t>(y), rgba.constScanLine(y),
                    rowBytes);
    }
    return out;
}

// A view of packed RGBA rows; valid while the vector lives.
QImage View(int width, int height, const std::vector<uint8_t>& rgba) {
    // The QImage shares the vector's bytes; each caller converts the view to another format at
    // once, which yields an image with pixels of its own.
    return QImage(rgba.data(), width, height, width * 4, QImage::Format_RGBA8888);
}

bool Fits(int width, int height, const std::vector<uint8_t>& rgba) {
    // Rejects empty sizes and any buffer that is not exactly width * height * 4 bytes; 10 x 10,
    // for example, needs 400.
    return width > 0 && height > 0 &&
           rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

}  // namespace

bool QtPictureCodec::Decode(const char* format, const void* data, size_t size, uint64_t maxPixels,
                            int& width, int& height, std::vector<uint8_t>& rgba,
                            std::string& error) const {
    if (size > static_cast<size_t>(INT32_MAX)) {
        error = "picture too large";
        return false;
    }
    // No copy: the reader only reads the caller's bytes while this call runs.
    QByteArray bytes =
        QByteArray::fromRawData(static_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is named and never guessed again from the contents, so the data reaches only
    // the decoder its signature chose.
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    // Auto-transform is off, so the pixels come out as stored, with no orientation from the file
    // applied.
    reader.setAutoTransform(false);
    // The announced size is checked before any pixels are decoded, in 64 bits: with maxPixels
    // 12,000,000, a 4000 x 3000 picture passes and 4001 x 3000 is refused.
    const QSize announced = reader.size();
    if (announced.isValid() &&
        static_cast<uint64_t>(announced.width()) * static_cast<uint64_t>(announced.height()) >
            maxPixels) {
        error = "picture too large";
        return false;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        error = "cannot decode the picture (" + reader.errorString().toStdString() + ")";
        return false;
    }
    // The size is checked again on the decoded image, because the reader may announce no valid
    // size before reading.
    if (image.width() <= 0 || image.height() <= 0 ||
        static_cast<uint64_t>(image.width()) * static_cast<uint64_t>(image.height()) > maxPixels) {
        error = "picture too large";
        return false;
    }
    width = image.width();
    height = image.height();
    rgba = PackedRgba(image);
    return true;
}

bool QtPictureCodec::Resample(int width, int height, const std::vector<uint8_t>& rgba, int newWidth,
                              int newHeight, std::vector<uint8_t>& out, std::string& error) const {
    if (!Fits(width, height, rgba) || newWidth <= 0 || newHeight <= 0) {
        error = "invalid picture size";
        return false;
    }
    // Premultiplied while filtering, so transparent pixels lend no colour to their neighbours.
    const QImage scaled =
        View(width, height, rgba)
            .convertToFormat(QImage::Format_RGBA8888_Premultiplied)
            .scaled(newWidth, newHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Any size other than the one asked for, a null image included, counts as a failure.
    if (scaled.width() != newWidth || scaled.height() != newHeight) {
        error = "cannot resample the picture";
        return false;
    }
    out = PackedRgba(scaled);
    return true;
}

bool QtPictureCodec::EncodeJpeg(int width, int height, const std::vector<uint8_t>& rgba,
                                int quality, std::vector<uint8_t>& out, std::string& error) const {
    if (!Fits(width, height, rgba)) {
        error = "invalid picture";
        return false;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // The view is converted to RGB888 first, so the alpha channel is dropped before the JPEG is
    // written.
    if (!writer.write(View(width, height, rgba).convertToFormat(QImage::Format_RGB888))) {
        error = "cannot encode the picture (" + writer.errorString().toStdString() + ")";
        return false;
    }
    out.assign(bytes.constBegin(), bytes.constEnd());
    return true;
}

void UseQtPictures() {
    // A function-local static, so the pointer handed to Picture stays valid for the rest of the
    // process.
    static const QtPictureCodec codec;
    Picture::UseCodec(&codec);
}
