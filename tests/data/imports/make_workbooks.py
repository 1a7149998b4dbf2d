#!/usr/bin/python3
# Writes the import test workbooks (this folder) and the empty import templates that the program
# folder delivers (src/imports/templates). Needs Debian's python3-xlwt; the output is committed,
# so the build and the tests never run this.
#
#   /usr/bin/python3 tests/data/imports/make_workbooks.py
import base64
import datetime
import os

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
TEMPLATES = os.path.join(HERE, "..", "..", "..", "src", "imports", "templates")

PARTY_COLUMNS = ["{}编码", "{}名称", "所在地区", "联系地址", "邮政编码", "开户银行", "帐号", "网站",
                 "联系人姓名", "身份证号", "联系电话", "手机号码", "电子邮件"]
REG_COLUMNS = ["报名编号", "竞买人名称", "公告号", "缴纳保证金_万", "竞价号牌"]
LOT_COLUMNS = ["拍品编号", "拍品名称", "委托人", "竞价方式", "竞价单位", "拍品数量", "拍品单位",
               "起拍价", "增价幅度", "保证金", "保留价"]

DATE = xlwt.easyxf(num_format_str="yyyy-mm-dd")
BORDERED = xlwt.easyxf("borders: left thin, right thin, top thin, bottom thin")

# An 8x8 grey JPEG: the pictures only have to be files a display can load.
JPEG = base64.b64decode(
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAYEBQYFBAYGBQYHBwYIChAKCgkJChQODwwQFxQYGBcUFhYaHSUfGhsjHBYWICwgIyYnKSopGR8tMC0oMCUoKSj/"
    "wAALCAAIAAgBAREA/8QAFAABAAAAAAAAAAAAAAAAAAAAB//EABQQAQAAAAAAAAAAAAAAAAAAAAD/2gAIAQEAAD8AZX//2Q==")


def party_columns(prefix):
    return [c.format(prefix) for c in PARTY_COLUMNS]


def save(name, sheets, folder=HERE):
    book = xlwt.Workbook(encoding="utf-8")
    for sheet_name, header, rows in sheets:
        ws = book.add_sheet(sheet_name)
        for c, caption in enumerate(header):
            ws.write(0, c, caption)
        for r, row in enumerate(rows, start=1):
            for c, value in enumerate(row):
                if value is None:
                    continue
                if isinstance(value, datetime.date):
                    ws.write(r, c, value, DATE)
                else:
                    ws.write(r, c, value)
    book.save(os.path.join(folder, name))
    return book


def add_formatted_empty_rows(path, sheet_name, header, rows, first, count):
    """The sheet again, with `count` rows of bordered blank cells from row `first` (as a sheet
    that was formatted further down than it was filled)."""
    book = xlwt.Workbook(encoding="utf-8")
    ws = book.add_sheet(sheet_name)
    for c, caption in enumerate(header):
        ws.write(0, c, caption)
    for r, row in enumerate(rows, start=1):
        for c, value in enumerate(row):
            if value is not None:
                ws.write(r, c, value)
    for r in range(first, first + count):
        for c in range(len(header)):
            ws.write(r, c, "", BORDERED)
    book.save(path)


def main():
    os.makedirs(TEMPLATES, exist_ok=True)
    # Empty templates of the fixed-sheet imports.
    save("委托人信息.xls", [("委托人", party_columns("委托人"), [])], TEMPLATES)
    save("竞买人信息.xls", [("竞买人", party_columns("竞买人"), [])], TEMPLATES)
    save("报名信息.xls", [("报名表", REG_COLUMNS, [])], TEMPLATES)

    consignors = [
        ["WT01", "北京古玩城", "北京", "朝阳区1号", 100080, "工商银行", "6222000011112222", "www.gwc.cn",
         "王五", "110101199001011234", "010-88886666", 13800001111, "gwc@example.cn"],
        ["WT02", "O'Brien", "上海", "外滩2号", "200000", "", "", "", "O'Brien", "", "", "", ""],
        ["WT03", "北京古玩城", "北京", "", "", "", "", "", "", "", "", "", ""],
        ["WT04", "天津文物公司", "天津", "和平路3号", 300000, "", "", "", "赵六", "", "022-1234", "", ""],
    ]
    # The table rows are followed by formatted empty rows, as sheets often are.
    add_formatted_empty_rows(os.path.join(HERE, "consignors.xls"), "委托人", party_columns("委托人"),
                             consignors, len(consignors) + 1, 5)
    no_site = [c for c in party_columns("委托人") if c != "网站"]
    save("consignors-no-site.xls", [("委托人", no_site, [[r[i] for i in range(13) if i != 7] for r in consignors])])

    bidders = [
        ["JM01", "天津文物公司", "天津", "", "", "", "", "", "", "", "", "", ""],
        ["JM02", "李四", "广州", "天河路8号", 510000, "建设银行", "4367000099998888", "",
         "李四", "440101198502023456", "020-5555", 13900002222, "ls@example.cn"],
        ["JM03", "", "", "", "", "", "", "", "", "", "", "", ""],
        ["JM04", "陈七", "深圳", "", "", "", "", "", "陈七", "", "", "", ""],
    ]
    save("bidders.xls", [("竞买人", party_columns("竞买人"), bidders)])

    registrations = [
        ["BM202612-0100", "李四", "GG2026-01", 2, 101],
        ["", "新客户", "GG2026-01", 1.5, 9001],
        ["", "李四", "GG2026-01", 2, 102],
        ["", "陈七", "GG2026-01", 0.5, "12a"],
    ]
    save("registrations.xls", [("报名表", REG_COLUMNS, registrations)])
    bad_pub = [
        ["", "李四", "GG2026-01", 2, 101],
        ["", "新客户", "GG2026-01", 1, 9001],
        ["", "陈七", "NOPE-99", 1, 103],
    ]
    save("registrations-unknown-pub.xls", [("报名表", REG_COLUMNS, bad_pub)])

    # The third column has no caption.
    paddles = [[101, "甲", 1], [205, "乙", 2], ["abc", "丙"], [None, "丁"], [12.5, "戊"], [206, "己"]]
    save("paddles.xls", [("号牌", ["广告牌编码", "备注", ""], paddles)])

    attribute_columns = ["作者", "重量", "入库日期", "尺寸"]
    lots = [
        ["A1", "青花瓷瓶", "张三", "总价", "元", 1, "件", 50000, 5000, 10000, 80000,
         "佚名", 1.25, datetime.date(2026, 3, 5), "30x20"],
        ["A2", "山水画", "李五", "单价", "万元", 2, "幅", 3, 0.5, 1, 4,
         "王某", 2, datetime.date(2025, 12, 31), 45],
        ["A10", "玉璧", "张三", "总价", "万元", 1, "件", 10, 1, 2, 12,
         "", 0.5, datetime.date(2024, 1, 2), "直径8"],
        ["A11", "铜镜", "", "总价", "万元", 1, "面", 1, 0.1, 0.2, 1.5,
         "", 3, datetime.date(2024, 5, 6), "直径12"],
    ]
    save("lots.xls", [("拍品", LOT_COLUMNS + attribute_columns, lots), ("说明", ["文字"], [["填写说明"]])])
    for name in ("A1.JPG", "a1-2.jpg", "A10.JPG"):
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(JPEG)
    with open(os.path.join(HERE, "notes.xlsx"), "wb") as f:
        f.write(b"PK\x03\x04 not a workbook this program reads")


if __name__ == "__main__":
    main()
