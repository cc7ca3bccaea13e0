// Sample-rate conversion of one mono stream (speexdsp), with the filter's
// delay removed so that output sample n lies at input time n * in / out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct SpeexResamplerState_;

namespace dk6::audio {

class Resampler {
 public:
  // nullptr when speexdsp refuses the pair of rates.
  static std::unique_ptr<Resampler> Create(uint32_t in_rate, uint32_t out_rate);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  void Process(std::span<const int16_t> in, std::vector<int16_t>& out);

  // Pushes the last input through the filter and ends the output at
  // floor(total input * out / in) samples.
  void Flush(std::vector<int16_t>& out);

  // An upper bound of the samples one Process call appends for `in` samples.
  size_t MaxOutputFor(size_t in) const;

 private:
  Resampler(SpeexResamplerState_* state, uint32_t in_rate, uint32_t out_rate);

  SpeexResamplerState_* state_;
  uint32_t in_rate_;
  uint32_t out_rate_;
  uint64_t in_total_ = 0;
  uint64_t out_total_ = 0;
  size_t latency_;  // output samples the filter may still owe for earlier input
};

}  // namespace dk6::audio
