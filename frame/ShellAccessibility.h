#pragma once

// Gives the shell's owner-drawn controls their faces for screen readers (Qt's accessibility
// factory): the main frame with its caption, the scroll bars, the splitters, the labels, the
// one-line text boxes and the windows' spoken notices; and what Qt's widgets tell a reader is put
// right on its way (ReaderNoticeFilter).
// Installed once by the program before its windows are made; installing again changes nothing.
void InstallShellAccessibility();
