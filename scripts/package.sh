#!/bin/sh
# Builds the Debian package of the program into build/ and prints its path.
# Install it with: sudo apt-get install ./build/moquan_<version>_<arch>.deb
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DMOQUAN_WERROR=ON
cmake --build build
cd build
rm -f moquan_*.deb
cpack -G DEB > cpack.log 2>&1 || { cat cpack.log; exit 1; }
ls "$PWD"/moquan_*.deb
