#pragma once

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first CR LF CR LF in [begin, end), or null. The network thread runs this over every byte
// it receives, and documents are made of short CR LF lines, so a search that stops at every CR
// costs more than the parse of a small notification: sixteen positions are tested at a time.
inline const char* FindDocumentEnd(const char* begin, const char* end) {
    const char* at = begin;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    // Positions at .. at+15 need the bytes up to at+18.
    while (end - at >= 19) {
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
        const __m128i b3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 3));
        const __m128i hit =
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(b0, cr), _mm_cmpeq_epi8(b1, lf)),
                          _mm_and_si128(_mm_cmpeq_epi8(b2, cr), _mm_cmpeq_epi8(b3, lf)));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) {
            return at + __builtin_ctz(static_cast<unsigned>(mask));
        }
        at += 16;
    }
#endif
    for (; end - at >= 4; ++at) {
        if (at[0] == '\r' && at[1] == '\n' && at[2] == '\r' && at[3] == '\n') {
            return at;
        }
    }
    return nullptr;
}
