#include "platform/audio/resampler.h"

#include <speex/speex_resampler.h>

#include <algorithm>

namespace dk6::audio {
namespace {

// Good enough for speech on its way to a telephone or a typist, and cheap.
constexpr int kQuality = SPEEX_RESAMPLER_QUALITY_DEFAULT;

// speexdsp counts in 32-bit lengths; longer runs go in slices.
constexpr size_t kSlice = 1 << 16;

}  // namespace

std::unique_ptr<Resampler> Resampler::Create(uint32_t in_rate, uint32_t out_rate) {
  int error = 0;
  SpeexResamplerState* state = speex_resampler_init(1, in_rate, out_rate, kQuality, &error);
  if (state == nullptr || error != RESAMPLER_ERR_SUCCESS) {
    if (state != nullptr) speex_resampler_destroy(state);
    return nullptr;
  }
  speex_resampler_skip_zeros(state);
  return std::unique_ptr<Resampler>(new Resampler(state, in_rate, out_rate));
}

Resampler::Resampler(SpeexResamplerState_* state, uint32_t in_rate, uint32_t out_rate)
    : state_(state),
      in_rate_(in_rate),
      out_rate_(out_rate),
      latency_(static_cast<size_t>(std::max(speex_resampler_get_output_latency(state), 0)) + 2) {}

Resampler::~Resampler() { speex_resampler_destroy(state_); }

size_t Resampler::MaxOutputFor(size_t in) const {
  return static_cast<size_t>(static_cast<uint64_t>(in) * out_rate_ / in_rate_) + latency_;
}

void Resampler::Process(std::span<const int16_t> in, std::vector<int16_t>& out) {
  while (!in.empty()) {
    const std::span<const int16_t> slice = in.first(std::min(in.size(), kSlice));
    const size_t base = out.size();
    out.resize(base + MaxOutputFor(slice.size()));
    spx_uint32_t in_len = static_cast<spx_uint32_t>(slice.size());
    spx_uint32_t out_len = static_cast<spx_uint32_t>(out.size() - base);
    speex_resampler_process_int(state_, 0, slice.data(), &in_len, out.data() + base, &out_len);
    out.resize(base + out_len);
    in_total_ += in_len;
    out_total_ += out_len;
    in = in.subspan(in_len);
    if (in_len == 0 && out_len == 0) break;  // speexdsp took nothing; never spin
  }
}

void Resampler::Flush(std::vector<int16_t>& out) {
  const uint64_t expected = in_total_ * out_rate_ / in_rate_;
  const uint64_t owed = expected > out_total_ ? expected - out_total_ : 0;
  if (owed == 0) return;
  // Silence after the end moves the last real samples out of the filter.
  const std::vector<int16_t> silence(static_cast<size_t>(speex_resampler_get_input_latency(state_)) + 16, 0);
  std::vector<int16_t> tail;
  for (int round = 0; round < 8 && tail.size() < owed; ++round) Process(silence, tail);
  const size_t kept = static_cast<size_t>(std::min<uint64_t>(owed, tail.size()));
  out.insert(out.end(), tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(kept));
}

}  // namespace dk6::audio
