#include "tests/platform/audio/allocation_probe.h"

#include <cstdlib>
#include <new>

namespace dk6::audio::testing {
namespace {

thread_local size_t* largest = nullptr;

}  // namespace

LargestAllocation::LargestAllocation() : outer_(largest) { largest = &largest_; }
LargestAllocation::~LargestAllocation() { largest = outer_; }

}  // namespace dk6::audio::testing

// The replacement every allocation of the test program goes through.
void* operator new(size_t size) {
  if (size_t* seen = dk6::audio::testing::largest; seen != nullptr && size > *seen) *seen = size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
