// Audio made by libsndfile in memory, as an independent encoder of the
// formats the layer only decodes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/wave_format.h"

namespace dk6::audio::testing {

struct EncodedAudio {
  WaveFormat format;
  std::vector<uint8_t> data;  // the data chunk's bytes
  std::vector<uint8_t> file;  // the whole file
};

// What libsndfile itself decodes from a whole file (interleaved).
std::vector<int16_t> ReadWithSndfile(std::span<const uint8_t> file);

// A WAV file written by libsndfile (`sf_format` is SF_FORMAT_WAV | a
// subtype), taken apart into its format and data.
EncodedAudio WriteWav(int sf_format, uint32_t rate, uint16_t channels, std::span<const int16_t> interleaved);

// An MP3 stream wrapped the way MP3-in-WAV files carry it (tag 85).
EncodedAudio WriteMp3Wav(uint32_t rate, uint16_t channels, std::span<const int16_t> interleaved);

// Headerless OKI/Dialogic ADPCM, as libsndfile writes and reads VOX files.
std::vector<uint8_t> WriteVox(uint32_t rate, std::span<const int16_t> samples);
std::vector<int16_t> ReadVox(uint32_t rate, std::span<const uint8_t> bytes);

}  // namespace dk6::audio::testing
