// Compiled into every test program. Under AddressSanitizer, its run-time flags before the
// environment's (ASAN_OPTIONS still wins for any flag it names).
//
// intercept_tls_get_addr=0: GCC 12's sanitizer run-time takes the thread-local block of a library
// loaded at run time (the JPEG library of the picture plugin Qt loads for the first picture) for
// one of a glibc older than 2.25 whenever the block happens to start 16 bytes into a page, and
// reads the allocator's header in front of it as the block's bounds. The leak check at exit then
// scans that made-up range and its tracer dies on signal 11, though nothing leaked: a shard that
// reads a picture failed a few times in a hundred on a busy machine. Newer run-times ask the
// allocator for the block's bounds instead. Without the flag the leak check still runs on every
// test program; it only stops tracking those blocks, which this glibc allocates with malloc like
// any other memory.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif
