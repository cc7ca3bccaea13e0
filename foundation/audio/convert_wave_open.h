// The converter's own WAV opener: stricter than WavOpen, it takes only a
// "WAVEfmt " header with optional "fact" and "dviw" chunks before "data".
#pragma once

#include <string>
#include <string_view>

#include "foundation/audio/wave_header.h"

namespace dk6 {

// Opens the file at its first audio byte; the header holds its first 20
// bytes, the format data and the "data" chunk header. An invalid descriptor
// and the reason in message on failure.
os::UniqueFd ConvertWaveOpen(std::string_view file, std::string& message, WaveHeader& header, bool read_only);

// The format tag of a WAV file; 0 when ConvertWaveOpen refuses it.
int GetWaveFormatTag(std::string_view file, std::string& message);

// True when the file's format tag is the code; 4097 means tag 1 (PCM) with
// 16 bits per sample. Only the tag is compared, so any PCM file is code 1.
bool IsWaveFormat(std::string_view file, int code);

}  // namespace dk6
