/*
 * Converts between the stores' Picture and QImage. PictureView wraps the pixels in place,
 * ImageFromPicture copies that view, and PictureFromImage encodes PNG and decodes the bytes
 * through Picture::FromMemory.
 */
#include "popups/PictureImage.h"

#include <QBuffer>
#include <QByteArray>

#include "platform/Picture.h"

QImage ImageFromPicture(const Picture& picture) {
    // The copy owns its pixels, so it outlives the picture.
    return PictureView(picture).copy();
}

QImage PictureView(const Picture& picture) {
    if (!picture.IsValid()) {
        return {};
    }
    // Four bytes per pixel, rows packed: a width of 10 gives 40 bytes per row.
    return QImage(picture.Pixels().data(), picture.Width(), picture.Height(), picture.Width() * 4,
                  QImage::Format_RGBA8888);
}

std::unique_ptr<Picture> PictureFromImage(const QImage& image, std::string& error) {
    if (image.isNull()) {
        error = "No picture";
        return nullptr;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The PNG goes into the memory buffer, not a file.
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        error = "The picture cannot be encoded";
        return nullptr;
    }
    return Picture::FromMemory(bytes.constData(), static_cast<size_t>(bytes.size()), error);
}
