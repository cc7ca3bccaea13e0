// The format block of a WAV "fmt " chunk, as the audio layer passes it around.
#pragma once

#include <cstdint>
#include <string>

namespace dk6::audio {

// Format tags the system knows by number.
inline constexpr uint16_t kTagPcm = 1;
inline constexpr uint16_t kTagMsAdpcm = 2;
inline constexpr uint16_t kTagFloat = 3;
inline constexpr uint16_t kTagALaw = 6;
inline constexpr uint16_t kTagMuLaw = 7;
inline constexpr uint16_t kTagOkiAdpcm = 16;
inline constexpr uint16_t kTagImaAdpcm = 17;
inline constexpr uint16_t kTagDialogicOki = 23;
inline constexpr uint16_t kTagGsm610 = 49;
inline constexpr uint16_t kTagG721 = 64;
inline constexpr uint16_t kTagMp3 = 85;
inline constexpr uint16_t kTagG726 = 100;
inline constexpr uint16_t kTagRhetorexAdpcm = 256;  // 4-bit OKI/Dialogic ADPCM at 8 kHz here
inline constexpr uint16_t kTagExtensible = 0xFFFE;

struct WaveFormat {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;         // samples per second
  uint32_t avg_bytes = 0;    // bytes per second
  uint16_t block_align = 0;
  uint16_t bits = 0;         // bits per sample (0 for GSM)
  std::string extra;         // the cbSize bytes after the 16-byte block, as stored
                             // (the cbSize field itself is not part of them)
};

}  // namespace dk6::audio
