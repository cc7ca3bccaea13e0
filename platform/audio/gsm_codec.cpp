// GSM 6.10 (tag 49) as WAV files store it: 65-byte blocks of two frames,
// 320 samples.
#include <algorithm>

#include <cstdint>  // spandsp's headers assume it

#include <spandsp/telephony.h>
#include <spandsp/gsm0610.h>

#include "platform/audio/block_carry.h"
#include "platform/audio/sample_codec.h"

namespace dk6::audio {
namespace {

constexpr size_t kBlockBytes = 65;
constexpr size_t kBlockSamples = 320;

struct GsmState {
  GsmState() : state(gsm0610_init(nullptr, GSM0610_PACKING_WAV49)) {}
  ~GsmState() { gsm0610_free(state); }
  GsmState(const GsmState&) = delete;
  GsmState& operator=(const GsmState&) = delete;
  gsm0610_state_t* state;
};

class GsmDecoder final : public SampleDecoder {
 public:
  explicit GsmDecoder(const WaveFormat& f) : carry_(kBlockBytes), rate_(f.rate) {}

  void Decode(std::span<const uint8_t> src, std::vector<int16_t>& out) override {
    carry_.Feed(src, [&](std::span<const uint8_t> blocks) {
      const size_t base = out.size();
      out.resize(base + blocks.size() / kBlockBytes * kBlockSamples);
      const int made = gsm0610_decode(gsm_.state, out.data() + base, blocks.data(), static_cast<int>(blocks.size()));
      out.resize(base + static_cast<size_t>(std::max(made, 0)));
    });
  }

  // A partial block cannot be decoded: the frames share their bits.
  void Finish(std::vector<int16_t>&) override {}

  size_t MaxSamplesFor(size_t src_bytes) const override {
    return carry_.MaxBlocksFor(src_bytes) * kBlockSamples;
  }
  uint16_t Channels() const override { return 1; }
  uint32_t Rate() const override { return rate_; }

 private:
  GsmState gsm_;
  BlockCarry<uint8_t> carry_;
  uint32_t rate_;
};

class GsmEncoder final : public SampleEncoder {
 public:
  GsmEncoder() : carry_(kBlockSamples) {}

  void Encode(std::span<const int16_t> samples, std::vector<uint8_t>& out) override {
    carry_.Feed(samples, [&](std::span<const int16_t> blocks) { EncodeWhole(blocks, out); });
  }

  void Finish(std::vector<uint8_t>& out) override {
    carry_.PadAndFlush(0, [&](std::span<const int16_t> block) { EncodeWhole(block, out); });
  }

  size_t MaxBytesFor(size_t samples) const override {
    return carry_.MaxBlocksFor(samples) * kBlockBytes;
  }

 private:
  void EncodeWhole(std::span<const int16_t> samples, std::vector<uint8_t>& out) {
    const size_t base = out.size();
    out.resize(base + samples.size() / kBlockSamples * kBlockBytes);
    const int made = gsm0610_encode(gsm_.state, out.data() + base, samples.data(), static_cast<int>(samples.size()));
    out.resize(base + static_cast<size_t>(std::max(made, 0)));
  }

  GsmState gsm_;
  BlockCarry<int16_t> carry_;
};

}  // namespace

std::unique_ptr<SampleDecoder> MakeGsmDecoder(const WaveFormat& format) {
  return std::make_unique<GsmDecoder>(format);
}

std::unique_ptr<SampleEncoder> MakeGsmEncoder(const WaveFormat&) { return std::make_unique<GsmEncoder>(); }

}  // namespace dk6::audio
