#!/usr/bin/env bash
# Starts the tool under Xvfb with its accessibility tree exported and prints that tree as a
# screen reader sees it (AT-SPI). Usage: scripts/check-accessibility.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
"$root/scripts/install-deps.sh" xvfb xauth dbus dbus-x11 at-spi2-core gir1.2-atspi-2.0 python3-gi
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
xvfb-run -a dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately & sleep 1
  "'"$build"'/bin/quintrel" & app=$!
  sleep 2
  /usr/bin/python3 "'"$root"'/scripts/atspi_dump.py" quintrel; status=$?
  kill $app; exit $status'
