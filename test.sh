#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs every test under CTest.
set -euo pipefail
cd "$(dirname "$0")"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDK6_SANITIZE=ON -DDK6_BUILD_BENCH=OFF
cmake --build build-asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" "$@"
