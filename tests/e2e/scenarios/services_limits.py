"""Hostile images and menus are refused with a reason, and the program answers the next call:
a PNG of 69 bytes whose header declares 50,000 x 50,000 (and a JPEG likewise), a FIFO and a path with a NUL byte
named as image files, and a menu one level deeper than allowed."""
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


def run(program, artifacts):
    bomb = png(50000, 50000, bytes(4))
    check_equal(len(bomb), 69, "size of the bomb")
    pixel = png(1, 1, b"\0\x20\x50\xa0\xff")
    with tempfile.TemporaryDirectory(prefix="veska-limits-") as folder:
        fifo = pathlib.Path(folder) / "pipe.png"
        os.mkfifo(fifo)
        pixel_path = pathlib.Path(folder) / "pixel.png"
        pixel_path.write_bytes(pixel)
        fixture = {"bomb": list(bomb), "jpegBomb": list(jpeg(60000, 60000)), "pixel": list(pixel),
                   "fifo": str(fifo), "pixelPath": str(pixel_path)}
        routes = {"/fixture.json": lambda: (json.dumps(fixture).encode(), "application/json")}
        with PageServer("services_limits", routes=routes) as page, Program(program, artifacts) as app:
            expected = {
                "bomb": {"err": "image too large: 50000x50000"},
                "jpegBomb": {"err": "image too large: 60000x60000"},
                "fifo": {"err": "not a regular file"},
                "nul": {"err": "invalid args `path` for command `from_path`: the path contains a NUL "
                               "byte, which no file name can hold"},
            }
            for step in ("bomb", "jpegBomb", "pixel", "fifo", "nul", "file"):
                answer = page.wait_step(step)
                if step in expected:
                    check_equal(answer["answer"], expected[step], step)
                else:
                    check(isinstance(answer["answer"].get("ok"), int), f"{step}: an image id, got {answer}")
                check_equal(answer["next"], NEXT, f"the call after {step}")

            menu = page.wait_step("menu")
            check_equal(menu["built"], 64, f"submenus nested 64 deep: {menu['deepest']}")
            check_equal(menu["tooDeep"], {"err": "menus cannot be nested deeper than 64 levels"},
                        "a Menu around 64 levels of submenus")
            check("ok" in menu["fits"], f"a Menu of 64 levels: {menu['fits']}")
            for name in ("shown", "found", "replaced"):
                check_equal(menu[name], {"ok": None}, name)
            check_equal(menu["next"], NEXT, "the call after the menus")
            check_equal(app.close(), 0, "exit code")
