#pragma once

#include <QString>

// A tool-tip text that shows exactly as given: names and notes from other parties may hold
// characters that the tool tip would otherwise read as markup.
QString PlainToolTip(const QString& text);
