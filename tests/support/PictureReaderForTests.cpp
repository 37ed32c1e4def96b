#include "platform/qt/picture/QtPictureCodec.h"

namespace {

// Runs before main in every test program that links this object, as the program's own start-up
// would.
const bool g_picturesRead = (UseQtPictures(), true);

}  // namespace
