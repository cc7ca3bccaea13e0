// G.726 ADPCM (tag 100) at 16, 24, 32 or 40 kbit/s. Codes are packed from
// the least significant bit up, as WAV files store G.721.
#include <cstdint>  // spandsp's headers assume it

#include <spandsp/telephony.h>
#include <spandsp/bitstream.h>
#include <spandsp/g726.h>

#include "platform/audio/format_support.h"
#include "platform/audio/sample_codec.h"

namespace dk6::audio {
namespace {

class G726Decoder final : public SampleDecoder {
 public:
  explicit G726Decoder(const WaveFormat& f)
      : bits_(static_cast<size_t>(G726CodeBits(f))),
        state_(g726_init(nullptr, static_cast<int>(bits_) * 8000, G726_ENCODING_LINEAR, G726_PACKING_RIGHT)),
        rate_(f.rate) {}
  ~G726Decoder() override { g726_free(state_); }
  G726Decoder(const G726Decoder&) = delete;
  G726Decoder& operator=(const G726Decoder&) = delete;

  bool ok() const { return state_ != nullptr; }

  // Codes that straddle two calls are completed from the bits spandsp holds.
  void Decode(std::span<const uint8_t> src, std::vector<int16_t>& out) override {
    const size_t base = out.size();
    out.resize(base + MaxSamplesFor(src.size()));
    const int made = g726_decode(state_, out.data() + base, src.data(), static_cast<int>(src.size()));
    out.resize(base + static_cast<size_t>(made > 0 ? made : 0));
  }

  void Finish(std::vector<int16_t>&) override {}
  size_t MaxSamplesFor(size_t src_bytes) const override { return src_bytes * 8 / bits_ + 1; }
  uint16_t Channels() const override { return 1; }
  uint32_t Rate() const override { return rate_; }

 private:
  size_t bits_;
  g726_state_t* state_;
  uint32_t rate_;
};

}  // namespace

std::unique_ptr<SampleDecoder> MakeG726Decoder(const WaveFormat& format) {
  auto decoder = std::make_unique<G726Decoder>(format);
  if (!decoder->ok()) return nullptr;
  return decoder;
}

}  // namespace dk6::audio
