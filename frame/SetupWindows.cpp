/*
 * Default dialogs report cancelled and leave the name or note untouched.
 */
#include "frame/SetupWindows.h"

bool SetupWindows::AskCardName(const std::string&, std::string&) {
    return false;
}

bool SetupWindows::AskStatusText(const std::string&, std::string&) {
    return false;
}
