#pragma once

// Gives the settings windows' pages their faces for screen readers (Qt's accessibility factory):
// each page is a named group, so a reader entering it says which page it is. Installed once by
// the program before its windows are made; installing again changes nothing.
void InstallSetupAccessibility();
