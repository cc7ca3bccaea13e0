#include "tests/platform/audio/audio_fixtures.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "platform/audio/conversion_stream.h"
#include "platform/audio/g711.h"

namespace dk6::audio::testing {

std::vector<int16_t> Sine(double hz, uint32_t rate, size_t count, double amplitude) {
  std::vector<int16_t> out(count);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * t)));
  }
  return out;
}

std::vector<int16_t> Sweep(double from_hz, double to_hz, uint32_t rate, size_t count, double amplitude) {
  std::vector<int16_t> out(count);
  const double seconds = static_cast<double>(count) / rate;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double phase = 2 * std::numbers::pi * (from_hz * t + (to_hz - from_hz) * t * t / (2 * seconds));
    out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(phase)));
  }
  return out;
}

std::vector<int16_t> Interleave(std::span<const int16_t> left, std::span<const int16_t> right) {
  std::vector<int16_t> out;
  for (size_t i = 0; i < std::min(left.size(), right.size()); ++i) {
    out.push_back(left[i]);
    out.push_back(right[i]);
  }
  return out;
}

std::vector<uint8_t> MuLawBytes(std::span<const int16_t> samples) {
  std::vector<uint8_t> out;
  for (const int16_t s : samples) out.push_back(LinearToMuLaw(s));
  return out;
}

std::vector<int16_t> MuLawSamples(std::span<const uint8_t> bytes) {
  std::vector<int16_t> out;
  for (const uint8_t b : bytes) out.push_back(MuLawToLinear(b));
  return out;
}

std::vector<uint8_t> S16Bytes(std::span<const int16_t> samples) {
  std::vector<uint8_t> out;
  for (const int16_t s : samples) {
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xFF));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  return out;
}

std::vector<int16_t> S16Samples(std::span<const uint8_t> bytes) {
  std::vector<int16_t> out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) out.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
  return out;
}

double SnrDb(std::span<const int16_t> reference, std::span<const int16_t> actual, size_t skip) {
  const size_t n = std::min(reference.size(), actual.size());
  double signal = 0;
  double noise = 0;
  for (size_t i = skip; i + skip < n; ++i) {
    signal += static_cast<double>(reference[i]) * reference[i];
    const double d = static_cast<double>(reference[i]) - actual[i];
    noise += d * d;
  }
  if (noise == 0) return 200;
  return 10 * std::log10(signal / noise);
}

double ToneShare(std::span<const int16_t> samples, double hz, uint32_t rate) {
  double c = 0;
  double s = 0;
  double total = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const double w = 2 * std::numbers::pi * hz * static_cast<double>(i) / rate;
    c += samples[i] * std::cos(w);
    s += samples[i] * std::sin(w);
    total += static_cast<double>(samples[i]) * samples[i];
  }
  if (total == 0) return 0;
  return 2 * (c * c + s * s) / static_cast<double>(samples.size()) / total;
}

WaveFormat Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t block_align,
                  std::string extra) {
  WaveFormat f;
  f.tag = tag;
  f.channels = channels;
  f.rate = rate;
  f.bits = bits;
  f.block_align = block_align;
  f.avg_bytes = bits >= 8 ? rate * block_align : rate * channels * bits / 8;
  f.extra = std::move(extra);
  return f;
}

WaveFormat MuLaw(uint32_t rate) { return Format(kTagMuLaw, 1, rate, 8, 1); }
WaveFormat ALaw(uint32_t rate) { return Format(kTagALaw, 1, rate, 8, 1); }

WaveFormat Pcm(uint32_t rate, uint16_t bits, uint16_t channels) {
  return Format(kTagPcm, channels, rate, bits, static_cast<uint16_t>(channels * ((bits + 7) / 8)));
}

WaveFormat Oki(uint16_t tag, uint32_t rate) { return Format(tag, 1, rate, 4, 1); }

WaveFormat Gsm() {
  WaveFormat f = Format(kTagGsm610, 1, 8000, 0, 65, std::string("\x40\x01", 2));
  f.avg_bytes = 1625;
  return f;
}

Converted Convert(const WaveFormat& from, const WaveFormat& to, std::span<const uint8_t> src, size_t block) {
  Converted result;
  std::unique_ptr<ConversionStream> stream;
  result.code = ConversionStream::Open(from, to, &stream);
  if (result.code != kConvOk) return result;
  for (size_t at = 0; at < src.size(); at += block) {
    stream->Convert(src.subspan(at, std::min(block, src.size() - at)), result.bytes);
  }
  stream->Finish(result.bytes);
  return result;
}

}  // namespace dk6::audio::testing
