#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes tests/data/camera_gps.jpg: a small camera-like photo whose EXIF holds what a saved
image must never carry on (a location, a body serial number, a maker note) beside what it
should (date taken, make, model), stored turned (orientation 6) like a phone held upright.

The EXIF block is written here byte by byte, not with libexif, so that the tests read a block
made by another writer than the app's own. The pixels come from ImageMagick's `convert`.
Run: python3 tools/gen_exif_fixture.py"""
import struct
import subprocess

from scene_kit import out, shown

FIXTURE = "tests/data/camera_gps.jpg"

BYTE, ASCII, SHORT, LONG, RATIONAL, UNDEFINED = 1, 2, 3, 4, 5, 7
SIZES = {BYTE: 1, ASCII: 1, SHORT: 2, LONG: 4, RATIONAL: 8, UNDEFINED: 1}

EXIF_POINTER, GPS_POINTER = 0x8769, 0x8825


def ascii_(s):
    return (ASCII, len(s) + 1, s.encode("ascii") + b"\0")


def short(v):
    return (SHORT, 1, struct.pack("<H", v))


def long_(v):
    return (LONG, 1, struct.pack("<I", v))


def rationals(*pairs):
    return (RATIONAL, len(pairs), b"".join(struct.pack("<II", a, b) for a, b in pairs))


def undefined(b):
    return (UNDEFINED, len(b), b)


IFD0 = {
    0x010F: ascii_("Fixture Optics"),         # Make
    0x0110: ascii_("FX-100 GPS"),             # Model
    0x0112: short(6),                         # Orientation: turn a quarter clockwise
    0x0131: ascii_("FixtureCam Firmware 1.0"),  # Software
    0x0132: ascii_("2021:07:05 09:00:00"),    # DateTime (last changed)
    0x013B: ascii_("Jane Fixture"),           # Artist
}
EXIF = {
    0x9003: ascii_("2021:07:04 18:30:05"),    # DateTimeOriginal
    0x9004: ascii_("2021:07:04 18:30:05"),    # DateTimeDigitized
    0x927C: undefined(b"FIXTUREMAKERNOTE-LEAK\0\x01\x02\x03"),  # MakerNote
    0xA420: ascii_("UNIQUE-ID-LEAK-0001"),     # ImageUniqueID
    0xA430: ascii_("Jane Fixture"),            # CameraOwnerName
    0xA431: ascii_("SERIAL-LEAK-0042"),        # BodySerialNumber
}
GPS = {
    0x0000: (BYTE, 4, bytes([2, 3, 0, 0])),    # GPSVersionID
    0x0001: ascii_("N"),                       # GPSLatitudeRef
    0x0002: rationals((48, 1), (51, 1), (2400, 100)),
    0x0003: ascii_("E"),                       # GPSLongitudeRef
    0x0004: rationals((2, 1), (21, 1), (300, 100)),
    0x0006: rationals((3500, 100)),            # GPSAltitude
}


def ifd_size(entries):
    data = sum((len(v[2]) + 1) & ~1 for v in entries.values() if len(v[2]) > 4)
    return 2 + 12 * len(entries) + 4, data


def write_ifd(entries, at):
    """The IFD at offset `at` followed by its values that do not fit an entry."""
    head, _ = ifd_size(entries)
    data_at = at + head
    out, data = bytearray(struct.pack("<H", len(entries))), bytearray()
    for tag in sorted(entries):
        kind, count, value = entries[tag]
        out += struct.pack("<HHI", tag, kind, count)
        if len(value) <= 4:
            out += value.ljust(4, b"\0")
        else:
            out += struct.pack("<I", data_at + len(data))
            data += value + (b"\0" if len(value) & 1 else b"")
    out += struct.pack("<I", 0)  # no next IFD (no thumbnail)
    return bytes(out + data)


def tiff():
    ifd0 = dict(IFD0)
    ifd0[EXIF_POINTER] = long_(0)
    ifd0[GPS_POINTER] = long_(0)
    at0 = 8
    exif_at = at0 + sum(ifd_size(ifd0))
    gps_at = exif_at + sum(ifd_size(EXIF))
    ifd0[EXIF_POINTER] = long_(exif_at)
    ifd0[GPS_POINTER] = long_(gps_at)
    return b"II*\0" + struct.pack("<I", at0) + write_ifd(ifd0, at0) + write_ifd(EXIF, exif_at) + write_ifd(GPS, gps_at)


def main():
    # 64 x 48 stored; upright it is 48 x 64. A gradient with a red corner shows the turn.
    pixels = subprocess.run(
        ["convert", "-size", "64x48", "gradient:#3a6ea5-#f2c14e", "-fill", "#d7263d", "-draw", "rectangle 0,0 15,11",
         "-strip", "-quality", "90", "jpg:-"], check=True, capture_output=True).stdout
    assert pixels[:2] == b"\xff\xd8"
    block = b"Exif\0\0" + tiff()
    app1 = b"\xff\xe1" + struct.pack(">H", len(block) + 2) + block
    path = out(FIXTURE)
    path.write_bytes(pixels[:2] + app1 + pixels[2:])
    print(f"{shown(path)}: {path.stat().st_size} bytes")


if __name__ == "__main__":
    main()
