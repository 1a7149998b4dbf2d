#!/usr/bin/env python3
"""Writes the hostile lot documents the reader must turn away, next to this script.

Each is a well-formed document archive whose content.html would crash or freeze the text layout,
or show a picture from outside the archive. Run it again after changing it. The archive bombs are
not kept here: the tests build them. Nor is written-before-libzip.RVF: it was saved by the
program's writer of the time and is kept as it was, to prove old documents still open.
"""
import os
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MANIFEST = b'{"format":"pm-richdoc","version":1,"background":""}'
PAGE = b'{"widthMm":210,"heightMm":297,"landscape":false,"marginsMm":[20,20,20,20]}'


def png(width, height, rgb):
    """A plain one-colour PNG, for the one picture that is in the archive."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def document(name, html, images=()):
    with zipfile.ZipFile(os.path.join(HERE, name), "w", zipfile.ZIP_DEFLATED) as z:
        for entry, data in [("manifest.json", MANIFEST), ("content.html", html), ("page.json", PAGE),
                            *images]:
            info = zipfile.ZipInfo(entry, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o100600 << 16
            z.writestr(info, data)


document("deep-tables.RVF", b"<table><tr><td>" * 5000 + b"x")
document("deep-tables-20.RVF", b"<table border=1><tr><td>" * 20 + b"x" + b"</td></tr></table>" * 20)
document("deep-divs.RVF", b"<div>" * 20000 + b"x" + b"</div>" * 20000)
document("long-word.RVF", b"<p>" + b"a" * (1024 * 1024) + b"</p>")
document("outside-picture.RVF",
         b'<p>seal <img src="images/seal.png"> and <img src="/usr/share/pixmaps/debian-logo.png"></p>',
         [("images/seal.png", png(8, 6, (255, 0, 0)))])
document("outside-picture-url.RVF", b'<p><img src="file:///etc/passwd"></p>')
