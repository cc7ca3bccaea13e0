// Steps shared by the two WAV openers; not used outside this folder.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/audio/audio_file_io.h"
#include "foundation/audio/riff_bytes.h"
#include "foundation/audio/wave_header.h"

namespace dk6::riff {

enum class ReadOutcome { kOk, kFailed, kShort };

// Reads an 8-byte chunk header into the header's last chunk fields.
inline ReadOutcome ReadChunkHeader(int fd, WaveHeader& header) {
  uint8_t bytes[8];
  const int64_t got = ReadUpTo(fd, bytes, sizeof bytes);
  if (got < 0) return ReadOutcome::kFailed;
  if (got < 8) return ReadOutcome::kShort;
  header.chunk_id.assign(reinterpret_cast<const char*>(bytes), 4);
  header.chunk_size = GetU32(bytes + 4);
  return ReadOutcome::kOk;
}

// Fills the fields of a file's first 20 bytes.
inline void SetStart(WaveHeader& header, const uint8_t (&start)[20]) {
  const std::string_view bytes(reinterpret_cast<const char*>(start), sizeof start);
  header.riff_id = bytes.substr(0, 4);
  header.riff_size = GetU32(start + 4);
  header.form_type = bytes.substr(8, 4);
  header.form_next = bytes.substr(12, 4);
  header.format_size = GetU32(start + 16);
}

}  // namespace dk6::riff
