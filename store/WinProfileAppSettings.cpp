#include "store/WinProfile.h"

// The window layout's table settings; the layout itself is kept by WinLayout.

bool WinProfile::LoadAppSettings() {
    return GetConfigDb() != nullptr;
}

bool WinProfile::SaveAppSettings() {
    return GetConfigDb() != nullptr;
}
