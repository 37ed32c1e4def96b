#pragma once

#include <QImage>
#include <memory>
#include <string>

class Picture;

// A decoded picture of the stores as an image the windows draw (a copy of its pixels).
QImage ImageFromPicture(const Picture& picture);
// The picture's pixels seen as an image, without a copy: valid only while the picture lives,
// for drawing it at once.
QImage PictureView(const Picture& picture);
// An image the windows hold (a dropped picture) as a picture of the stores, decoded again from
// PNG bytes; null with the reason when it cannot be.
std::unique_ptr<Picture> PictureFromImage(const QImage& image, std::string& error);
