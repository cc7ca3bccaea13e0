#!/usr/bin/env bash
# A longer run of the random-input tests than the suite makes: every test whose
# name holds "RandomInput", each with DK6_FUZZ_INPUTS generated inputs
# (default 2,000,000), in the sanitizer build of ./test.sh.
#   tools/fuzz.sh [inputs]
set -euo pipefail
cd "$(dirname "$0")/.."
export DK6_FUZZ_INPUTS="${1:-2000000}"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDK6_SANITIZE=ON -DDK6_BUILD_BENCH=OFF
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure --timeout 86400 -R RandomInput
