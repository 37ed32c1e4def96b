#!/usr/bin/env python3
"""Writes the console's ring-back sound, the tone a caller hears while the far end rings.

   make_ring_back.py OUTPUT.wav

North American ring-back: 440 Hz and 480 Hz together, two seconds on and four off, one cycle.
8,000 samples a second, 16-bit signed PCM, one channel, as telephone sound is.
"""
import math
import struct
import sys
import wave

RATE = 8000
ON_SECONDS = 2.0
OFF_SECONDS = 4.0
# Each tone at -19 dBm0 or so: well under full scale, so the sum never clips.
AMPLITUDE = 0.2 * 32767
# A short ramp at the ends of the tone keeps them from clicking.
RAMP_SECONDS = 0.01


def samples():
    on = int(RATE * ON_SECONDS)
    ramp = int(RATE * RAMP_SECONDS)
    for n in range(on):
        gain = min(1.0, n / ramp, (on - 1 - n) / ramp)
        t = n / RATE
        value = AMPLITUDE * gain * (math.sin(2 * math.pi * 440 * t) + math.sin(2 * math.pi * 480 * t))
        yield int(round(value))
    for _ in range(int(RATE * OFF_SECONDS)):
        yield 0


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with wave.open(sys.argv[1], "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples()))


if __name__ == "__main__":
    main()
