#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
# The package test's tools; without them that one test is skipped.
scripts/install-deps.sh dpkg-dev lintian desktop-file-utils appstream groff-base ||
  echo "The Debian package test will be skipped: its tools could not be installed." >&2
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINTREL_WERROR=ON >/dev/null
cmake --build build/test -j"$(nproc)"
(cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")
# The layers without Qt built for Windows, their tests run under Wine, and quintrel-scan.exe
# compared with the Linux one.
scripts/test-windows.sh build/test/bin/quintrel-scan
