#include "xmlrpc/ValueBlockCache.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define HALYX_VALUE_BLOCKS_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
#define HALYX_VALUE_BLOCKS_PLAIN 1
#endif
#endif

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kSizes = 4;  // blocks of 16, 32, 48 and 64 bytes
constexpr int kKeep = 64;          // per size and thread

#if !defined(HALYX_VALUE_BLOCKS_PLAIN)

// Plain data, so that it needs no construction and stays readable while the thread's other
// objects are destroyed after it has been closed.
struct Shelf {
    void* blocks[kSizes][kKeep];
    int count[kSizes];
    bool armed;
    bool closed;
};

thread_local Shelf tShelf;

// Returns the kept blocks when the thread ends; values freed after that go back directly.
struct ShelfCloser {
    void Arm() { tShelf.armed = true; }
    ~ShelfCloser() {
        for (std::size_t size = 0; size < kSizes; ++size) {
            while (tShelf.count[size] > 0) {
                ::operator delete(tShelf.blocks[size][--tShelf.count[size]]);
            }
        }
        tShelf.closed = true;
    }
};

thread_local ShelfCloser tCloser;

#endif

}  // namespace

namespace ValueBlockCache {

void* Take(std::size_t size) {
#if !defined(HALYX_VALUE_BLOCKS_PLAIN)
    const std::size_t index = (size + kGrain - 1) / kGrain - 1;
    if (index < kSizes) {
        Shelf& shelf = tShelf;
        if (shelf.count[index] > 0) {
            return shelf.blocks[index][--shelf.count[index]];
        }
        return ::operator new((index + 1) * kGrain);
    }
#endif
    return ::operator new(size);
}

void Give(void* block, std::size_t size) noexcept {
#if !defined(HALYX_VALUE_BLOCKS_PLAIN)
    const std::size_t index = (size + kGrain - 1) / kGrain - 1;
    if (index < kSizes) {
        Shelf& shelf = tShelf;
        if (!shelf.closed && shelf.count[index] < kKeep) {
            if (!shelf.armed) {
                tCloser.Arm();
            }
            shelf.blocks[index][shelf.count[index]++] = block;
            return;
        }
    }
#else
    (void)size;
#endif
    ::operator delete(block);
}

}  // namespace ValueBlockCache
