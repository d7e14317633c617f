#!/bin/sh
# Builds everything a second time with the address and undefined-behaviour
# sanitizers and the standard library's checks, and runs the suite under it.
# Run after ./scripts/test.sh (which installs what is needed).
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMOQUAN_SANITIZE=ON -DMOQUAN_WERROR=ON
cmake --build build-asan
cd build-asan
# Qt and fontconfig keep caches for the life of the process; only real leaks
# of ours are of interest, and those the address checks catch as misuse.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -j2 -E 'packaging_'
