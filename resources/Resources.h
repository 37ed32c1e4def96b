#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <cstdint>

#include "platform/StringId.h"
#include "resources/SymbolFont.h"

// The windows' resources by id. A picture is drawn from its recipe (resources/ArtTable.h) the
// first time it is asked for and kept per id and device pixel ratio (copies of a QImage share
// their pixels); a picture that does not exist is a null image, which callers simply do not
// draw. GUI thread.
namespace Resources {

// The picture with that id at its own size, one pixel per point.
QImage Image(int id);

// The same picture drawn for a screen of that device pixel ratio: size x ratio pixels, carrying
// the ratio, so a painter draws it sharp at the picture's own size; its symbols come from the
// font source (a picture drawn without the font is kept apart from one drawn with it).
QImage Image(int id, qreal devicePixelRatio, const SymbolFont& font = SymbolFont::Installed());

// The picture at the sizes a window manager or a tray asks for (the program's icon).
QIcon Icon(int id);

// The text with that id in the user-interface language, English standing in.
QString String(StringId id);

// A label with what it names, as the language writes the pair ("Status: Online"; French puts a
// no-break space before the colon). One pass, so a value holding "%2" keeps it.
QString Labelled(const QString& label, const QString& value);

}  // namespace Resources
