// Signals, formats and measures shared by the audio layer's tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/wave_format.h"

namespace dk6::audio::testing {

std::vector<int16_t> Sine(double hz, uint32_t rate, size_t count, double amplitude = 8000.0);
// A linear sweep from `from_hz` to `to_hz` over `count` samples.
std::vector<int16_t> Sweep(double from_hz, double to_hz, uint32_t rate, size_t count, double amplitude = 8000.0);
// Two channels interleaved.
std::vector<int16_t> Interleave(std::span<const int16_t> left, std::span<const int16_t> right);

std::vector<uint8_t> MuLawBytes(std::span<const int16_t> samples);
std::vector<int16_t> MuLawSamples(std::span<const uint8_t> bytes);
std::vector<uint8_t> S16Bytes(std::span<const int16_t> samples);
std::vector<int16_t> S16Samples(std::span<const uint8_t> bytes);

// Signal-to-noise ratio of `actual` against `reference` over their common
// length, leaving out `skip` samples at either end (codec start-up, filter
// edges).
double SnrDb(std::span<const int16_t> reference, std::span<const int16_t> actual, size_t skip = 0);
// The share of the signal's power that lies in a sinusoid of `hz`.
double ToneShare(std::span<const int16_t> samples, double hz, uint32_t rate);

WaveFormat Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t block_align,
                  std::string extra = {});
WaveFormat MuLaw(uint32_t rate = 8000);
WaveFormat ALaw(uint32_t rate = 8000);
WaveFormat Pcm(uint32_t rate, uint16_t bits, uint16_t channels = 1);
WaveFormat Oki(uint16_t tag, uint32_t rate = 8000);
WaveFormat Gsm();

struct Converted {
  int code = -1;
  std::vector<uint8_t> bytes;
};

// Opens a stream, hands it `src` in blocks of `block` bytes, then finishes it.
Converted Convert(const WaveFormat& from, const WaveFormat& to, std::span<const uint8_t> src,
                  size_t block = 2048);

}  // namespace dk6::audio::testing
