// Conversion speed as a multiple of real time on one core: the "x_realtime"
// counter is seconds of audio converted per second of CPU time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include "platform/audio/conversion_stream.h"
#include "platform/audio/g711.h"

namespace dk6::audio {
namespace {

constexpr size_t kBlock = 2048;  // what the WAV converter reads at a time

WaveFormat Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t block_align) {
  WaveFormat f;
  f.tag = tag;
  f.channels = channels;
  f.rate = rate;
  f.bits = bits;
  f.block_align = block_align;
  f.avg_bytes = rate * block_align;
  return f;
}

// A voice-like signal: two drifting tones.
int16_t Voice(double t) {
  return static_cast<int16_t>(6000 * std::sin(2 * std::numbers::pi * (300 + 40 * std::sin(t)) * t) +
                              2000 * std::sin(2 * std::numbers::pi * 1700 * t));
}

// Runs `src` through every stream in turn, block by block, and finishes them.
size_t ConvertChain(std::span<const uint8_t> src, const std::vector<std::pair<WaveFormat, WaveFormat>>& steps) {
  std::vector<std::unique_ptr<ConversionStream>> streams;
  for (const auto& [from, to] : steps) {
    std::unique_ptr<ConversionStream> stream;
    if (ConversionStream::Open(from, to, &stream) != kConvOk) return 0;
    streams.push_back(std::move(stream));
  }
  size_t produced = 0;
  std::vector<uint8_t> a;
  std::vector<uint8_t> b;
  auto pass_on = [&](size_t from_step, std::vector<uint8_t>& held) {
    for (size_t i = from_step; i < streams.size() && !held.empty(); ++i) {
      b.clear();
      streams[i]->Convert(held, b);
      held.swap(b);
    }
    produced += held.size();
  };
  for (size_t at = 0; at < src.size(); at += kBlock) {
    a.clear();
    streams[0]->Convert(src.subspan(at, std::min(kBlock, src.size() - at)), a);
    pass_on(1, a);
  }
  for (size_t i = 0; i < streams.size(); ++i) {
    a.clear();
    streams[i]->Finish(a);
    pass_on(i + 1, a);
  }
  return produced;
}

void Report(benchmark::State& state, double audio_seconds) {
  state.counters["x_realtime"] =
      benchmark::Counter(audio_seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MuLawHourTo256AndBack(benchmark::State& state) {
  const double seconds = 3600;
  std::vector<uint8_t> mulaw(static_cast<size_t>(seconds * 8000));
  for (size_t i = 0; i < mulaw.size(); ++i) mulaw[i] = LinearToMuLaw(Voice(static_cast<double>(i) / 8000));
  const WaveFormat mu = Format(kTagMuLaw, 1, 8000, 8, 1);
  const WaveFormat adpcm = Format(kTagRhetorexAdpcm, 1, 8000, 4, 1);
  for (auto _ : state) benchmark::DoNotOptimize(ConvertChain(mulaw, {{mu, adpcm}, {adpcm, mu}}));
  Report(state, seconds);
}
BENCHMARK(BM_MuLawHourTo256AndBack)->Unit(benchmark::kMillisecond);

void BM_StereoCdMinuteToMuLaw(benchmark::State& state) {
  const double seconds = 60;
  std::vector<uint8_t> pcm;
  for (size_t i = 0; i < static_cast<size_t>(seconds * 44100); ++i) {
    const auto s = static_cast<uint16_t>(Voice(static_cast<double>(i) / 44100));
    for (int channel = 0; channel < 2; ++channel) {
      pcm.push_back(static_cast<uint8_t>(s & 0xFF));
      pcm.push_back(static_cast<uint8_t>(s >> 8));
    }
  }
  const WaveFormat cd = Format(kTagPcm, 2, 44100, 16, 4);
  const WaveFormat mu = Format(kTagMuLaw, 1, 8000, 8, 1);
  for (auto _ : state) benchmark::DoNotOptimize(ConvertChain(pcm, {{cd, mu}}));
  Report(state, seconds);
}
BENCHMARK(BM_StereoCdMinuteToMuLaw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dk6::audio
