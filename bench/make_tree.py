#!/usr/bin/env python3
"""Makes a deterministic tree of log files for the scan benchmarks.

The tree: nested folders, *.log and *.txt files plus other names, lines ending in CR LF, LF or CR,
Windows-1251 Cyrillic text, rare key values (see KEYS_* below) and a few NUL bytes.
Usage: make_tree.py FOLDER [--files N] [--megabytes M] [--big-gigabytes G]
"""
import argparse
import os
import random

# Key values planted in a small share of the files; the benchmark searches for these.
KEYS_RARE = ["DiskQuotaExceeded", "segfault_at_0x7f", "KERNEL-PANIC-17", "\u043e\u0442\u043a\u0430\u0437 \u0434\u0438\u0441\u043a\u0430", "TimeoutEx9"]
WORDS = ("info debug warn request response user session cache hit miss open close read write "
         "connect retry queue worker thread pool started stopped value id ok done error").split()
CYRILLIC = ("\u0437\u0430\u043f\u0440\u043e\u0441 \u043e\u0442\u0432\u0435\u0442 \u043f\u043e\u043b\u044c\u0437\u043e\u0432\u0430\u0442\u0435\u043b\u044c "
            "\u0441\u043e\u0435\u0434\u0438\u043d\u0435\u043d\u0438\u0435 \u043e\u0448\u0438\u0431\u043a\u0430 \u0444\u0430\u0439\u043b "
            "\u043f\u0430\u043f\u043a\u0430 \u0451\u043b\u043a\u0430 \u0404\u0432\u0440\u043e\u043f\u0430").split()


def many_keys(count=500):
    """Key values for the many-keys run: most never occur, a few are planted."""
    rng = random.Random(500)
    keys = ["code%05d_%s" % (rng.randrange(100000), rng.choice(WORDS)) for _ in range(count - len(KEYS_RARE))]
    return keys + KEYS_RARE


def make_lines(rng, count):
    lines = []
    for i in range(count):
        words = [rng.choice(WORDS) for _ in range(rng.randrange(4, 14))]
        if rng.random() < 0.3:
            words.insert(rng.randrange(len(words)), rng.choice(CYRILLIC))
        line = "2026-12-%02d %02d:%02d:%02d.%03d [%s] %s" % (
            1 + i % 28, i % 24, i % 60, (i * 7) % 60, i % 1000, rng.choice(WORDS).upper(), " ".join(words))
        lines.append(line.encode("cp1251"))
    return lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--files", type=int, default=20000)
    parser.add_argument("--megabytes", type=int, default=500)
    parser.add_argument("--big-gigabytes", type=float, default=0)
    args = parser.parse_args()

    rng = random.Random(1251)
    pool = make_lines(rng, 4000)
    planted = [k.encode("cp1251") for k in KEYS_RARE + many_keys()[:3]]
    average = args.megabytes * 1024 * 1024 // args.files
    endings = [b"\r\n", b"\n", b"\r"]
    names = [".log", ".log", ".log", ".txt", ".LOG", ".dat", ""]
    folders = [""]
    for depth in range(1, 6):
        for _ in range(20 * depth):
            folders.append(os.path.join(rng.choice(folders), "dir%03d" % len(folders)))
    for sub in folders:
        os.makedirs(os.path.join(args.folder, sub), exist_ok=True)

    for n in range(args.files):
        ending = endings[n % 3] if n % 10 else b"\r\n"
        size = max(64, int(rng.expovariate(1 / average)))
        chunks, total = [], 0
        while total < size:
            line = pool[rng.randrange(len(pool))]
            chunks.append(line)
            total += len(line) + len(ending)
        if rng.random() < 0.01:
            chunks.insert(rng.randrange(len(chunks) + 1), rng.choice(planted))
        body = ending.join(chunks) + ending
        if n % 97 == 0:
            cut = rng.randrange(len(body))
            body = body[:cut] + b"\0" + body[cut:]
        name = "file%06d%s" % (n, names[n % len(names)])
        with open(os.path.join(args.folder, rng.choice(folders), name), "wb") as f:
            f.write(body)

    if args.big_gigabytes:
        block = b"\r\n".join(pool) + b"\r\n"
        target = int(args.big_gigabytes * 1024 ** 3)
        with open(os.path.join(args.folder, "huge.log"), "wb") as f:
            written = 0
            while written < target:
                f.write(block)
                written += len(block)
            f.write(KEYS_RARE[0].encode("cp1251") + b"\r\n")


if __name__ == "__main__":
    main()
