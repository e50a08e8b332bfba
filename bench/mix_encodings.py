#!/usr/bin/env python3
"""Copies a tree of Windows-1251 logs with some files converted to UTF-8 and UTF-16.

Of every 30 files (by sorted path) 10 become UTF-8 without a byte-order mark and 3 UTF-16 LE with
its mark, a third and a tenth of the tree; the others are copied as they are. The same files are
converted on every run.
Usage: mix_encodings.py SOURCE TARGET
"""
import os
import shutil
import sys


def main():
    source, target = sys.argv[1], sys.argv[2]
    paths = []
    for folder, _, names in os.walk(source):
        for name in names:
            paths.append(os.path.relpath(os.path.join(folder, name), source))
    paths.sort()
    counts = {"cp1251": 0, "utf-8": 0, "utf-16": 0}
    for n, rel in enumerate(paths):
        src, dst = os.path.join(source, rel), os.path.join(target, rel)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        step = n % 30
        kind = "utf-16" if step < 3 else "utf-8" if step < 13 else "cp1251"
        counts[kind] += 1
        if kind == "cp1251":
            shutil.copyfile(src, dst)
            continue
        text = open(src, "rb").read().decode("cp1251", errors="replace")
        data = text.encode("utf-8") if kind == "utf-8" else b"\xff\xfe" + text.encode("utf-16-le")
        with open(dst, "wb") as f:
            f.write(data)
    print("files: %d Windows-1251, %d UTF-8, %d UTF-16 LE" % (counts["cp1251"], counts["utf-8"], counts["utf-16"]))


if __name__ == "__main__":
    main()
