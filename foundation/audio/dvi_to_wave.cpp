#include "foundation/audio/dvi_to_wave.h"

#include <cerrno>
#include <cstdint>
#include <limits>

#include "foundation/audio/audio_file_io.h"
#include "foundation/audio/dvi_header.h"
#include "foundation/audio/riff_bytes.h"
#include "foundation/audio/wave_header.h"

namespace dk6 {
namespace {

std::string ErrorText(std::string_view what, std::string_view file, int error) {
  return std::string(what) + std::string(file) + "Error = " + std::to_string(error);
}

std::string WavHeaderFor(uint32_t audio_bytes, int kind) {
  audio::WaveFormat format;
  format.channels = 1;
  format.rate = 8000;
  format.block_align = 1;
  if (kind == kDviAudioMuLaw) {
    format.tag = audio::kTagMuLaw;
    format.avg_bytes = 8000;
    format.bits = 8;
  } else {
    format.tag = audio::kTagRhetorexAdpcm;
    format.avg_bytes = 4000;
    format.bits = 4;
  }
  return ShortWaveHeader(format, audio_bytes + kShortWaveHeaderSize - 8, audio_bytes);
}

}  // namespace

bool ConvertDVIToWave(std::string_view dvi, std::string_view wav, std::string& message, int kind) {
  message = "OK";
  os::UniqueFd source = OpenAudioFile(dvi, true);
  if (!source.valid()) {
    message = ErrorText("Could not open file:", dvi, errno);
    return false;
  }
  TargetFile target;
  if (!target.Create(wav)) {
    message = ErrorText("Could not open file:", wav, errno);
    return false;
  }
  const int64_t size = SizeOf(source.get());
  if (size < static_cast<int64_t>(kDviHeaderSize)) {
    message = "File Size < DVI Header:" + std::string(dvi);
    return false;
  }
  uint8_t signature[4];
  if (ReadUpTo(source.get(), signature, sizeof signature) != 4 || !BufferStartsWith(signature, 4, "DVI7")) {
    message = "Not a DVI file:" + std::string(dvi);
    return false;
  }
  const uint64_t audio_bytes = static_cast<uint64_t>(size) - kDviHeaderSize;
  if (audio_bytes > std::numeric_limits<uint32_t>::max() - kShortWaveHeaderSize) {
    message = "File too large for a WAV file:" + std::string(dvi);
    return false;
  }
  if (!SeekTo(source.get(), kDviHeaderSize)) {
    message = ErrorText("Could not SetFilePointer:", dvi, errno);
    return false;
  }
  if (!WriteAll(target.fd(), WavHeaderFor(static_cast<uint32_t>(audio_bytes), kind))) {
    message = ErrorText("Could not write to file:", wav, errno);
    return false;
  }
  if (int error = 0; !CopyExactly(source.get(), target.fd(), audio_bytes, error)) {
    message = "Unable To Read/Write:" + std::to_string(error);
    return false;
  }
  if (const int error = target.Commit()) {
    message = ErrorText("Could not write to file:", wav, error);
    return false;
  }
  return true;
}

}  // namespace dk6
