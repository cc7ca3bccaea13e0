// mu-law and A-law streams.
#include <array>
#include <cstdint>  // spandsp's headers assume it

#include <spandsp/telephony.h>
#include <spandsp/bit_operations.h>
#include <spandsp/g711.h>

#include "platform/audio/block_carry.h"
#include "platform/audio/sample_codec.h"

namespace dk6::audio {
namespace {

using DecodeTable = std::array<int16_t, 256>;

template <int16_t (*decode)(uint8_t)>
const DecodeTable& Decoding() {
  static const DecodeTable table = [] {
    DecodeTable t{};
    for (size_t code = 0; code < t.size(); ++code) t[code] = decode(static_cast<uint8_t>(code));
    return t;
  }();
  return table;
}

// One byte per sample; only a frame of several channels can be cut short.
class G711Decoder final : public SampleDecoder {
 public:
  explicit G711Decoder(const WaveFormat& f)
      : table_(f.tag == kTagMuLaw ? Decoding<ulaw_to_linear>() : Decoding<alaw_to_linear>()),
        carry_(f.channels),
        channels_(f.channels),
        rate_(f.rate) {}

  void Decode(std::span<const uint8_t> src, std::vector<int16_t>& out) override {
    carry_.Feed(src, [&](std::span<const uint8_t> frames) {
      const size_t base = out.size();
      out.resize(base + frames.size());
      int16_t* dst = out.data() + base;
      for (size_t i = 0; i < frames.size(); ++i) dst[i] = table_[frames[i]];
    });
  }

  void Finish(std::vector<int16_t>&) override {}
  size_t MaxSamplesFor(size_t src_bytes) const override { return carry_.MaxBlocksFor(src_bytes) * channels_; }
  uint16_t Channels() const override { return channels_; }
  uint32_t Rate() const override { return rate_; }

 private:
  const DecodeTable& table_;
  BlockCarry<uint8_t> carry_;
  uint16_t channels_;
  uint32_t rate_;
};

// Computed per sample: the negative half rounds on every bit, so no
// smaller table would do, and the computation is only a few instructions.
template <uint8_t (*encode)(int)>
class G711Encoder final : public SampleEncoder {
 public:
  void Encode(std::span<const int16_t> samples, std::vector<uint8_t>& out) override {
    const size_t base = out.size();
    out.resize(base + samples.size());
    uint8_t* dst = out.data() + base;
    for (size_t i = 0; i < samples.size(); ++i) dst[i] = encode(samples[i]);
  }

  void Finish(std::vector<uint8_t>&) override {}
  size_t MaxBytesFor(size_t samples) const override { return samples; }
};

}  // namespace

std::unique_ptr<SampleDecoder> MakeG711Decoder(const WaveFormat& format) {
  return std::make_unique<G711Decoder>(format);
}

std::unique_ptr<SampleEncoder> MakeG711Encoder(const WaveFormat& format) {
  if (format.tag == kTagMuLaw) return std::make_unique<G711Encoder<linear_to_ulaw>>();
  return std::make_unique<G711Encoder<linear_to_alaw>>();
}

}  // namespace dk6::audio
