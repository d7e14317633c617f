#!/bin/sh
# Installs what is missing, builds, and runs the whole test suite.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DMOQUAN_WERROR=ON
cmake --build build
# The tests of the shared book start a PostgreSQL server of their own; here
# they fail rather than skip where it cannot be started.
export MOQUAN_REQUIRE_POSTGRES=1
cd build && ctest --output-on-failure -j2
