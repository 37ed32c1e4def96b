#pragma once

#include <QFont>
#include <QString>

#include "controls/ShownString.h"

// A tool-tip text that shows exactly as prepared: names and notes from other parties may hold
// characters that the tool tip would otherwise read as markup. The text is not prepared again, so
// a number keeps the isolate that holds it in its order.
QString PlainToolTip(const ShownString& text);

// The same, laid out at the text's own width and broken into lines only where a line would be
// wider than maxWidth pixels in that font. The platform's tip narrows any tip it reads as rich
// text to a guess of a few words, so the lines are fixed here and kept whole.
QString WrappedToolTip(const QString& text, const QFont& font, int maxWidth);
