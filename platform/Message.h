#pragma once

#include <cstdint>
#include <utility>

#include "platform/Payload.h"

using MessageCode = uint32_t;

// The code values keep the desktop's numbering, so the codes that the rest of the console
// derives from them (WM_APP plus an offset) stay the documented numbers.
inline constexpr MessageCode WM_NULL = 0x0000;
inline constexpr MessageCode WM_TIMER = 0x0113;
inline constexpr MessageCode WM_APP = 0x8000;
// RegisteredMessages hands out codes from this range, one per name.
inline constexpr MessageCode kFirstRegisteredMessage = 0xC000;
inline constexpr MessageCode kLastRegisteredMessage = 0xFFFF;

// A numbered timer either repeats until it is killed or ends after its first expiry.
enum class TimerMode { Repeat, Once };

// One message for a target or a thread. wParam and lParam carry plain values (a cause, a leg
// state, a timer number); header and payload carry owned records. A message that is never
// delivered frees its records when it is dropped; a delivered one frees what the handler left.
struct Message {
    Message() = default;
    explicit Message(MessageCode c, uint64_t w = 0, int64_t l = 0)
        : code(c), wParam(w), lParam(l) {}
    Message(MessageCode c, Payload h, Payload p)
        : code(c), header(std::move(h)), payload(std::move(p)) {}
    Message(MessageCode c, uint64_t w, int64_t l, Payload h, Payload p)
        : code(c), wParam(w), lParam(l), header(std::move(h)), payload(std::move(p)) {}

    MessageCode code = WM_NULL;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    Payload header;
    Payload payload;
};
