/*
 * Trims free heap memory; zero asks for no padding kept.
 */
#include "platform/FreeMemory.h"

#include <malloc.h>

void GiveBackFreeMemory() {
    malloc_trim(0);
}
