// WAV, DVI and raw audio files built in code for the audio tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace dk6::testing {

inline std::string U16(uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

inline std::string U32(uint32_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  return bytes;
}

inline uint32_t ReadU32(std::string_view bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
  return value;
}

inline uint16_t ReadU16(std::string_view bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) | (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

// An 18-byte WAVEFORMATEX followed by the extra bytes.
inline std::string FormatBytes(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avg_bytes, uint16_t block_align,
                               uint16_t bits, std::string_view extra = {}) {
  return U16(tag) + U16(channels) + U32(rate) + U32(avg_bytes) + U16(block_align) + U16(bits) +
         U16(static_cast<uint16_t>(extra.size())) + std::string(extra);
}

inline std::string MuLawFormat() { return FormatBytes(7, 1, 8000, 8000, 1, 8); }

// A chunk: id, size, body (no pad byte, as the system's files have none).
inline std::string Chunk(std::string_view id, std::string_view body) {
  return std::string(id) + U32(static_cast<uint32_t>(body.size())) + std::string(body);
}

// "RIFF" with the right size, "WAVE", then the chunks as given.
inline std::string Riff(std::initializer_list<std::string> chunks) {
  std::string body = "WAVE";
  for (const std::string& chunk : chunks) body += chunk;
  return "RIFF" + U32(static_cast<uint32_t>(body.size())) + body;
}

// A plain WAV file of the format and audio.
inline std::string WavFile(std::string_view format, std::string_view audio) {
  return Riff({Chunk("fmt ", format), Chunk("data", audio)});
}

// Distinct audio bytes: n bytes of a repeating ramp.
inline std::string Ramp(size_t n, unsigned step = 7) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * step + 3) & 0xFF);
  return bytes;
}

// Standard G.711 mu-law, written out here so that the converter is checked
// against an independent implementation.
inline int16_t MuLawToLinear(uint8_t code) {
  const int u = ~code & 0xFF;
  int t = ((u & 0x0F) << 3) + 0x84;
  t <<= (u & 0x70) >> 4;
  return static_cast<int16_t>((u & 0x80) ? (0x84 - t) : (t - 0x84));
}

inline uint8_t LinearToMuLaw(int16_t sample) {
  constexpr int kBias = 0x84;
  constexpr int kClip = 32635;
  int value = sample;
  const int sign = value < 0 ? 0x80 : 0;
  if (value < 0) value = -value;
  if (value > kClip) value = kClip;
  value += kBias;
  int exponent = 7;
  for (int mask = 0x4000; (value & mask) == 0 && exponent > 0; mask >>= 1) --exponent;
  const int mantissa = (value >> (exponent + 3)) & 0x0F;
  return static_cast<uint8_t>(~(sign | (exponent << 4) | mantissa));
}

// n samples of a sine of the frequency at 8000 Hz, as 16-bit little-endian.
inline std::string SinePcm16(size_t n, double frequency, double amplitude, uint32_t rate = 8000) {
  std::string bytes;
  for (size_t i = 0; i < n; ++i) {
    const double value = amplitude * std::sin(2 * M_PI * frequency * static_cast<double>(i) / rate);
    bytes += U16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(value))));
  }
  return bytes;
}

inline std::string SineMuLaw(size_t n, double frequency, double amplitude) {
  std::string bytes;
  for (size_t i = 0; i < n; ++i) {
    const double value = amplitude * std::sin(2 * M_PI * frequency * static_cast<double>(i) / 8000);
    bytes.push_back(static_cast<char>(LinearToMuLaw(static_cast<int16_t>(std::lround(value)))));
  }
  return bytes;
}

}  // namespace dk6::testing
