#!/usr/bin/env bash
# Times quintrel-scan with and without --utf on a tree of mixed encodings (a third of the files
# UTF-8, a tenth UTF-16 LE with its mark, the rest Windows-1251) and ripgrep on the same tree and
# key values (warm cache), and prints the ratios --utf / without and --utf / rg. rg runs with its
# own encoding detection (a byte-order mark, else UTF-8), and once more told Windows-1251.
# Usage: bench/scan_utf_vs_rg.sh [TREE_FOLDER]   (default bench/data/utf-tree; made when missing
# from bench/data/tree, the tree of bench/scan_vs_rg.sh, itself made when missing)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
tree=${1:-$here/data/utf-tree}
"$root/scripts/install-deps.sh" ripgrep hyperfine python3
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" --target quintrel-scan -j"$(nproc)" >/dev/null
scan=$root/build/release/bin/quintrel-scan
if [ ! -d "$tree" ]; then
  plain=$here/data/tree
  [ -d "$plain" ] || python3 "$here/make_tree.py" "$plain" --files 20000 --megabytes 500
  python3 "$here/mix_encodings.py" "$plain" "$tree"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$here" "$work" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import make_tree
open(sys.argv[2] + "/keys5.txt", "w", encoding="utf-8").write("\n".join(make_tree.KEYS_RARE) + "\n")
PY

mapfile -t keys < "$work/keys5.txt"
ours_keys=()
for k in "${keys[@]}"; do ours_keys+=(-k "$k"); done
printf '%s\n' -m '*.log' -m '*.txt' "${ours_keys[@]}" "$tree" > "$work/off.args"
printf '%s\n' --utf -m '*.log' -m '*.txt' "${ours_keys[@]}" "$tree" > "$work/on.args"
off="xargs -d '\\n' -a $work/off.args $scan"
on="xargs -d '\\n' -a $work/on.args $scan"
rg_auto="rg -uuu -l -F -i --iglob '*.log' --iglob '*.txt' -f $work/keys5.txt $tree"
rg_1251="rg -uuu -l -F -i -E windows-1251 --iglob '*.log' --iglob '*.txt' -f $work/keys5.txt $tree"

echo "Tree: $tree ($(du -sh "$tree" | cut -f1), $(find "$tree" -type f | wc -l) files), $(nproc) cores"
hyperfine --warmup 2 --runs 10 -i --export-json "$work/times.json" \
  -n off "$off" -n utf "$on" -n rg-auto "$rg_auto" -n rg-1251 "$rg_1251" >/dev/null
for name in off utf rg-auto rg-1251; do
  case $name in off) cmd=$off ;; utf) cmd=$on ;; rg-auto) cmd=$rg_auto ;; rg-1251) cmd=$rg_1251 ;; esac
  eval "$cmd" 2>/dev/null | sort > "$work/$name.txt" || true
done
python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
r = {x["command"]: x["median"] for x in json.load(open(work + "/times.json"))["results"]}
hits = {n: len(open("%s/%s.txt" % (work, n)).read().splitlines()) for n in r}
for n in ("off", "utf", "rg-auto", "rg-1251"):
    print("%-8s median %.3f s   hits %d" % (n, r[n], hits[n]))
print("ratio --utf / without         %.2f" % (r["utf"] / r["off"]))
print("ratio --utf / rg (auto)       %.2f" % (r["utf"] / r["rg-auto"]))
print("ratio --utf / rg (-E 1251)    %.2f" % (r["utf"] / r["rg-1251"]))
utf = set(open(work + "/utf.txt").read().splitlines())
peers = set(open(work + "/rg-auto.txt").read().splitlines()) | set(open(work + "/rg-1251.txt").read().splitlines())
print("hits of both rg runs together: %d; only there %d, only with --utf %d"
      % (len(peers), len(peers - utf), len(utf - peers)))
PY
