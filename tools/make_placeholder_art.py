#!/usr/bin/env python3
"""Draws the console's placeholder pictures and the Qt resource file that compiles them in.

    make_placeholder_art.py OUTPUT_FOLDER

Every picture the windows load by id gets a PNG "<id>.png" at the size the windows expect, drawn
here from simple shapes (a rounded tile in a colour of its own, a frame, a mark), so the console
runs and lays out correctly before real artwork exists. Standard library only.
"""
import colorsys
import os
import struct
import sys
import zlib

# Sizes the windows depend on; every other picture is 16 x 16.
SIZES = {}


def size(ids, w, h):
    for i in ids:
        SIZES[i] = (w, h)


size(range(489, 495), 46, 46)          # hover menu pictures
size(range(516, 524), 46, 46)
size(range(671, 685), 46, 46)
size([495, 496], 20, 24)               # hover menu arrows
size([505, 593], 34, 32)               # key pad button
size([525], 49, 32)
size([526, 670], 53, 28)               # send button
size([538], 144, 159)                  # dial pad
size(list(range(546, 558)) + [568, 569, 570], 20, 20)  # caption buttons
size([613], 22, 22)                    # logo
size([615], 48, 16)                    # three 16 x 16 pictures side by side
size([641], 7, 8)                      # collapse box: stop
size([642], 11, 12)                    # collapse box: down
size([689], 7, 6)                      # grip mark
size(range(617, 635), 32, 32)          # card frames by colour index
size(range(649, 667), 32, 32)
size([506, 592, 502, 591], 32, 33)     # dialer: call and hang-up buttons
size([507, 587, 510, 590, 599, 500, 583, 596, 501, 584, 606], 49, 30)  # dialer: action buttons
size([594, 600, 687], 30, 30)          # dialer: call slot handsets
size([512], 24, 20)                    # dialer: voice-mail envelope
size([513, 515], 20, 20)               # dialer: connection button
size([542, 543], 12, 8)                # scroll bar arrows
size([544, 545], 8, 12)
size([694], 49, 49)                    # setup wizard header
size([691], 8, 8)                      # bullet of the wizard's overview and summary
size([528, 529, 530, 531, 533], 16, 16)  # pane title icons

IDS = sorted(set(SIZES) | {500, 512, 527, 532, 534, 535, 536, 537, 565, 566, 567, 571, 572,
                           594, 600, 601, 602, 603, 604, 606, 614, 637, 638, 639, 643, 685,
                           686, 687, 695, 696, 697}
           # tray icon, disconnected overlay
           | {463, 616}
           # presence icons of the cards
           | {560, 561, 573, 644, 645, 646, 647, 648})


def colour(ident):
    hue = (ident * 0.618034) % 1.0
    r, g, b = colorsys.hsv_to_rgb(hue, 0.45, 0.85)
    return int(r * 255), int(g * 255), int(b * 255)


def draw(ident, w, h):
    """RGBA rows: a rounded tile, a darker frame and a diagonal mark."""
    r, g, b = colour(ident)
    dark = (r // 2, g // 2, b // 2, 255)
    fill = (r, g, b, 255)
    clear = (0, 0, 0, 0)
    radius = max(1, min(w, h) // 6)
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            dx = max(radius - x, x - (w - 1 - radius), 0)
            dy = max(radius - y, y - (h - 1 - radius), 0)
            if dx * dx + dy * dy > radius * radius:
                row.append(clear)
            elif x == 0 or y == 0 or x == w - 1 or y == h - 1 or dx * dx + dy * dy > (radius - 1) ** 2:
                row.append(dark)
            elif min(w, h) >= 12 and abs(x * h - y * w) < max(w, h) and x > w // 4 and x < w - w // 4:
                row.append(dark)
            else:
                row.append(fill)
        rows.append(row)
    return rows


def png(w, h, rows):
    raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *p) for p in row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "png"), exist_ok=True)
    entries = []
    for ident in IDS:
        w, h = SIZES.get(ident, (16, 16))
        name = "png/%d.png" % ident
        data = png(w, h, draw(ident, w, h))
        path = os.path.join(out, name)
        # Unchanged pictures keep their time stamp, so the resource compiler does not run again.
        if not os.path.exists(path) or open(path, "rb").read() != data:
            with open(path, "wb") as f:
                f.write(data)
        entries.append('    <file alias="%d.png">%s</file>' % (ident, name))
    qrc = "<RCC>\n  <qresource prefix=\"/png\">\n" + "\n".join(entries) + "\n  </qresource>\n</RCC>\n"
    qrc_path = os.path.join(out, "art.qrc")
    if not os.path.exists(qrc_path) or open(qrc_path).read() != qrc:
        with open(qrc_path, "w") as f:
            f.write(qrc)


if __name__ == "__main__":
    main()
