#!/usr/bin/env bash
# The Windows quintrel-scan under Wine lists the same hits in the same order as the Linux one on
# the same tree, with the same counts.
# Usage: same_hits_test.sh LINUX-QUINTREL-SCAN WINDOWS-QUINTREL-SCAN.exe WINE-RUN-SCRIPT
# Wine lists a folder's entries sorted by name, as Windows' own file systems do, while Linux lists
# them in the file system's order. The tree is therefore made in a tmpfs folder, which lists entries
# newest first, creating each folder's entries in reverse name order: both systems then see the
# same order. Without a tmpfs the test is skipped (77).
set -euo pipefail
linux_scan="$1"
windows_scan="$2"
wine_run="$3"
[ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] || { echo "no tmpfs at /dev/shm" >&2; exit 77; }
tree="$(mktemp -d /dev/shm/quintrel-same-hits-XXXXXX)"
scratch="$(mktemp -d)"
trap 'rm -rf "$tree" "$scratch"' EXIT

# Each folder's entries, created last name first.
make_folder() {
  local folder="$1"
  shift
  mkdir -p "$folder"
  local entry
  for entry in $(printf '%s\n' "$@" | sort -r); do
    case "$entry" in
      */) mkdir "$folder/${entry%/}" ;;
      *.log) printf 'line one\r\nthe KEY is here\r\n' >"$folder/$entry" ;;
      *) printf 'nothing to see\n' >"$folder/$entry" ;;
    esac
  done
}
make_folder "$tree" a.log b.txt c.log m.log z.log zz.dat alpha/ beta/ gamma/
make_folder "$tree/alpha" x.log y.txt deep/
make_folder "$tree/alpha/deep" d1.log d2.log
make_folder "$tree/beta" q.log
make_folder "$tree/gamma" n.log empty/
printf 'no such word\r\n' >"$tree/beta/q.log"

# Options are split into words, never expanded as file names.
set -f
status=0
for options in "-m *.log -k key" "-m *.log -k KEY --case" "--no-keywords -m * -m *.log"; do
  # shellcheck disable=SC2086
  "$linux_scan" $options "$tree" >"$scratch/linux.out" 2>"$scratch/linux.err" || true
  # shellcheck disable=SC2086
  "$wine_run" "$windows_scan" $options "Z:${tree//\//\\}" </dev/null >"$scratch/windows.out" 2>"$scratch/windows.err" || true
  # The Windows paths as Linux names them: drive Z: is the root, backslashes are slashes.
  sed -e 's|^Z:||' -e 's|\\|/|g' "$scratch/windows.out" >"$scratch/windows-as-linux.out"
  if ! diff -u "$scratch/linux.out" "$scratch/windows-as-linux.out"; then
    echo "different hits for: $options" >&2
    status=1
  fi
  if ! diff -u "$scratch/linux.err" "$scratch/windows.err"; then
    echo "different counts for: $options" >&2
    status=1
  fi
  [ -s "$scratch/linux.out" ] || { echo "no hits at all for: $options" >&2; status=1; }
done
exit $status
