// The largest single allocation made through operator new since a probe was
// started, so that tests can show that sizes claimed by a file were never
// allocated. The test program replaces the global operator new for this.
#pragma once

#include <cstddef>

namespace dk6::testing {

class AllocationProbe {
 public:
  AllocationProbe();
  size_t Largest() const;
};

}  // namespace dk6::testing
