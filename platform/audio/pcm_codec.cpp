// Linear PCM of any depth and IEEE float, in and out.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/block_carry.h"
#include "platform/audio/sample_codec.h"

namespace dk6::audio {
namespace {

// Samples are little-endian and left-justified in containers of 1 to 4
// bytes; 8-bit samples are unsigned. Only the top 16 bits are kept.
class PcmDecoder final : public SampleDecoder {
 public:
  explicit PcmDecoder(const WaveFormat& f)
      : carry_(f.block_align), container_((f.bits + 7u) / 8u), channels_(f.channels), rate_(f.rate) {}

  void Decode(std::span<const uint8_t> src, std::vector<int16_t>& out) override {
    carry_.Feed(src, [&](std::span<const uint8_t> frames) {
      const size_t count = frames.size() / container_;
      const size_t base = out.size();
      out.resize(base + count);
      int16_t* dst = out.data() + base;
      const uint8_t* p = frames.data();
      switch (container_) {
        case 1:
          for (size_t i = 0; i < count; ++i) dst[i] = static_cast<int16_t>((p[i] - 128) * 256);
          break;
        default:
          // The two most significant bytes of each container.
          for (size_t i = 0; i < count; ++i, p += container_) {
            dst[i] = static_cast<int16_t>(p[container_ - 2] | p[container_ - 1] << 8);
          }
          break;
      }
    });
  }

  void Finish(std::vector<int16_t>&) override {}

  size_t MaxSamplesFor(size_t src_bytes) const override {
    return carry_.MaxBlocksFor(src_bytes) * channels_;
  }
  uint16_t Channels() const override { return channels_; }
  uint32_t Rate() const override { return rate_; }

 private:
  BlockCarry<uint8_t> carry_;
  size_t container_;
  uint16_t channels_;
  uint32_t rate_;
};

// Clipped before rounding: lround gives no usable value for infinities or
// anything beyond the range of long.
int16_t FromFloat(double v) {
  if (!(v == v)) return 0;  // NaN
  return static_cast<int16_t>(std::lround(std::clamp(v * 32768.0, -32768.0, 32767.0)));
}

class FloatDecoder final : public SampleDecoder {
 public:
  explicit FloatDecoder(const WaveFormat& f)
      : carry_(f.block_align), wide_(f.bits == 64), channels_(f.channels), rate_(f.rate) {}

  void Decode(std::span<const uint8_t> src, std::vector<int16_t>& out) override {
    carry_.Feed(src, [&](std::span<const uint8_t> frames) {
      const size_t width = wide_ ? 8 : 4;
      for (size_t at = 0; at < frames.size(); at += width) {
        if (wide_) {
          double v;
          std::memcpy(&v, frames.data() + at, sizeof v);
          out.push_back(FromFloat(v));
        } else {
          float v;
          std::memcpy(&v, frames.data() + at, sizeof v);
          out.push_back(FromFloat(v));
        }
      }
    });
  }

  void Finish(std::vector<int16_t>&) override {}

  size_t MaxSamplesFor(size_t src_bytes) const override {
    return carry_.MaxBlocksFor(src_bytes) * channels_;
  }
  uint16_t Channels() const override { return channels_; }
  uint32_t Rate() const override { return rate_; }

 private:
  BlockCarry<uint8_t> carry_;
  bool wide_;
  uint16_t channels_;
  uint32_t rate_;
};

class PcmEncoder final : public SampleEncoder {
 public:
  explicit PcmEncoder(const WaveFormat& f) : eight_bit_(f.bits == 8) {}

  void Encode(std::span<const int16_t> samples, std::vector<uint8_t>& out) override {
    const size_t base = out.size();
    if (eight_bit_) {
      out.resize(base + samples.size());
      uint8_t* dst = out.data() + base;
      for (size_t i = 0; i < samples.size(); ++i) {
        // Rounded to the nearest 8-bit step.
        dst[i] = static_cast<uint8_t>(std::min((samples[i] + 32768 + 128) >> 8, 255));
      }
    } else {
      out.resize(base + samples.size() * 2);
      uint8_t* dst = out.data() + base;
      for (size_t i = 0; i < samples.size(); ++i) {
        const auto v = static_cast<uint16_t>(samples[i]);
        dst[2 * i] = static_cast<uint8_t>(v & 0xFF);
        dst[2 * i + 1] = static_cast<uint8_t>(v >> 8);
      }
    }
  }

  void Finish(std::vector<uint8_t>&) override {}

  size_t MaxBytesFor(size_t samples) const override { return samples * (eight_bit_ ? 1 : 2); }

 private:
  bool eight_bit_;
};

}  // namespace

std::unique_ptr<SampleDecoder> MakePcmDecoder(const WaveFormat& format) {
  return std::make_unique<PcmDecoder>(format);
}

std::unique_ptr<SampleDecoder> MakeFloatDecoder(const WaveFormat& format) {
  return std::make_unique<FloatDecoder>(format);
}

std::unique_ptr<SampleEncoder> MakePcmEncoder(const WaveFormat& format) {
  return std::make_unique<PcmEncoder>(format);
}

}  // namespace dk6::audio
