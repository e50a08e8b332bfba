#!/usr/bin/env bash
# Builds the Debian package of the tool in Release, in build/deb/, and prints its path.
# Install it with: apt-get install ./build/deb/morvane-quintrel_VERSION_ARCH.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh dpkg-dev
# Only what the package holds is built: no tests, and packing does not build everything first.
cmake -S . -B build/deb -DCMAKE_BUILD_TYPE=Release -DQUINTREL_TESTS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build/deb --target quintrel quintrel-scan quintrel_package_files -j"$(nproc)"
cd build/deb
rm -f ./*.deb
cpack -G DEB >/dev/null
ls "$PWD"/*.deb
