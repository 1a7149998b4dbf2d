#!/usr/bin/env python3
"""Writes the screen-template item files used by the display tests.

Each line is the 19 "Key=Value<TAB>" pairs in the program's order, GBK, CR LF.
Run from this folder: python3 make_templates.py
"""

KEYS = ["ID", "Left", "Top", "Right", "Bottom", "Text", "FontName", "FontSize", "FontColor",
        "FontBold", "FontItalic", "FontUnderline", "UseShadow", "ShadowColor", "LabelType",
        "FieldName", "DataType", "HShowCenter", "HAlign"]


def item(text, font, **over):
    v = {"ID": 0, "Left": 60, "Top": 100, "Right": 233, "Bottom": 144, "Text": text,
         "FontName": font, "FontSize": 32, "FontColor": 255, "FontBold": 0, "FontItalic": 0,
         "FontUnderline": 0, "UseShadow": 0, "ShadowColor": 0, "LabelType": 0, "FieldName": "",
         "DataType": 0, "HShowCenter": 0, "HAlign": 0}
    v.update(over)
    return "".join(f"{k}={v[k]}\t" for k in KEYS)


def write(name, lines):
    with open(name, "wb") as f:
        for line in lines:
            f.write(line.encode("gbk") + b"\r\n")


write("keys_in_text.TXT", [
    item("Lot FontSize=big", "黑体", FontSize=40, UseShadow=1, ShadowColor=8421504),
    item("see FontName=Arial here", "宋体", Top=200, HAlign=1, Right=600),
    item("HAlign=1 FieldName=x ID=7 价格", "楷体_GB2312", ID=3, Top=300, FieldName="Price", DataType=2),
])
write("plain.TXT", [
    item("[<拍卖会名称>]", "黑体", Top=34, FontSize=30, HShowCenter=1),
    item("当前价：[<总价>]万元", "宋体", Top=462, FontSize=48, FontColor=65535, FontBold=1),
])
