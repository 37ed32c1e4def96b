#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first byte equal to c in [begin, end), or end. The texts of the exchange's documents are
// short (a number, a name, an address), so sixteen bytes are tested at a time inline, where a
// library search would cost more to call than to run.
inline const char* FindByte(const char* begin, const char* end, char c) {
    const char* q = begin;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    while (end - q >= 16) {
        const int mask = _mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), wanted));
        if (mask != 0) {
            return q + __builtin_ctz(static_cast<unsigned>(mask));
        }
        q += 16;
    }
#endif
    while (q != end && *q != c) {
        ++q;
    }
    return q;
}
