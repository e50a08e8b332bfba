#!/usr/bin/env bash
# Compares the window's scan time with quintrel-scan's on the same tree and prints the ratio.
# Usage: bench/gui_scan_ratio.sh BUILD_DIR [TREE] -- scan options (-m MASK, -k VALUE, --no-keywords)
# Without TREE it makes one of 100,000 files of which 50,000 hold the key value.
set -euo pipefail
build=$1; shift
cmake --build "$build" --target quintrel-scan bench_gui_scan -j"$(nproc)" >/dev/null
work=$(mktemp -d) made=
trap 'rm -rf "$work"; [ -z "$made" ] || rm -rf "$made"' EXIT
tree=${1:-}
if [ -n "$tree" ] && [ "$tree" != "--" ]; then shift; else
  tree=$(mktemp -d); made=$tree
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
# The window takes a relative folder from its profiles folder: hand it the tree's absolute path.
tree=$(cd "$tree" && pwd)
[ "${1:-}" = "--" ] && shift
options=("$@")
[ ${#options[@]} -eq 0 ] && options=(-m '*.log' -k ERROR)
# Warm the file cache once, then take the median of several runs of each, in turn. Processor time
# (user + system, all threads) is taken too: on a busy machine it varies far less than wall time.
"$build/bin/quintrel-scan" "${options[@]}" "$tree" >/dev/null 2>&1 || true
# 21 runs unless told: a scan of 20,000 files lasts under a tenth of a second, and on a shared
# machine the medians of 7 runs moved by several hundredths from one call to the next.
runs=${RUNS:-21}
cli_times=() gui_times=() cli_cpu=() gui_cpu=() gui_thread=()
for _ in $(seq "$runs"); do
  # The shell's own clock: wall time to the millisecond (a tenth of the whole run on small trees),
  # and the processor time of the process.
  TIMEFORMAT='%3R %3U %3S'
  { time "$build/bin/quintrel-scan" "${options[@]}" "$tree" >/dev/null 2>&1 || true; } 2>"$work/cli"
  read -r wall user sys < "$work/cli"
  cli_times+=("$wall") cli_cpu+=("$(python3 -c "print($user + $sys)")")
  gui_times+=("$("$build/bin/bench_gui_scan" "$tree" "${options[@]}" 2>"$work/gui" | tail -1)")
  read -r _ cpu _ thread < <(grep '^cpu ' "$work/gui")
  gui_cpu+=("$cpu") gui_thread+=("$thread")
done
python3 - "${cli_times[*]}" "${gui_times[*]}" "${cli_cpu[*]}" "${gui_cpu[*]}" "${gui_thread[*]}" <<'PY'
import statistics, sys
cli, gui, cli_cpu, gui_cpu, thread = (statistics.median(map(float, a.split())) for a in sys.argv[1:6])
print("quintrel-scan (whole process): %.3f s  window (scan button to scan end): %.3f s  ratio: %.2f"
      % (cli, gui, gui / max(cli, 0.001)))
print("processor time: quintrel-scan %.3f s  window %.3f s (its own thread %.3f s)  ratio: %.2f"
      % (cli_cpu, gui_cpu, thread, gui_cpu / max(cli_cpu, 0.001)))
for name, values in (("quintrel-scan", sys.argv[1]), ("window", sys.argv[2])):
    print("  %s wall times: %s" % (name, " ".join(sorted(values.split(), key=float))))
PY
