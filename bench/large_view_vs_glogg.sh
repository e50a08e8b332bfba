#!/usr/bin/env bash
# The read-only view of large files in the window against glogg, a generic log viewer from Debian,
# on the same generated logs in the same run: first view, time to index every line, reaching the
# end, jumps, peak memory; and the indexing speed against the speed at which quintrel-scan reads
# the same file. The logs are made in /tmp and removed at the end.
# Usage: bench/large_view_vs_glogg.sh BUILD_DIR [MEGABYTES...]   (default: 1024 4096; RUNS=3)
set -euo pipefail
build=$(cd "$1" && pwd); shift
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1024 4096)
runs=${RUNS:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" glogg xvfb xauth time
cmake --build "$build" --target bench_gui_large_view quintrel-scan -j"$(nproc)" >/dev/null

total=0
for mb in "${sizes[@]}"; do total=$((total + mb)); done
available=$(df -m --output=avail /tmp | tail -1)
if [ "$available" -lt $((total + 1024)) ]; then
  echo "/tmp has $available MB free; the logs need $total MB and some room" >&2
  exit 1
fi
work=$(mktemp -d /tmp/quintrel-large-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

for mb in "${sizes[@]}"; do
  # About 53 bytes a line, as in the 1 GB, 20-million-line case; 10,000 key-value occurrences.
  lines=$((mb * 20000000 / 1024))
  log="$work/log_${mb}mb.log"
  "$build/bin/bench_gui_large_view" make "$log" "$mb" "$lines" 10000
  cat "$log" >/dev/null  # the file cache holds it for every contender alike
  echo "== $(du -h "$log" | cut -f1) log, $lines lines, 10000 occurrences; median of $runs runs"
  for run in $(seq "$runs"); do
    /usr/bin/time -f "time_max_rss_kb=%M" -o "$work/time.txt" \
      "$build/bin/bench_gui_large_view" show "$log" >"$work/show_$run.txt" 2>/dev/null
    cat "$work/time.txt" >>"$work/show_$run.txt"
    TIMEFORMAT=%R
    { time "$build/bin/quintrel-scan" -m "$(basename "$log")" -k no-such-value-here "$work" >/dev/null 2>&1 || true; } \
      2>>"$work/scan.txt"
  done
  python3 - "$work" "$log" "$runs" <<'PY'
import os, signal, statistics, subprocess, sys, tempfile, time

work, log, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
size_mb = os.path.getsize(log) / 1048576


def median_of(key):
    values = []
    for run in range(1, runs + 1):
        for line in open(os.path.join(work, "show_%d.txt" % run)):
            name, _, value = line.strip().partition("=")
            if name == key:
                values.append(float(value))
    return statistics.median(values)


def glogg():
    """Starts glogg on the log under Xvfb; its indexing is over when its CPU time stops growing.
    Returns (seconds from start to the last CPU time spent, peak resident memory in MB)."""
    home = tempfile.mkdtemp(dir=work)
    pidfile = os.path.join(home, "pid")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home, QT_QPA_PLATFORM="xcb")
    start = time.monotonic()
    wrapper = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh", "-c",
                                'glogg "$1" & echo $! > "$2"; wait', "sh", log, pidfile],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while not os.path.exists(pidfile) or not open(pidfile).read().strip():
        time.sleep(0.01)
    pid = int(open(pidfile).read())
    tick = os.sysconf("SC_CLK_TCK")
    last_cpu, last_change, peak = 0.0, start, 0
    try:
        while time.monotonic() - last_change < 3 or last_cpu < 0.2:
            if time.monotonic() - start > 600:
                return None
            fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
            cpu = (int(fields[11]) + int(fields[12])) / tick
            for line in open("/proc/%d/status" % pid):
                if line.startswith("VmHWM:"):
                    peak = int(line.split()[1]) // 1024
            if cpu > last_cpu:
                last_cpu, last_change = cpu, time.monotonic()
            time.sleep(0.02)
    except (FileNotFoundError, ProcessLookupError):
        return None
    finally:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        wrapper.wait()
    return last_change - start, peak


scan = statistics.median(float(t) for t in open(os.path.join(work, "scan.txt")).read().split())
open(os.path.join(work, "scan.txt"), "w").close()
indexed = median_of("indexed_s")
ours_rss = max(median_of("peak_rss_mb"), median_of("time_max_rss_kb") / 1024)
print("quintrel: first view with highlights %.3f s (%d highlighted lines on it), every line indexed %.2f s"
      " (%.0f MB/s), end reached %.3f s after, jumps %.4f s mean / %.4f s slowest, peak memory %.0f MB"
      % (median_of("first_view_s"), median_of("highlighted_lines_on_first_screen"), indexed, size_mb / indexed,
         median_of("reach_end_s"), median_of("mean_jump_s"), median_of("slowest_jump_s"), ours_rss))
print("quintrel-scan reads the file in %.2f s (%.0f MB/s): indexing runs at %.2fx the scan's reading speed"
      % (scan, size_mb / scan, scan / indexed))
measured = glogg()
if measured is None:
    print("glogg: could not be measured (it ended early or took over 10 minutes)")
else:
    seconds, peak = measured
    print("glogg: every line indexed %.2f s (from its start, window included), peak memory %d MB" % (seconds, peak))
    print("ratios quintrel/glogg: indexing time %.2f, peak memory %.2f" % (indexed / seconds, ours_rss / peak))
PY
  rm -f "$log"
done
