#!/usr/bin/env bash
# Runs a Windows program of the Windows build under Wine: the build's own Wine prefix and a scratch
# data folder for Wine's trash, no debug output, no Mono or Gecko installer, no desktop menu entries,
# and a time limit so that a stuck program never holds up the tests.
# Usage: scripts/wine-run.sh PROGRAM.exe [argument ...]
set -euo pipefail
program="$1"
shift
build="$(cd "$(dirname "$program")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$build/wine-prefix}"
export XDG_DATA_HOME="${XDG_DATA_HOME:-$build/wine-data}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$XDG_DATA_HOME"
exec timeout -k 10 "${QUINTREL_WINE_TIMEOUT:-300}" /usr/lib/wine/wine64 "$program" "$@"
