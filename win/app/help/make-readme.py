#!/usr/bin/env python3
"""Writes the help document readme.rtf beside this script.

    win/app/help/make-readme.py

The program opens "readme.rtf" from its folder with the shell (F1, the Help menu, the
About box). The text below is the document; the RTF it becomes names its Chinese font in
code page 936 and spells every Chinese character twice, as a Unicode escape for readers that
know them and as its GBK bytes for the old ones. readme.rtf is committed; run this script
again after changing the text.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

# (kind, text): "title", "heading", "para", "item" (a bulleted line), "key" (two columns).
DOCUMENT = [
    ("title", "Orvalen 3.0 使用说明"),
    ("para", "Orvalen 把图片转换为 Windows 图标文件（.ico）：位图（.bmp）、PNG、JPEG、GIF 图片，"
             "以及图标（.ico）和光标（.cur）中的图像。JPEG 按其 Exif 方向转正，GIF 取第一帧及其透明色，"
             "图标的每个尺寸取自其中最合适的图像。它还能把图标拆成 PNG 文件。"
             "您先把位图收集到列表中，再选择其中的一些，逐个设定图标的大小、颜色深度和透明颜色，"
             "然后转换。每个位图可以生成一个单独的图标，也可以把一批位图合成一个多图像图标。"),

    ("heading", "一、添加图片"),
    ("item", "菜单“文件 → 添加图像”（或按 Insert 键，或在列表中单击右键选择“添加位图”）"
             "打开文件对话框。按住 Ctrl 或 Shift 可以一次选择多个文件；"
             "文件类型选“所有文件 (*.*)”时，任何文件都会加入列表。"),
    ("item", "文件类型还可以选“PNG 图像 (*.png)”、“图标 (*.ico)”、“JPEG 图像 (*.jpg;*.jpeg)”、"
             "“GIF 图像 (*.gif)”或“所有图像”（以上各种图片）；第一次使用时文件对话框显示“所有图像”，"
             "以后会记住上次使用的文件类型和文件夹。"),
    ("item", "也可以从资源管理器把图片拖到主窗口上。拖入时只接受名字以 bmp、png、ico、jpg、jpeg "
             "或 gif 结尾的文件（不分大小写），其他文件会被忽略。"),
    ("item", "已经在列表中的文件不会重复加入。列表第一列是文件名，第二列是所在的文件夹。"),

    ("heading", "二、选择和整理列表"),
    ("item", "全选：Ctrl+A；反向选择：Ctrl+I；移除选中的行：Delete。"),
    ("item", "图像属性（F4）：显示第一个选中文件的属性窗口。"),
    ("item", "在列表的任何地方单击右键，都会弹出包含这些命令的快捷菜单。"),
    ("item", "提取图像：选中的文件中有图标（.ico）或光标（.cur）时，右键菜单“提取图像...”可用。"
             "在随后的文件夹对话框中选择一个文件夹，每个选中图标的每个图像都写成带 Alpha 通道的 PNG 文件，"
             "文件名为“名称-48x48-32.png”（尺寸和每像素位数）。文件已存在时会先询问是否替换；"
             "无法读取的图标会显示原因，其余图标照常提取。列表中的行保持不变。"),

    ("heading", "三、转换和选项"),
    ("para", "选中要转换的位图，按 Enter（或菜单“位图 → 转换为图标”）。"
             "每个选中的位图依次打开“图标转换”对话框，显示位图的预览、宽度、高度和每像素位数，"
             "并提供以下选项："),
    ("item", "图标大小：16x16、32x32 或 48x48。程序根据位图的大小自动建议一个尺寸。"),
    ("item", "拉伸位图：把位图缩放到图标的大小；不选时只取位图左上角与图标同样大小的部分。"),
    ("item", "透明图标：让一种颜色在图标中变为透明。"),
    ("item", "自动遮罩：透明颜色取位图左上角像素的颜色。不选时使用下面的“透明颜色”。"),
    ("item", "透明颜色：红、绿、蓝三个数值（0 到 255），可以直接输入，也可以按“选择颜色...”挑选。"),
    ("item", "颜色范围：16 色（4 位）、256 色（8 位）、更多颜色（16 位或 24 位）。"),
    ("para", "按“转换”生成图标，按“跳过(S)”跳过这个位图并继续下一个，按“取消”结束整批转换。"
             "同一批中，上一个位图用过的透明颜色和颜色范围会自动带到下一个位图。"
             "转换成功的位图会从列表中移除，状态栏显示保存的结果。"),
    ("para", "可以转换的位图：各种版本的位图文件头（OS/2 1.x 和 2.x、40 字节的 BITMAPINFOHEADER、"
             "V2、V3、V4 和 V5），1、2、4、8、16、24、32 和 64 位像素，RLE8、RLE4 和 OS/2 RLE24 压缩，"
             "以及颜色掩码（BI_BITFIELDS、BI_ALPHABITFIELDS）。对话框显示的每像素位数是位图文件自己的位数，"
             "例如带 Alpha 通道的 V5 位图为 32，RLE8 位图为 8。这些图标深度不使用位图的 Alpha 通道。"
             "含有 JPEG、PNG 或 OS/2 Huffman 数据的位图不能转换，显示“不是认可的位图格式文件”；"
             "文件不完整或压缩数据损坏时显示“读取文件错误”。"),

    ("para", "PNG 图片也可以用这个对话框转换：对话框显示它的宽度、高度和每像素位数"
             "（有 Alpha 通道为 32，否则为 24），按 32 位图片转换。"
             "图标、JPEG 和 GIF 图片不能用这个对话框转换：每个这样的图片显示一次“不是认可的位图格式文件”，"
             "然后继续下一个位图。请用“转换为现代图标”转换它们。"),

    ("heading", "四、现代图标"),
    ("para", "选中图片，按 Ctrl+W（或菜单“位图 → 转换为现代图标”，或右键菜单“转换为现代图标”），"
             "打开“转换为现代图标”对话框。它生成 Windows 10 和 11 使用的图标：多个尺寸、"
             "32 位 Alpha 通道、256 像素图像存为 PNG。它可以转换位图、PNG、JPEG、GIF 和图标："
             "旧图标的每个尺寸取自其中最合适的图像。"),
    ("item", "预设：“Windows 应用图标”（256、64、48、40、32、24、20、16）、“网站图标”（48、32、16）"
             "或“自定义”。手动改变尺寸或颜色深度时，预设变为“自定义”。"),
    ("item", "颜色深度：32 位（Alpha）、24 位、8 位、4 位。8 位和 4 位按每个图像自己的颜色选择调色板。"),
    ("item", "适应方式：留边（保持比例，边缘透明）、拉伸、裁剪（缩放到较短边填满正方形，保留图片的中间部分，"
             "如 400x200 的图片取中间 200x200 的部分）。重采样：自动、Lanczos、盒式、最近邻。"
             "每个尺寸都只由图片生成，与同时选了哪些其他尺寸无关。"),
    ("item", "边距：0% 到 25%，图片放入每边留出边长此比例的正方形内，留出的部分透明，应用图标常需要这样。"),
    ("item", "透明：“自动”保留图片自己的 Alpha 通道。没有 Alpha 时去掉背景：背景色取自上边框，"
             "四个角都在容差以内时，与边缘相连、在容差以内的背景变为透明；被图案围住的同色部分（如眼白）保留；"
             "背景边上混有背景色的像素（平滑的边缘、柔和的阴影）保留图案的颜色并部分透明，深色桌面上不留背景色的边；"
             "沿着背景的柔和阴影（黑色背景除外）不论多宽都变为黑色并部分透明，"
             "只在边缘与背景相接的图案自身的浅灰渐变保留。"
             "看不出背景的图片（四角不同、背景不到边框的 15%、与其余部分大多柔和相接，如照片的天空；"
             "或散布于满幅的花纹之间，如花纹壁纸）"
             "保持不透明；屏幕大小和形状的图片（较长边 1024 像素以上，从 5:4 到 21:9），如壁纸或截图，保留每个像素。容差（0 到 255，默认 8，可容下 JPEG 的噪点；0 即完全相同的颜色）"
             "是像素与背景色在红、绿、蓝中最大的差。"
             "也可以选“无”或指定一种颜色（0,0,0 就是黑色）。"),
    ("item", "预览：每个选中的尺寸都按实际像素大小显示，可以在浅色、深色和棋盘格背景之间切换。"
             "预览就是将要写入图标文件的图像：设置不变时，“转换”直接写入预览的图像，不再重新生成。"
             "多图像图标模式下，预览显示已选图片和当前图片合成的整个图标，"
             "每个图像下写出它的尺寸和它来自的图片。"),
    ("item", "按“转换”转换这个图片并继续下一个，按“全部转换”用同样的设置转换其余所有选中的图片，"
             "按“跳过(S)”跳过，按“取消”结束。图标已存在时会先询问是否替换。"
             "多图像图标模式（Ctrl+M）下，所有图片合成一个图标，每个尺寸取自最合适的图片，"
             "保存位置由保存对话框决定。"),

    ("heading", "五、单图像图标和多图像图标"),
    ("item", "单图像图标（默认）：每个位图生成一个图标文件，放在位图旁边，"
             "文件名与位图相同，扩展名为 .ico，例如 picture.bmp 生成 picture.ico。"),
    ("item", "多图像图标：选中菜单“位图 → 多个资源图标”（Ctrl+M，菜单项前出现勾号）。"
             "这时同一批中转换的所有位图成为同一个图标文件中的多个图像，"
             "文件名为 multi_resource_icon.ico，保存在这一批最后一个位图所在的文件夹中。"
             "例如把 16x16、32x32 和 48x48 三个位图放在一个文件里，Windows 会按需要选用合适的大小。"
             "被跳过的位图不会放入文件。再按一次 Ctrl+M 回到单图像图标。"),

    ("heading", "六、快捷键"),
    ("key", ("Insert", "添加图像")),
    ("key", ("Delete", "移除选中的位图")),
    ("key", ("Ctrl+A", "全选")),
    ("key", ("Ctrl+I", "反向选择")),
    ("key", ("Ctrl+M", "切换多图像图标")),
    ("key", ("Enter", "转换选中的位图")),
    ("key", ("Ctrl+W", "转换为现代图标")),
    ("key", ("F4", "图像属性")),
    ("key", ("F1", "打开本帮助")),
    ("key", ("Esc", "退出程序")),

    ("heading", "七、命令行程序 orvalen-cli.exe"),
    ("para", "orvalen-cli.exe 与本程序使用同一个转换引擎，适合脚本使用，"
             "“orvalen-cli --help”列出全部选项。其中："),
    ("item", "“-d 32,8”：每个尺寸各生成一个 32 位图像和一个 8 位图像，供仍在小尺寸下读取 8 位图像的"
             "程序使用；图标目录中同一尺寸的图像放在一起，位数高的在前。"),
    ("item", "“--extract 图标...”：把图标或光标的每个图像写成带 Alpha 通道的 PNG 文件，"
             "文件名为“名称-48x48-32.png”（尺寸和每像素位数），尺寸和位数相同的图像加序号，"
             "写在图标旁边或“-o 文件夹”指定的文件夹中（文件夹不存在时自动创建）。只要有一个文件已存在，"
             "就不写这个图标的任何文件，除非加上“--force”。"),

    ("heading", "八、其他"),
    ("item", "窗口左上角的系统菜单中有“关于 Orvalen”和“保持窗口置顶”。"
             "选中“保持窗口置顶”后，主窗口总在其他窗口之上，再选一次取消。"),
    ("item", "Orvalen 为每个用户记住现代图标对话框的设置、预览的背景和缩放，以及添加图像对话框的"
             "文件夹和文件类型（保存在注册表 HKEY_CURRENT_USER\\Software\\Orvalen 中），"
             "不在程序旁边写任何文件。"),
]


def escape(text):
    """RTF for a text: ASCII as it stands, everything else as \\uN followed by its GBK bytes."""
    out = []
    for char in text:
        if char in "\\{}":
            out.append("\\" + char)
        elif ord(char) < 0x80:
            out.append(char)
        else:
            gbk = char.encode("gbk")
            code = ord(char) if ord(char) < 0x8000 else ord(char) - 0x10000
            out.append(f"\\uc{len(gbk)}\\u{code}" + "".join(f"\\'{b:02x}" for b in gbk))
    return "".join(out)


def gbk_bytes(text):
    """A font name as the GBK bytes that old readers look up."""
    return "".join(f"\\'{b:02x}" for b in text.encode("gbk"))


def paragraph(kind, content):
    if kind == "title":
        return r"\pard\qc\sb120\sa240\b\fs36 " + escape(content) + r"\b0\fs21\par"
    if kind == "heading":
        return r"\pard\sb240\sa120\b\fs26 " + escape(content) + r"\b0\fs21\par"
    if kind == "para":
        return r"\pard\sa120 " + escape(content) + r"\par"
    if kind == "item":
        return r"\pard\fi-240\li480\sa80 \bullet\tab " + escape(content) + r"\par"
    if kind == "key":
        key, meaning = content
        return r"\pard\li480\tx2160\sa40 \b " + escape(key) + r"\b0\tab " + escape(meaning) + r"\par"
    raise ValueError(kind)


def main():
    lines = [
        r"{\rtf1\ansi\ansicpg936\deff0\deflang2052",
        r"{\fonttbl{\f0\fnil\fcharset134 " + gbk_bytes("宋体") + r";}}",
        r"\viewkind4\uc1\f0\fs21",
    ]
    lines += [paragraph(kind, content) for kind, content in DOCUMENT]
    lines.append("}")
    with open(os.path.join(HERE, "readme.rtf"), "w", encoding="ascii", newline="\r\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
