/*
 * Lets the user pick a picture file through the toolkit's open dialog, and maps a file's extension
 * to a picture type number, which SelectPictureFile fills in for the chosen path.
 */
#include "desktop/SelectPictureFile.h"

#include <QFileDialog>
#include <QFileInfo>

#include "resources/Resources.h"

int PictureTypeOf(const std::string& path) {
    // The suffix is the text after the last dot, so "a.tar.PNG" gives "png" and 4; a name with no
    // dot gives an empty suffix and -1.
    const QString extension = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    if (extension == "bmp") {
        return 1;
    }
    if (extension == "jpg" || extension == "jpeg") {
        return 3;
    }
    if (extension == "png") {
        return 4;
    }
    return -1;
}

bool SelectPictureFile(std::string& path, int* type, const std::string& picturesFolder,
                       QWidget* parent) {
    // The title and the kind of file ("Pictures") in the operator's language.
    const QString chosen =
        QFileDialog::getOpenFileName(parent, Resources::String(StringId::kSelectPictureTitle),
                                     QString::fromStdString(picturesFolder),
                                     Resources::String(StringId::kPicturesFilter) +
                                         QStringLiteral(" (*.bmp *.jpg *.jpeg *.png)"));
    // A cancelled dialog gives an empty name: path and type stay unchanged.
    if (chosen.isEmpty()) {
        return false;
    }
    path = chosen.toStdString();
    if (type != nullptr) {
        *type = PictureTypeOf(path);
    }
    return true;
}
