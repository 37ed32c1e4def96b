#pragma once

// libqvsock.so is built with hidden visibility; only what carries this mark is exported.
#if defined(__GNUC__)
#define QVSOCK_EXPORT __attribute__((visibility("default")))
#else
#define QVSOCK_EXPORT
#endif
