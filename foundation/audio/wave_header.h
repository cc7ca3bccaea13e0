// foundation/audio: the system's audio files. Readers and writers of WAV
// headers (this file), DVI device headers (dvi_header.h, dvi_to_wave.h), job
// records and job WAV files (job_record.h, job_xml.h, job_wave_file.h), and
// the WAV converter TConvertWave (convert_wave.h) over the codec layer of
// platform/audio. Every header is read and written field by field,
// little-endian, and no size claimed by a file is allocated before the file
// has shown that it holds those bytes.
//
// This file: the tolerant RIFF walker that every reader of WAV files uses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/audio/audio_file_io.h"
#include "platform/audio/wave_format.h"

namespace dk6 {

// Format data kept from a "fmt " chunk; larger chunks are refused.
inline constexpr size_t kWaveFormatDataMax = 129;

// What WavOpenEx read: the file's first 20 bytes, the format data and the
// last chunk header (after a successful open "data" and the audio size).
struct WaveHeader {
  std::string riff_id;      // "RIFF"
  uint32_t riff_size = 0;
  std::string form_type;    // "WAVE"
  std::string form_next;    // "fmt " or, for the "WAVECSC " variant, "CSC "
  uint32_t format_size = 0; // for the "WAVECSC " variant: the size of its "fmt " chunk
  std::array<uint8_t, kWaveFormatDataMax> format_data{};  // the first format_size bytes are the file's
  std::string chunk_id;
  uint32_t chunk_size = 0;

  // The WAVEFORMATEX of the format data (fields the chunk lacks are 0; the
  // extra bytes are those the chunk holds, at most its extra size).
  audio::WaveFormat Format() const;
};

// Kinds of WAV file that WavOpenEx reports; a later chunk overrides an
// earlier kind.
inline constexpr int kWavKindPlain = 0;
inline constexpr int kWavKindDviw = 1;   // with a "dviw" chunk (DVI device header)
inline constexpr int kWavKindDeed = 2;   // with a "DEED" chunk
inline constexpr int kWavKindCsc = 3;    // the "WAVECSC " variant

// The WAVEFORMATEX of `size` bytes of format data.
audio::WaveFormat DecodeWaveFormat(const uint8_t* data, size_t size);

// The 18 bytes of a WAVEFORMATEX (extra size = the extra bytes' count)
// followed by the extra bytes.
std::string EncodeWaveFormat(const audio::WaveFormat& format);

// The 46-byte header the system writes: "RIFF" with `riff_size`, "WAVEfmt "
// with an 18-byte format (no extra bytes), "data" with `audio_bytes`.
inline constexpr uint32_t kShortWaveHeaderSize = 46;
std::string ShortWaveHeader(const audio::WaveFormat& format, uint32_t riff_size, uint32_t audio_bytes);

// Checks a WAV file and leaves it open at its first audio byte. Accepts a
// "fmt " chunk (or the "WAVECSC " text block and its "fmt " chunk), then
// optional "fact", "dviw", "DEED" and "info" chunks in that order, then
// "data". On failure the descriptor is invalid and the message says why;
// on success the message is empty. `text` is the "WAVECSC " text block (zero
// bytes as blanks) or the "DEED" chunk's body. Read-only opens for reading,
// otherwise for reading and writing.
os::UniqueFd WavOpenEx(std::string_view file, std::string& message, WaveHeader& header, int& kind,
                       std::string& text, bool read_only);

// WavOpenEx without kind and chunk text.
os::UniqueFd WavOpen(std::string_view file, std::string& message, WaveHeader& header, bool read_only);

// The format of a WAV file, from the first 20 bytes of its format data (so
// at most 2 extra bytes); the file is closed again. False with the opener's
// message.
bool ReadWavFormat(std::string_view file, std::string& message, audio::WaveFormat& format);

}  // namespace dk6
