#!/usr/bin/env bash
# Builds the Windows programs and runs their tests under Wine (installed as needed). One Wine
# prefix serves the whole run; its server is started apart from the test runner's output pipes and
# stopped at the end. An optional argument is the Linux build's quintrel-scan, whose hits the
# Windows one must repeat on the same tree.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_scan="${1:-}"
scripts/install-deps.sh wine64
if [ -n "$linux_scan" ]; then
  scripts/build-windows.sh -DQUINTREL_HOST_SCAN="$(realpath "$linux_scan")"
else
  scripts/build-windows.sh -UQUINTREL_HOST_SCAN
fi
build="$PWD/build/windows"
export WINEPREFIX="$build/wine-prefix"
export XDG_DATA_HOME="$build/wine-data"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
rm -rf "$XDG_DATA_HOME"
mkdir -p "$XDG_DATA_HOME" "$WINEPREFIX"
stop_server() { timeout 30 /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; }
trap stop_server EXIT
# The server and Wine's own services (started by the first program) outlive each program; started
# here, detached from every pipe, they never keep a test's output open, which would make the test
# runner wait for its time limit.
[ -f "$WINEPREFIX/system.reg" ] || echo "Creating the Wine prefix $WINEPREFIX" >&2
# A server left running on this build's prefix (by an interrupted run) is replaced.
stop_server
setsid /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
setsid timeout -k 10 300 /usr/lib/wine/wine64 wineboot --init </dev/null >/dev/null 2>&1
cd "$build"
ctest --output-on-failure -j"$(nproc)"
