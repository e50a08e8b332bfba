#!/usr/bin/env bash
# Builds the tool in Release and starts it; an optional argument is the folder to scan at once
# (a relative one is taken from the folder this script was called from).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
(
  cd "$here"
  scripts/install-deps.sh
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release --target quintrel quintrel-scan -j"$(nproc)"
)
exec "$here/build/release/bin/quintrel" "$@"
