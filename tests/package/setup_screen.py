#!/usr/bin/env python3
"""Whether the last picture paint_probe kept shows the setup screen.

  setup_screen.py FRAMES_DIR

The screen's one accent-coloured area is its full-width "创建密码" button; a
blank, white or error window has none of that colour.
"""
import os
import sys

ACCENT = (0x58, 0x56, 0xD6)  # --accent in ui/src/styles/theme.css, light appearance
TOLERANCE = 8
MIN_PIXELS = 3000  # the button is about 320 x 40 px


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6":
        sys.exit("setup_screen: %s is not a binary PPM" % path)
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height * 3]


def accent_pixels(pixels):
    count = 0
    for i in range(0, len(pixels) - 2, 3):
        if all(abs(pixels[i + k] - ACCENT[k]) <= TOLERANCE for k in range(3)):
            count += 1
    return count


def main(folder):
    frames = sorted(f for f in os.listdir(folder) if f.endswith(".ppm"))
    if not frames:
        sys.exit("setup_screen: no picture in %s" % folder)
    width, height, pixels = read_ppm(os.path.join(folder, frames[-1]))
    count = accent_pixels(pixels)
    print("setup_screen: %s (%dx%d) has %d accent pixels" % (frames[-1], width, height, count))
    if count < MIN_PIXELS:
        sys.exit("setup_screen: the setup screen's button is not on the screen")


if __name__ == "__main__":
    main(sys.argv[1])
