#!/usr/bin/env bash
# Compares the window's scan time with quintrel-scan's on the same tree and prints the ratio.
# Usage: bench/gui_scan_ratio.sh BUILD_DIR [TREE] -- scan options (-m MASK, -k VALUE, --no-keywords)
set -euo pipefail
build=$1; shift
tree=${1:-}
if [ -n "$tree" ] && [ "$tree" != "--" ]; then shift; else
  tree=$(mktemp -d); trap 'rm -rf "$tree"' EXIT
  python3 - "$tree" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(200):
    folder = os.path.join(root, "d%03d" % d)
    os.makedirs(folder)
    for f in range(500):
        with open(os.path.join(folder, "f%03d.log" % f), "wb") as out:
            out.write(b"line of a log\r\n" * 20 + (b"ERROR here\r\n" if f % 2 == 0 else b""))
PY
fi
[ "${1:-}" = "--" ] && shift
options=("$@")
[ ${#options[@]} -eq 0 ] && options=(-m '*.log' -k ERROR)
# Warm the file cache once, then measure.
"$build/bin/quintrel-scan" "${options[@]}" "$tree" >/dev/null 2>&1 || true
TIMEFORMAT=%R
cli=$( { time "$build/bin/quintrel-scan" "${options[@]}" "$tree" >/dev/null 2>&1 || true; } 2>&1 | tail -1)
gui=$("$build/bin/bench_gui_scan" "$tree" "${options[@]}" 2>/dev/null | tail -1)
echo "quintrel-scan: ${cli}s  window: ${gui}s  ratio: $(python3 -c "print(round($gui / max($cli, 0.001), 2))")"
