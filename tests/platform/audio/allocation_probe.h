// Watches the heap allocations (operator new) of the current thread, so a
// test can tell that no buffer was sized by what an input merely claims.
#pragma once

#include <cstddef>

namespace dk6::audio::testing {

class LargestAllocation {
 public:
  LargestAllocation();
  ~LargestAllocation();
  LargestAllocation(const LargestAllocation&) = delete;
  LargestAllocation& operator=(const LargestAllocation&) = delete;

  // The largest single allocation since construction.
  size_t bytes() const { return largest_; }

 private:
  size_t largest_ = 0;
  size_t* outer_;
};

}  // namespace dk6::audio::testing
