#pragma once

#include <cstddef>

// Blocks for the protocol's values (up to 64 bytes), kept by the thread that frees them for the
// next values it makes: every received document makes and drops a few dozen, and the general
// allocator costs more than reading them. A block freed on another thread than the one that
// made it joins that thread's cache; each thread keeps a bounded number and returns them when it
// ends. Sanitizer builds use the general allocator throughout, so every use after free is still
// caught.
namespace ValueBlockCache {

void* Take(std::size_t size);
void Give(void* block, std::size_t size) noexcept;

}  // namespace ValueBlockCache
