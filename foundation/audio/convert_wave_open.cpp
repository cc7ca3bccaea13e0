#include "foundation/audio/convert_wave_open.h"

#include <cerrno>

#include "foundation/audio/audio_file_io.h"
#include "foundation/audio/riff_bytes.h"
#include "foundation/audio/riff_chunk.h"

namespace dk6 {
namespace {

constexpr int kCodePcm16 = 4097;

using riff::ReadChunkHeader;
using riff::ReadOutcome;

// The reason a file is refused, or empty when it opened.
std::string Walk(int fd, WaveHeader& header) {
  uint8_t start[20];
  const int64_t got = ReadUpTo(fd, start, sizeof start);
  if (got < 0) return " - is not a WAV file - 1";
  if (got < 20) return " - is not a WAV file - 2";
  if (!BufferStartsWith(start, 4, "RIFF") || !BufferStartsWith(start + 8, 8, "WAVEfmt ")) {
    return " - is not a WAV file - 3";
  }
  riff::SetStart(header, start);
  if (header.format_size > kWaveFormatDataMax) return " - is not a WAV file - 3a";
  const int64_t format_got = ReadUpTo(fd, header.format_data.data(), header.format_size);
  if (format_got < 0) return " - is not a WAV file - 4";
  if (format_got < header.format_size) return " - is not a WAV file - 5";
  switch (ReadChunkHeader(fd, header)) {
    case ReadOutcome::kFailed: return " - is not a WAV file - 6";
    case ReadOutcome::kShort: return " - is not a WAV file - 7";
    case ReadOutcome::kOk: break;
  }
  for (std::string_view optional : {"fact", "dviw"}) {
    if (header.chunk_id != optional) continue;
    if (!SeekForward(fd, header.chunk_size)) return " - is not a WAV file - 7a";
    switch (ReadChunkHeader(fd, header)) {
      case ReadOutcome::kFailed: return " - is not a WAV file - 7b";
      case ReadOutcome::kShort: return " - is not a WAV file - 7c";
      case ReadOutcome::kOk: break;
    }
  }
  if (header.chunk_id != "data") return " - is not a WAV file - 8";
  return {};
}

}  // namespace

os::UniqueFd ConvertWaveOpen(std::string_view file, std::string& message, WaveHeader& header, bool read_only) {
  header = WaveHeader{};
  os::UniqueFd fd = OpenAudioFile(file, read_only);
  if (!fd.valid()) {
    message = "Unable to open:" + std::string(file) + " Error:" + std::to_string(errno);
    return fd;
  }
  const std::string refused = Walk(fd.get(), header);
  if (!refused.empty()) {
    message = "Input file :" + std::string(file) + refused;
    return os::UniqueFd{};
  }
  return fd;
}

int GetWaveFormatTag(std::string_view file, std::string& message) {
  WaveHeader header;
  if (!ConvertWaveOpen(file, message, header, true).valid()) return 0;
  return header.Format().tag;
}

bool IsWaveFormat(std::string_view file, int code) {
  std::string message;
  WaveHeader header;
  if (!ConvertWaveOpen(file, message, header, true).valid()) return false;
  const audio::WaveFormat format = header.Format();
  if (code == kCodePcm16) return format.tag == audio::kTagPcm && format.bits == 16;
  return format.tag == code;
}

}  // namespace dk6
