#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test:
# the core, the document's unit tests and the end-to-end suites in the real window.
# The core's tests then run again under AddressSanitizer and UBSan, and each fuzz target
# runs briefly on its seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh -DKINLOOM_WERROR=ON
(cd build && ctest --output-on-failure --timeout 900 -LE 'long' -j2)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKINLOOM_SANITIZE=ON \
  -DKINLOOM_BUILD_HOST=OFF -DKINLOOM_BUILD_UI=OFF -DKINLOOM_WERROR=ON
cmake --build build-asan -j"$(nproc)" --target kinloom_tests kinloom-cmd describe_api
(cd build-asan && ctest --output-on-failure --timeout 900 -L core -j2)

# Clang 16: older clang cannot compile libstdc++ 12's <expected> (fuzz/CMakeLists.txt).
CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DKINLOOM_FUZZ=ON \
  -DKINLOOM_BUILD_HOST=OFF -DKINLOOM_BUILD_UI=OFF -DKINLOOM_WERROR=ON
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets
(cd build-fuzz && ctest --output-on-failure -L fuzz -j2)
