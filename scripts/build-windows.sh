#!/usr/bin/env bash
# Cross-builds the layers without Qt for 64-bit Windows with MinGW-w64: build/windows/bin holds
# quintrel-scan.exe and the Windows test programs, statically linked (no DLLs needed beside them).
# Extra arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh g++-mingw-w64-x86-64-posix googletest
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINTREL_WERROR=ON "$@" >/dev/null
cmake --build build/windows -j"$(nproc)"
