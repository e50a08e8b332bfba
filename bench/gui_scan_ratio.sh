#!/usr/bin/env bash
# Compares the window's scan time with quintrel-scan's on the same tree and prints the ratio.
# Usage: bench/gui_scan_ratio.sh BUILD_DIR [TREE] -- scan options (-m MASK, -k VALUE, --no-keywords)
# Without TREE it makes one of 100,000 files of which 50,000 hold the key value.
set -euo pipefail
build=$1; shift
cmake --build "$build" --target quintrel-scan bench_gui_scan -j"$(nproc)" >/dev/null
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
# Warm the file cache once, then take the median of several runs of each, in turn.
"$build/bin/quintrel-scan" "${options[@]}" "$tree" >/dev/null 2>&1 || true
TIMEFORMAT=%R
runs=${RUNS:-7}
cli_times=() gui_times=()
for _ in $(seq "$runs"); do
  cli_times+=("$( { time "$build/bin/quintrel-scan" "${options[@]}" "$tree" >/dev/null 2>&1 || true; } 2>&1 | tail -1)")
  gui_times+=("$("$build/bin/bench_gui_scan" "$tree" "${options[@]}" 2>/dev/null | tail -1)")
done
python3 - "${cli_times[*]}" "${gui_times[*]}" <<'PY'
import statistics, sys
cli = statistics.median(map(float, sys.argv[1].split()))
gui = statistics.median(map(float, sys.argv[2].split()))
print("quintrel-scan (whole process): %.3f s  window (scan button to scan end): %.3f s  ratio: %.2f"
      % (cli, gui, gui / max(cli, 0.001)))
PY
