#pragma once

#include <QString>

class QWidget;

// Gives the settings windows' pages their faces for screen readers (Qt's accessibility factory):
// each page is a named group, so a reader entering it says which page it is; an extension list's
// row with a tick box is told as one (ExtensionListAccessible). Installed once by
// the program before its windows are made; installing again changes nothing.
void InstallSetupAccessibility();

// Has a screen reader speak text, then detail, about a control of a settings window or of a
// dialog opened from one, wherever the focus is: through the notice of the window they all belong
// to (the console's), else of the outermost window there is. A reader speaks a notice after the
// windows around it, by their names and every line they show: a notice inside the settings window
// came after its title and lines, the very line it tells among them.
void AnnounceFromSettings(QWidget* from, const QString& text, const QString& detail = QString());
// The same, once the keyboard is back in a window after a dialog that closed
// (SpokenNotice::AnnounceWithKeyboard).
void AnnounceFromSettingsWithKeyboard(QWidget* from, const QString& text);
