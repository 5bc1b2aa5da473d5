#!/usr/bin/env python3
"""Packs every file under FOLDER into the zip ZIP, the same byte for byte on every run.

Names are stored sorted, relative to FOLDER, in UTF-8 with the zip's UTF-8 flag set (so
Windows shows 说明.txt by its name); every date is SOURCE_DATE_EPOCH's, in UTC; every file
is a plain file readable by all; no owner, permission or time of this machine goes in.

    SOURCE_DATE_EPOCH=... packaging/make-zip.py FOLDER ZIP
"""
import os
import stat
import sys
import time
import zipfile

ZIP_EARLIEST = 315532800  # 1980-01-01, the first date a zip entry can hold
# The entries say they were made on Unix: Info-ZIP's unzip reads the names of entries
# made on MS-DOS as code page 437, UTF-8 flag or not, and would garble 说明.txt.
UNIX = 3
PLAIN_FILE = (stat.S_IFREG | 0o644) << 16


def entries(folder):
    """The files under folder, as (name in the zip, path), sorted by name."""
    found = []
    for parent, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(parent, name)
            found.append((os.path.relpath(path, folder).replace(os.sep, "/"), path))
    return sorted(found)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make-zip.py FOLDER ZIP")
    folder, output = sys.argv[1:]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    date = time.gmtime(max(epoch, ZIP_EARLIEST))[:6]
    with zipfile.ZipFile(output, "w") as archive:
        for name, path in entries(folder):
            info = zipfile.ZipInfo(name, date)
            info.create_system = UNIX
            info.external_attr = PLAIN_FILE
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)


if __name__ == "__main__":
    main()
