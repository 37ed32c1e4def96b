/*
 * No system taskbar list is provided: the maker always returns null.
 */
#include "shell/TaskbarList.h"

std::unique_ptr<TaskbarList> MakeSystemTaskbarList() {
    return nullptr;
}
