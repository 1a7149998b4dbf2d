#!/usr/bin/python3
# Writes, record by record, the workbooks of biff/: files as other programs write them, with the
# quirks of their records and containers that Excel itself does not write but that the imports
# meet. The compound file around the records is written here as well, so nothing of the reader's
# own container library shapes them. Only the standard library is used; the output is committed,
# so the build and the tests never run this.
#
#   /usr/bin/python3 tests/data/imports/make_biff_workbooks.py
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "biff")

# ---- compound file --------------------------------------------------------------------------

SECTOR = 512
MINI_SECTOR = 64
MINI_CUTOFF = 4096
FREE, END_OF_CHAIN, FAT_SECTOR, NO_STREAM = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF


def dir_entry(name, kind, start=END_OF_CHAIN, size=0, left=NO_STREAM, right=NO_STREAM, child=NO_STREAM):
    encoded = name.encode("utf-16-le") + b"\0\0" if name else b""
    return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1)
            + struct.pack("<III", left, right, child) + bytes(16 + 4 + 8 + 8)
            + struct.pack("<IQ", start, size))


def sort_key(name):
    return (len(name), name.upper())


def compound_file(streams):
    """`streams` ([(name, bytes)]) at the root of a version-3 compound file, small ones in the
    mini stream as the format wants them."""
    sectors = []          # contents, one 512-byte sector each
    fat = []              # the chain entry of each sector

    def chain(data):
        if not data:
            return END_OF_CHAIN
        first = len(sectors)
        count = (len(data) + SECTOR - 1) // SECTOR
        for i in range(count):
            sectors.append(data[i * SECTOR:(i + 1) * SECTOR].ljust(SECTOR, b"\0"))
            fat.append(first + i + 1 if i + 1 < count else END_OF_CHAIN)
        return first

    mini_stream = b""
    mini_fat = []
    starts = {}
    for name, data in streams:
        if len(data) >= MINI_CUTOFF:
            continue
        first = len(mini_stream) // MINI_SECTOR
        count = (len(data) + MINI_SECTOR - 1) // MINI_SECTOR
        mini_fat += [first + i + 1 if i + 1 < count else END_OF_CHAIN for i in range(count)]
        mini_stream += data.ljust(count * MINI_SECTOR, b"\0")
        starts[name] = first if data else END_OF_CHAIN

    # Siblings form a binary tree ordered by name length, then by the names in capitals.
    order = sorted(range(len(streams)), key=lambda i: sort_key(streams[i][0]))
    links = {}

    def tree(ids):
        if not ids:
            return NO_STREAM
        mid = len(ids) // 2
        links[ids[mid]] = (tree(ids[:mid]), tree(ids[mid + 1:]))
        return ids[mid] + 1

    root_child = tree(order)
    entry_count = len(streams) + 1
    directory_size = ((entry_count * 128 + SECTOR - 1) // SECTOR) * SECTOR
    directory_start = len(sectors)
    sectors_before = directory_size // SECTOR
    chain(bytes(directory_size))   # filled in below, once the streams have their sectors
    mini_fat_bytes = b"".join(struct.pack("<I", e) for e in mini_fat)
    mini_fat_start = chain(mini_fat_bytes)
    mini_stream_start = chain(mini_stream)
    for name, data in streams:
        if len(data) >= MINI_CUTOFF:
            starts[name] = chain(data)

    entries = [dir_entry("Root Entry", 5, mini_stream_start, len(mini_stream), child=root_child)]
    for i, (name, data) in enumerate(streams):
        left, right = links[i]
        entries.append(dir_entry(name, 2, starts[name], len(data), left, right))
    directory = b"".join(entries)
    while len(directory) < directory_size:
        directory += dir_entry("", 0)
    for i in range(sectors_before):
        sectors[directory_start + i] = directory[i * SECTOR:(i + 1) * SECTOR]

    # The allocation table itself takes sectors at the end, which it must count too.
    fat_sectors = 1
    while (len(sectors) + fat_sectors) > fat_sectors * (SECTOR // 4):
        fat_sectors += 1
    assert fat_sectors <= 109
    fat_start = len(sectors)
    fat += [FAT_SECTOR] * fat_sectors
    fat += [FREE] * (fat_sectors * (SECTOR // 4) - len(fat))
    table = b"".join(struct.pack("<I", e) for e in fat)
    for i in range(fat_sectors):
        sectors.append(table[i * SECTOR:(i + 1) * SECTOR])

    difat = [fat_start + i for i in range(fat_sectors)] + [FREE] * (109 - fat_sectors)
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + bytes(16)
              + struct.pack("<HHHHH", 0x003E, 0x0003, 0xFFFE, 9, 6) + bytes(6)
              + struct.pack("<IIIIIIIII", 0, fat_sectors, directory_start, 0, MINI_CUTOFF,
                            mini_fat_start if mini_fat else END_OF_CHAIN,
                            (len(mini_fat_bytes) + SECTOR - 1) // SECTOR, END_OF_CHAIN, 0)
              + b"".join(struct.pack("<I", e) for e in difat))
    assert len(header) == SECTOR
    return header + b"".join(sectors)


# ---- records --------------------------------------------------------------------------------

def rec(rtype, data=b""):
    return struct.pack("<HH", rtype, len(data)) + data


def unicode_chars(text):
    """Flags byte and characters: one byte each when they all fit, otherwise two."""
    if all(ord(c) < 256 for c in text):
        return b"\0" + text.encode("latin-1")
    return b"\1" + text.encode("utf-16-le")


def label(row, col, text, xf=15):
    return rec(0x0204, struct.pack("<HHHH", row, col, xf, len(text)) + unicode_chars(text))


def number(row, col, value, xf=15):
    return rec(0x0203, struct.pack("<HHHd", row, col, xf, value))


def label_sst(row, col, index, xf=15):
    return rec(0x00FD, struct.pack("<HHHI", row, col, xf, index))


BOF8_GLOBALS = rec(0x0809, struct.pack("<HHHHII", 0x0600, 0x0005, 0x0DBB, 0x07CC, 0x41, 0x06))
BOF8_SHEET = rec(0x0809, struct.pack("<HHHHII", 0x0600, 0x0010, 0x0DBB, 0x07CC, 0x41, 0x06))
EOF = rec(0x000A)
# The sheets' declared extent: rows 0-63, columns 0-15, more than any of them uses.
DIMENSIONS = rec(0x0200, struct.pack("<IIHHH", 0, 64, 0, 16, 0))


def font():
    return rec(0x0031, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0x86, 0)
               + struct.pack("<B", 5) + unicode_chars("Arial"))


def xf(fmt, style):
    # Font 0, the number format, locked; style formats have the style bit and no parent.
    kind = 0xFFF5 if style else 0x0001
    return rec(0x00E0, struct.pack("<HHHBBBBIIH", 0, fmt, kind, 0x20, 0, 0, 0, 0, 0, 0x20C0))


def biff8_stream(sheets, globals_records=b""):
    """A BIFF8 workbook stream: the workbook's records (a font, the sixteen style formats and one
    cell format 15, then `globals_records`), a sheet list and the sheets, [(name, cell records)]."""
    head = (BOF8_GLOBALS + rec(0x0042, struct.pack("<H", 1200)) + font()
            + b"".join(xf(0, True) for _ in range(15)) + xf(0, False) + globals_records)

    def boundsheet(offset, name):
        return rec(0x0085, struct.pack("<IBB", offset, 0, 0) + struct.pack("<B", len(name)) + unicode_chars(name))

    offset = len(head) + sum(len(boundsheet(0, n)) for n, _ in sheets) + len(EOF)
    entries = b""
    bodies = b""
    for name, cells in sheets:
        entries += boundsheet(offset + len(bodies), name)
        bodies += BOF8_SHEET + DIMENSIONS + cells + EOF
    return head + entries + EOF + bodies


def save(name, streams):
    os.makedirs(HERE, exist_ok=True)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(compound_file(streams))


# ---- the workbooks --------------------------------------------------------------------------

def formula4(row, col, result, tokens, xf=15):
    """A formula cell under the record number of the older formats (0x0406), laid out as those
    formats lay it out: the result, option flags, the length of the parsed formula and the
    formula, without the field that later formats put before the length."""
    return rec(0x0406, struct.pack("<HHH", row, col, xf) + result + struct.pack("<HH", 0, len(tokens)) + tokens)


def number_result(value):
    return struct.pack("<d", value)


TEXT_RESULT = b"\0" + bytes(5) + b"\xFF\xFF"   # the text follows in a STRING record


def string_record(text):
    return rec(0x0207, struct.pack("<H", len(text)) + unicode_chars(text))


def old_formula_numbers():
    # Row 2 holds only formula cells under the older record number; row 3 is written as usual.
    ptg_int = lambda n: b"\x1E" + struct.pack("<H", n)
    ptg_str = lambda s: b"\x17" + struct.pack("<B", len(s)) + unicode_chars(s)
    cells = (label(0, 0, "拍品编号") + label(0, 1, "数量") + label(0, 2, "起拍价")
             + formula4(1, 0, TEXT_RESULT, ptg_str("A1")) + string_record("A1")
             + formula4(1, 1, number_result(3), ptg_int(1) + ptg_int(2) + b"\x03")
             + formula4(1, 2, number_result(2.5), ptg_int(5) + ptg_int(2) + b"\x06")
             + label(2, 0, "A2") + number(2, 1, 1) + number(2, 2, 8))
    save("formula-0406.xls", [("Workbook", biff8_stream([("拍品", cells)]))])


def one_table_book():
    return biff8_stream([("竞买人", label(0, 0, "竞买人名称") + label(0, 1, "竞价号牌")
                                      + label(1, 0, "李四") + number(1, 1, 101))])


# Excel 95 (BIFF5/7): records of the same frame, strings of one byte per character in the
# workbook's code page (GBK here), a sheet list without width flags.
BOF5_GLOBALS = rec(0x0809, struct.pack("<HHHH", 0x0500, 0x0005, 0x0DBB, 0x07CC))
BOF5_SHEET = rec(0x0809, struct.pack("<HHHH", 0x0500, 0x0010, 0x0DBB, 0x07CC))


def biff5_stream(encrypted):
    gbk = lambda s: s.encode("gbk")
    sheet_name = gbk("竞买人")
    label5 = lambda r, c, s: rec(0x0204, struct.pack("<HHHH", r, c, 15, len(gbk(s))) + gbk(s))
    body = rec(0x0042, struct.pack("<H", 936)) + rec(0x0022, struct.pack("<H", 0))
    if encrypted:
        # XOR obfuscation: the record headers stay readable, the record data do not.
        key = b"\x5A\xC3\x11\x8E\x27\xF0\x3B\x96\x4D\xE2\x08\x71\xB5\x6C\x9F\x24"
        obscured = b""
        pos = 0
        while pos < len(body):
            rtype, size = struct.unpack_from("<HH", body, pos)
            data = bytes(b ^ key[(pos + 4 + i) % 16] for i, b in enumerate(body[pos + 4:pos + 4 + size]))
            obscured += rec(rtype, data)
            pos += 4 + size
        body = rec(0x002F, struct.pack("<HH", 0x8D3A, 0xCC7B)) + obscured

    def boundsheet(offset):
        return rec(0x0085, struct.pack("<IBBB", offset, 0, 0, len(sheet_name)) + sheet_name)

    head = BOF5_GLOBALS + body
    offset = len(head) + len(boundsheet(0)) + len(EOF)
    cells = label5(0, 0, "竞买人名称") + label5(1, 0, "李四")
    return head + boundsheet(offset) + EOF + BOF5_SHEET + cells + EOF


def stream_names():
    book = one_table_book()
    for name in ("WORKBOOK", "WorkBook", "BOOK", "Book"):
        save("stream-%s.xls" % name, [(name, book)])
    # Excel 97's "97 & 5.0/95" files hold both; the Excel 95 copy is for older programs.
    save("stream-both.xls", [("Book", biff5_stream(False)), ("WORKBOOK", book)])
    save("excel95.xls", [("Book", biff5_stream(False))])
    save("excel95-encrypted.xls", [("Book", biff5_stream(True))])


def sst_flags_only_continue():
    # The strings' characters run over the end of the SST record; the first CONTINUE carries only
    # the options byte of the string it goes on with, the next one starts with its own.
    strings = ["竞买人名称", "青花瓷瓶", "lot seven", "天津文物公司"]
    head = struct.pack("<II", len(strings), len(strings))
    sst = head + struct.pack("<H", len(strings[0])) + unicode_chars(strings[0])
    sst += struct.pack("<H", len(strings[1])) + b"\1" + strings[1][0].encode("utf-16-le")
    continues = [b"\1", b"\1" + strings[1][1:].encode("utf-16-le")
                 + struct.pack("<H", len(strings[2])) + b"\0" + b"lot"]
    continues += [b"\0", b"\0" + b" seven" + struct.pack("<H", len(strings[3])) + unicode_chars(strings[3])]
    records = rec(0x00FC, sst) + b"".join(rec(0x003C, c) for c in continues)
    cells = (label_sst(0, 0, 0) + label(0, 1, "竞价号牌")
             + label_sst(1, 0, 1) + number(1, 1, 101)
             + label_sst(2, 0, 2) + number(2, 1, 102)
             + label_sst(3, 0, 3) + number(3, 1, 103))
    save("sst-flags-only-continue.xls", [("Workbook", biff8_stream([("竞买人", cells)], records))])


def empty_labels():
    # Empty texts written as a LABEL of no characters and no options byte.
    empty = lambda r, c: rec(0x0204, struct.pack("<HHHH", r, c, 15, 0))
    cells = (label(0, 0, "广告牌编码") + label(0, 1, "备注") + label(0, 2, "竞买人名称")
             + number(1, 0, 101) + empty(1, 1) + label(1, 2, "李四")
             + number(2, 0, 102) + label(2, 1, "预留") + empty(2, 2)
             + empty(3, 0) + empty(3, 1) + empty(3, 2)
             + number(4, 0, 103) + empty(4, 1) + empty(4, 2))
    save("empty-labels.xls", [("Workbook", biff8_stream([("号牌", cells)]))])


def main():
    old_formula_numbers()
    stream_names()
    sst_flags_only_continue()
    empty_labels()


if __name__ == "__main__":
    main()
