#!/usr/bin/env bash
# Builds the tool in Release and starts it; an optional argument is the folder to scan at once.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target quintrel quintrel-scan -j"$(nproc)"
exec build/release/bin/quintrel "$@"
