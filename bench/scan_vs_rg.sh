#!/usr/bin/env bash
# Times quintrel-scan against ripgrep on the same generated tree and key values (warm cache) and
# prints the ratio quintrel-scan / rg for each run; then the peak memory of quintrel-scan on a tree
# that holds a 2 GB file.
# Usage: bench/scan_vs_rg.sh [TREE_FOLDER]   (default bench/data/tree; made when missing)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
tree=${1:-$here/data/tree}
big=$here/data/big
"$root/scripts/install-deps.sh" ripgrep hyperfine python3 time
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" --target quintrel-scan -j"$(nproc)" >/dev/null
scan=$root/build/release/bin/quintrel-scan
[ -d "$tree" ] || python3 "$here/make_tree.py" "$tree" --files 20000 --megabytes 500
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$here" "$work" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import make_tree
open(sys.argv[2] + "/keys5.txt", "w", encoding="utf-8").write("\n".join(make_tree.KEYS_RARE) + "\n")
open(sys.argv[2] + "/keys500.txt", "w", encoding="utf-8").write("\n".join(make_tree.many_keys()) + "\n")
open(sys.argv[2] + "/keys1.txt", "w", encoding="utf-8").write(make_tree.KEYS_RARE[0] + "\n")
ascii_keys = [k for k in make_tree.KEYS_RARE if k.isascii()] + ["code00042_retry"]
open(sys.argv[2] + "/keys5ascii.txt", "w", encoding="utf-8").write("\n".join(ascii_keys) + "\n")
PY

key_args() {  # quintrel-scan's -k options for every line of a key file
  local k; while IFS= read -r k; do printf -- '-k\0%s\0' "$k"; done < "$1"
}
run() {  # name, key file, case option for quintrel-scan, case option for rg
  local name=$1 keys=$2 ours_case=$3 rg_case=$4
  mapfile -d '' ours_keys < <(key_args "$keys")
  printf '%s\n' -m '*.log' -m '*.txt' $ours_case "${ours_keys[@]}" "$tree" > "$work/ours.args"
  local ours="xargs -d '\\n' -a $work/ours.args $scan"
  # rg reads files as UTF-8; Windows-1251 key values need it to transcode them.
  local encoding=""
  LC_ALL=C grep -q '[^ -~]' "$keys" && encoding="-E windows-1251"
  local peer="rg -uuu -l -F $rg_case $encoding --iglob '*.log' --iglob '*.txt' -f $keys $tree"
  hyperfine --warmup 2 --runs 10 -i --export-json "$work/$name.json" -n quintrel-scan "$ours" -n rg "$peer" >/dev/null
  python3 - "$work/$name.json" "$name" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
a, b = r["quintrel-scan"]["median"], r["rg"]["median"]
print("%-32s quintrel-scan %.3f s   rg %.3f s   ratio %.2f" % (sys.argv[2], a, b, a / b))
PY
  # Both must list the same files (rg also looks past a NUL byte, so it may list a few more).
  xargs -d '\n' -a "$work/ours.args" "$scan" 2>/dev/null | sort > "$work/ours.txt" || true
  eval "$peer" | sort > "$work/rg.txt" || true
  echo "    hits: quintrel-scan $(wc -l < "$work/ours.txt"), rg $(wc -l < "$work/rg.txt"), only in rg $(comm -13 "$work/ours.txt" "$work/rg.txt" | wc -l), only in quintrel-scan $(comm -23 "$work/ours.txt" "$work/rg.txt" | wc -l)"
}

echo "Tree: $tree ($(du -sh "$tree" | cut -f1), $(find "$tree" -type f | wc -l) files), $(nproc) cores"
run "1 key value, ignore case" "$work/keys1.txt" "" "-i"
run "5 key values, ignore case" "$work/keys5.txt" "" "-i"
run "5 Latin key values, ignore case" "$work/keys5ascii.txt" "" "-i"
run "5 key values, match case" "$work/keys5.txt" "--case" "-s"
run "500 key values, ignore case" "$work/keys500.txt" "" "-i"

if [ "${SKIP_BIG:-0}" != 1 ]; then
  [ -f "$big/huge.log" ] || { mkdir -p "$big"; python3 "$here/make_tree.py" "$big" --files 200 --megabytes 20 --big-gigabytes 2; }
  mapfile -d '' ours_keys < <(key_args "$work/keys5.txt")
  /usr/bin/time -v "$scan" -m '*.log' "${ours_keys[@]}" "$big" >/dev/null 2> "$work/time.txt" || true
  echo "Peak memory, tree with a 2 GB file: $(awk -F': ' '/Maximum resident/ {printf "%.1f MB", $2/1024}' "$work/time.txt")"
fi
