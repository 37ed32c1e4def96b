#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

// The windows' resources by id. Pictures are loaded once per process and shared (copies of a
// QImage share their pixels); a picture that does not exist is a null image, which callers
// simply do not draw. GUI thread.
namespace Resources {

// The PNG picture with that id.
QImage Image(int id);

// The text with that id in the user-interface language, English standing in.
QString String(uint32_t id);

}  // namespace Resources
