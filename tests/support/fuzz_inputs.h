// How many generated inputs a random-input test runs: a few seconds' worth in
// the normal suite, more when tools/fuzz.sh sets DK6_FUZZ_INPUTS.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace dk6::testing {

inline size_t FuzzInputCount(size_t default_count) {
  const char* text = std::getenv("DK6_FUZZ_INPUTS");
  const long long count = text ? std::atoll(text) : 0;
  return count > 0 ? static_cast<size_t>(count) : default_count;
}

}  // namespace dk6::testing
