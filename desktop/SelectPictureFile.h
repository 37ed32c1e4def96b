#pragma once

#include <string>

class QWidget;

// The picture chooser of the cards: an open-file dialog for bmp, jpg, jpeg and png files that
// starts in the pictures folder. True only when the user chose a file; then path holds it and,
// when type is given, the picture type of its extension (PictureTypeOf).
bool SelectPictureFile(std::string& path, int* type, const std::string& picturesFolder,
                       QWidget* parent = nullptr);

// The picture type of a file by its extension, without regard to case: 1 bmp, 3 jpg or jpeg,
// 4 png, -1 anything else.
int PictureTypeOf(const std::string& path);
