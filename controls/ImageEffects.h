#pragma once

#include <QImage>

// Picture effects of the image kit that the controls use. Transparency is kept.

// Brightness added to every channel, contrast in percent around the middle grey (30 makes
// the picture 1.3 times as contrasted).
QImage AdjustBrightnessContrast(const QImage& picture, int brightness, int contrast);

// The picture in shades of grey.
QImage GreyScale(const QImage& picture);
