#!/usr/bin/env python3
"""Draws the window's 16 x 16 icons as PNG files in icons/, from the pixel maps below."""
import os
import struct
import zlib

PALETTE = {
    ".": (0, 0, 0, 0),
    "k": (64, 64, 64, 255),      # outline
    "w": (255, 255, 255, 255),   # paper
    "g": (192, 192, 192, 255),   # folded corner
    "z": (96, 96, 96, 255),      # zipper teeth, dark
    "Z": (168, 168, 168, 255),   # zipper teeth, light
    "y": (244, 200, 80, 255),    # folder front
    "Y": (208, 152, 40, 255),    # folder back and tab
    "r": (214, 48, 48, 255),     # red fill
    "D": (128, 16, 16, 255),     # red outline
    "G": (56, 168, 56, 255),     # green fill
    "d": (16, 88, 16, 255),      # green outline
}

NEW_SHEET = [
    "..kkkkkkkk......",
    "..kwwzZwwkk.....",
    "..kwwZzwwkgk....",
    "..kwwzZwwkggk...",
    "..kwwZzwwkkkkk..",
    "..kwwzZwwwwwwk..",
    "..kwwZzwwwwwwk..",
    "..kwwzZwwwwwwk..",
    "..kwwZzwwwwwwk..",
    "..kwwzZwwwwwwk..",
    "..kwkkkkwwwwwk..",
    "..kwkzzkwwwwwk..",
    "..kwkkkkwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kkkkkkkkkkkk..",
]

RED_PLUS = [
    "................",
    ".DDDDDDDDDDDDDD.",
    ".DrrrrrrrrrrrrD.",
    ".DrrrrrrrrrrrrD.",
    ".DrrrrrwwrrrrrD.",
    ".DrrrrrwwrrrrrD.",
    ".DrrrrrwwrrrrrD.",
    ".DrrwwwwwwwwrrD.",
    ".DrrwwwwwwwwrrD.",
    ".DrrrrrwwrrrrrD.",
    ".DrrrrrwwrrrrrD.",
    ".DrrrrrwwrrrrrD.",
    ".DrrrrrrrrrrrrD.",
    ".DrrrrrrrrrrrrD.",
    ".DDDDDDDDDDDDDD.",
    "................",
]

ZIPPED_FOLDER = [
    "................",
    "................",
    ".kkkkk..........",
    "kYYYYYk.........",
    "kYYYYYYkkkkkkkkk",
    "kyyyyyyzZyyyyyyk",
    "kyyyyyyZzyyyyyyk",
    "kyyyyyyzZyyyyyyk",
    "kyyyyyyZzyyyyyyk",
    "kyyyyykkkkyyyyyk",
    "kyyyyykzzkyyyyyk",
    "kyyyyykkkkyyyyyk",
    "kyyyyyyyyyyyyyyk",
    "kyyyyyyyyyyyyyyk",
    "kkkkkkkkkkkkkkkk",
    "................",
]

FOLDER = [
    "................",
    "................",
    ".kkkkk..........",
    "kYYYYYk.........",
    "kYYYYYYkkkkkkkkk",
    "kyyyyyyyyyyyyyyk",
    "kyyyyyyyyyyyyyyk",
    "kyyyyyyyyyyyyyyk",
    "kyyyyyyyyyyyyyyk",
    "kyyyyyyyyyyyyyyk",
    "kyyyyyyyyyyyyyyk",
    "kyyyyyyyyyyyyyyk",
    "kyyyyyyyyyyyyyyk",
    "kyyyyyyyyyyyyyyk",
    "kkkkkkkkkkkkkkkk",
    "................",
]

# Three bars: the button that opens the window's menu.
MENU_BARS = [
    "................",
    "................",
    "................",
    "..kkkkkkkkkkkk..",
    "..kkkkkkkkkkkk..",
    "................",
    "................",
    "..kkkkkkkkkkkk..",
    "..kkkkkkkkkkkk..",
    "................",
    "................",
    "..kkkkkkkkkkkk..",
    "..kkkkkkkkkkkk..",
    "................",
    "................",
    "................",
]

UP_ARROW = [
    "................",
    ".......kk.......",
    "......kGGk......",
    ".....kGGGGk.....",
    "....kGGGGGGk....",
    "...kGGGGGGGGk...",
    "..kkkkGGGGkkkk..",
    ".....kGGGGk.....",
    ".....kGGGGk.....",
    ".....kGGGGk.....",
    ".....kGGGGk.....",
    ".....kGGGGk.....",
    ".....kkkkkk.....",
    "................",
    "................",
    "................",
]

# Four lines of a list, each a mark and a text two pixels high.
FLAT_LIST = (["................"] * 1
             + (["................"] + ["..kk.kkkkkkkkk.."] * 2) * 4
             + ["................"] * 3)

PADLOCK = [
    "................",
    "................",
    ".....kkkkkk.....",
    "....kggggggk....",
    "....kgk..kgk....",
    "....kgk..kgk....",
    "....kgk..kgk....",
    "...kkkkkkkkkk...",
    "...kyyyyyyyyk...",
    "...kyyyYYyyyk...",
    "...kyyyYYyyyk...",
    "...kyyyyYyyyk...",
    "...kyyyyYyyyk...",
    "...kyyyyyyyyk...",
    "...kkkkkkkkkk...",
    "................",
]

# Overlays for the bottom right corner; "." keeps the pixel below.
GREEN_CHECK = [
    ".......dd",
    "......dGd",
    "d....dGd.",
    "dd..dGd..",
    "dGddGd...",
    ".dGGd....",
    "..dd.....",
]

SMALL_PLUS = [
    "..DDD..",
    "..DwD..",
    "DDDwDDD",
    "DwwwwwD",
    "DDDwDDD",
    "..DwD..",
    "..DDD..",
]

RED_ARROW = [
    "...D....",
    "...DD...",
    "DDDDrD..",
    "DrrrrrD.",
    "DrrrrrrD",
    "DrrrrrD.",
    "DDDDrD..",
    "...DD...",
    "...D....",
]


def overlay(base, layer, left, top):
    rows = [list(row) for row in base]
    for dy, line in enumerate(layer):
        for dx, pixel in enumerate(line):
            if pixel != ".":
                rows[top + dy][left + dx] = pixel
    return ["".join(row) for row in rows]


def png_bytes(pixel_map):
    assert len(pixel_map) == 16 and all(len(row) == 16 for row in pixel_map)
    raw = b"".join(
        b"\x00" + b"".join(struct.pack("4B", *PALETTE[pixel]) for pixel in row)
        for row in pixel_map)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data)))

    header = struct.pack(">IIBBBBB", 16, 16, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


ICONS = {
    "new.png": NEW_SHEET,
    "add.png": RED_PLUS,
    "zipped-folder.png": ZIPPED_FOLDER,
    "test.png": overlay(ZIPPED_FOLDER, GREEN_CHECK, 7, 9),
    "extract.png": overlay(ZIPPED_FOLDER, RED_ARROW, 8, 7),
    "extract-selected.png": overlay(NEW_SHEET, RED_ARROW, 8, 7),
    "add-folder.png": overlay(FOLDER, SMALL_PLUS, 9, 8),
    "menu.png": MENU_BARS,
    "up.png": UP_ARROW,
    "flat-list.png": FLAT_LIST,
    "locked.png": PADLOCK,
}

if __name__ == "__main__":
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")
    os.makedirs(folder, exist_ok=True)
    for name, pixel_map in ICONS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png_bytes(pixel_map))
