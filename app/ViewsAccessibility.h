#pragma once

// Gives the views their faces for screen readers (Qt's accessibility factory): the history,
// conversation and voice-mail lists, the contacts tree, the card list and its cards. Installed
// once by the program before its windows are made; installing again changes nothing.
void InstallViewsAccessibility();
