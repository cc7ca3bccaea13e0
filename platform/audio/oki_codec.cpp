// The 4-bit OKI/Dialogic ADPCM (tags 16, 23 and 256): 12-bit predictor,
// high nibble first, state reset at the start of each stream. One nibble is
// one sample at the format's own rate; rate changes are left to the
// resampler, so the 6000 Hz variant needs nothing special here.
#include <cstdint>  // spandsp's headers assume it

#include <spandsp/telephony.h>
#include <spandsp/oki_adpcm.h>

#include "platform/audio/sample_codec.h"

namespace dk6::audio {
namespace {

// spandsp's rate without its built-in 6k/8k converter.
constexpr int kNibblePerSample = 32000;

struct OkiState {
  OkiState() : state(oki_adpcm_init(nullptr, kNibblePerSample)) {}
  ~OkiState() { oki_adpcm_free(state); }
  OkiState(const OkiState&) = delete;
  OkiState& operator=(const OkiState&) = delete;
  oki_adpcm_state_t* state;
};

class OkiDecoder final : public SampleDecoder {
 public:
  explicit OkiDecoder(const WaveFormat& f) : rate_(f.rate) {}

  void Decode(std::span<const uint8_t> src, std::vector<int16_t>& out) override {
    const size_t base = out.size();
    out.resize(base + src.size() * 2);
    const int made = oki_adpcm_decode(oki_.state, out.data() + base, src.data(), static_cast<int>(src.size()));
    out.resize(base + static_cast<size_t>(made));
  }

  void Finish(std::vector<int16_t>&) override {}
  size_t MaxSamplesFor(size_t src_bytes) const override { return src_bytes * 2; }
  uint16_t Channels() const override { return 1; }
  uint32_t Rate() const override { return rate_; }

 private:
  OkiState oki_;
  uint32_t rate_;
};

// spandsp holds an odd sample's nibble until the next call supplies its pair.
class OkiEncoder final : public SampleEncoder {
 public:
  void Encode(std::span<const int16_t> samples, std::vector<uint8_t>& out) override {
    const size_t base = out.size();
    out.resize(base + (samples.size() + 1) / 2 + 1);
    const int made = oki_adpcm_encode(oki_.state, out.data() + base, samples.data(), static_cast<int>(samples.size()));
    out.resize(base + static_cast<size_t>(made));
    odd_ ^= (samples.size() & 1) != 0;
  }

  void Finish(std::vector<uint8_t>& out) override {
    if (!odd_) return;
    const int16_t silence = 0;
    Encode({&silence, 1}, out);
  }

  size_t MaxBytesFor(size_t samples) const override { return (samples + 1) / 2; }

 private:
  OkiState oki_;
  bool odd_ = false;
};

}  // namespace

std::unique_ptr<SampleDecoder> MakeOkiDecoder(const WaveFormat& format) {
  return std::make_unique<OkiDecoder>(format);
}

std::unique_ptr<SampleEncoder> MakeOkiEncoder(const WaveFormat&) { return std::make_unique<OkiEncoder>(); }

}  // namespace dk6::audio
