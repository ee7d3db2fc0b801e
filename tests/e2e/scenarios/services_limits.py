"""Hostile images and menus are refused with a reason, and the program answers the next call:
a PNG of 69 bytes whose header declares 50,000 x 50,000 (and a JPEG likewise), a progressive
JPEG of a thousand scans, a FIFO and a path with a NUL byte named as image files, more large
images than the memory budget holds, and a menu one level deeper than allowed. A long decode
runs off the UI thread: a call made after it starts answers first."""
import json
import os
import pathlib
import struct
import tempfile
import zlib

from harness import PageServer, Program, check, check_equal

NEXT = {"ok": "a/b"}


def png(width, height, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels))
            + chunk(b"IEND", b""))


def jpeg(width, height):
    """A baseline JPEG's headers and a few bytes of scan: enough to size and start decoding."""
    frame = struct.pack(">BHHB", 8, height, width, 3) + bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1])
    scan = bytes([3, 1, 0, 2, 0x11, 3, 0x11, 0, 0x3f, 0])
    segment = lambda marker, data: bytes([0xff, marker]) + struct.pack(">H", len(data) + 2) + data
    tables = bytes([0]) + bytes([1] * 64) + bytes([1]) + bytes([1] * 64)  # two of all ones
    return (b"\xff\xd8" + segment(0xdb, tables) + segment(0xc0, frame) + segment(0xda, scan) + bytes(16)
            + b"\xff\xd9")


def progressive_jpeg(side, scans):
    """A grey progressive JPEG whose scans carry no data: each still costs a pass over the
    whole frame."""
    segment = lambda marker, data: bytes([0xff, marker]) + struct.pack(">H", len(data) + 2) + data
    frame = struct.pack(">BHHB", 8, side, side, 1) + bytes([1, 0x11, 0])
    table = bytes([0, 1] + [0] * 15 + [0])  # one code: category 0
    scan = bytes([1, 1, 0, 0, 0, 0])
    return (b"\xff\xd8" + segment(0xdb, bytes([0] + [1] * 64)) + segment(0xc2, frame)
            + segment(0xc4, table) + segment(0xda, scan) * scans + b"\xff\xd9")


def run(program, artifacts):
    bomb = png(50000, 50000, bytes(4))
    check_equal(len(bomb), 69, "size of the bomb")
    pixel = png(1, 1, b"\0\x20\x50\xa0\xff")
    with tempfile.TemporaryDirectory(prefix="veska-limits-") as folder:
        fifo = pathlib.Path(folder) / "pipe.png"
        os.mkfifo(fifo)
        pixel_path = pathlib.Path(folder) / "pixel.png"
        pixel_path.write_bytes(pixel)
        # The largest image there is, all zero: a quarter of the memory budget once decoded.
        largest_path = pathlib.Path(folder) / "largest.png"
        largest_path.write_bytes(png(8192, 8192, bytes(8192 * (8192 * 4 + 1))))
        fixture = {"bomb": list(bomb), "jpegBomb": list(jpeg(60000, 60000)), "pixel": list(pixel),
                   "fifo": str(fifo), "pixelPath": str(pixel_path),
                   "thousandScans": list(progressive_jpeg(8192, 1000)),
                   "slowJpeg": list(progressive_jpeg(4096, 40)), "largestPath": str(largest_path)}
        routes = {"/fixture.json": lambda: (json.dumps(fixture).encode(), "application/json")}
        with PageServer("services_limits", routes=routes) as page, Program(program, artifacts) as app:
            expected = {
                "bomb": {"err": "image too large: 50000x50000"},
                "jpegBomb": {"err": "image too large: 60000x60000"},
                "fifo": {"err": "not a regular file"},
                "thousandScans": {"err": "the JPEG data holds more than 64 scans"},
                "nul": {"err": "invalid args `path` for command `from_path`: the path contains a NUL "
                               "byte, which no file name can hold"},
            }
            for step in ("bomb", "jpegBomb", "thousandScans", "pixel", "fifo", "nul", "file"):
                answer = page.wait_step(step)
                if step in expected:
                    check_equal(answer["answer"], expected[step], step)
                else:
                    check(isinstance(answer["answer"].get("ok"), int), f"{step}: an image id, got {answer}")
                check_equal(answer["next"], NEXT, f"the call after {step}")

            decoding = page.wait_step("decoding")
            check_equal(decoding["order"], ["next", "decoded"], "a call made while an image decodes")
            check(isinstance(decoding["decoded"].get("ok"), int), f"the slow JPEG: {decoding}")

            budget = page.wait_step("budget")
            for index, answer in enumerate(budget["four"]):
                check(isinstance(answer.get("ok"), int), f"largest image {index + 1} of 4: {answer}")
            check_equal(budget["fifth"], {"err": "out of room for images: the open ones hold 1073741824 "
                                                 "bytes of the 1073741824 allowed, and this one needs "
                                                 "268435456; close some with plugin:resources|close first"},
                        "a fifth image of the largest size")
            check_equal(budget["closed"], {"ok": None}, "closing one")
            check(isinstance(budget["again"].get("ok"), int), f"a fifth once one is closed: {budget}")
            check_equal(budget["next"], NEXT, "the call after the budget")

            menu = page.wait_step("menu")
            check_equal(menu["built"], 64, f"submenus nested 64 deep: {menu['deepest']}")
            check_equal(menu["tooDeep"], {"err": "menus cannot be nested deeper than 64 levels"},
                        "a Menu around 64 levels of submenus")
            check("ok" in menu["fits"], f"a Menu of 64 levels: {menu['fits']}")
            for name in ("shown", "found", "replaced"):
                check_equal(menu[name], {"ok": None}, name)
            check_equal(menu["next"], NEXT, "the call after the menus")
            check_equal(app.close(), 0, "exit code")
