/*
 * Supplies no taskbar list: callers get null and must check for it.
 */
#include "desktop/TaskbarList.h"

std::unique_ptr<TaskbarList> MakeSystemTaskbarList() {
    return nullptr;
}
