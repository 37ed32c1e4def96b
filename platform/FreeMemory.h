#pragma once

// Hands the memory the allocator holds free back to the system (glibc's malloc_trim): after a
// large list has been let go, its pages would otherwise stay with the process for good, spread
// over the allocator's arenas between what is still held. It walks every arena and takes each
// one's lock in turn, which costs tens of milliseconds after hundreds of megabytes: never call it
// on the GUI thread. Any other thread.
void GiveBackFreeMemory();
