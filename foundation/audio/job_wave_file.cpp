#include "foundation/audio/job_wave_file.h"

#include <cerrno>
#include <exception>
#include <limits>

#include "foundation/audio/audio_file_io.h"
#include "foundation/audio/job_xml.h"
#include "foundation/audio/riff_bytes.h"
#include "foundation/audio/wave_header.h"

namespace dk6 {
namespace {

constexpr size_t kVoxCopyBlock = 2048;
constexpr uint32_t kDefaultBytesPerSecond = 4000;

// Block align and bytes per second follow from the channels and the bits,
// so that multi-channel or deep PCM is described as it is stored.
audio::WaveFormat JobWavFormat(const audio::WaveFormat& source) {
  audio::WaveFormat format;
  format.tag = source.tag;
  format.channels = source.channels == 0 ? 1 : source.channels;
  format.rate = source.rate;
  format.bits = source.bits;
  const uint32_t bytes_per_sample = source.bits <= 8 ? 1 : (source.bits + 7u) / 8u;
  format.block_align = static_cast<uint16_t>(format.channels * bytes_per_sample);
  format.avg_bytes = static_cast<uint32_t>(uint64_t{format.channels} * source.bits * source.rate / 8);
  return format;
}

std::string JobWavHeader(const audio::WaveFormat& format, uint32_t audio_bytes, uint32_t text_bytes) {
  // The RIFF size also covers the DXML chunk after the audio (8 + text).
  return ShortWaveHeader(format, audio_bytes + text_bytes + kShortWaveHeaderSize, audio_bytes);
}

bool ReadDxmlChunk(int fd, std::string_view file, std::string& text, std::string& message) {
  const std::string name(file);
  uint8_t chunk[8];
  const int64_t got = ReadUpTo(fd, chunk, sizeof chunk);
  if (got < 0) {
    message = "WAV FILE has no XML(b): " + name;
    return false;
  }
  if (got < 8) {
    message = "WAV FILE has no XML(c): " + name;
    return false;
  }
  if (!BufferStartsWith(chunk, 4, "DXML")) {
    message = "WAV FILE missing DXML: " + name;
    return false;
  }
  const int32_t length = GetI32(chunk + 4);
  if (length < 0) {
    message = "Exception:Range check error";
    return false;
  }
  const int64_t text_got = ReadAppend(fd, static_cast<uint64_t>(length), text);
  if (text_got < 0) {
    message = "WAV FILE has not enough XML(a): " + name;
    return false;
  }
  if (text_got < length) {
    message = "WAV FILE has not enough XML(b): " + name;
    return false;
  }
  return true;
}

}  // namespace

bool ReadWavJobXML(std::string_view file, std::string& text, std::string& message) {
  message = "OK";
  text.clear();
  try {
    WaveHeader header;
    os::UniqueFd fd = WavOpen(file, message, header, true);
    if (!fd.valid()) return false;
    if (!SeekForward(fd.get(), header.chunk_size)) {
      message = "WAV FILE has no XML(a): " + std::string(file);
      return false;
    }
    if (!ReadDxmlChunk(fd.get(), file, text, message)) {
      text.clear();
      return false;
    }
    return true;
  } catch (const std::exception& error) {
    text.clear();
    message = std::string("Exception:") + error.what();
    return false;
  }
}

bool WriteDictalonXMLString(int fd, std::string_view text) {
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  std::string chunk = "DXML";
  PutU32(chunk, static_cast<uint32_t>(text.size()));
  return WriteAll(fd, chunk) && WriteAll(fd, text);
}

bool Vox2DictalonWav(std::string_view raw, std::string_view wav, const JobRec& record, std::string& message,
                     const audio::WaveFormat& format) {
  const auto fail = [&message](std::string_view what, std::string_view file, int error) {
    message = "Vox2DictalonWav: " + std::string(what) + std::string(file) + "Error = " + std::to_string(error);
    return false;
  };
  os::UniqueFd source = OpenAudioFile(raw, true);
  if (!source.valid()) return fail("Could not open file:", raw, errno);
  TargetFile target;
  if (!target.Create(wav)) return fail("Could not open file:", wav, errno);
  const int64_t size = SizeOf(source.get());
  if (size < 0) return fail("Could not open file:", raw, errno);
  const std::string text = BuildJobXMLString(record);
  // The RIFF size covers audio, text and header and must fit 32 bits.
  if (static_cast<uint64_t>(size) + text.size() > std::numeric_limits<uint32_t>::max() - kShortWaveHeaderSize) {
    return fail("Could not write to file:", wav, EFBIG);
  }
  const auto audio_bytes = static_cast<uint32_t>(size);
  if (!WriteAll(target.fd(), JobWavHeader(JobWavFormat(format), audio_bytes, static_cast<uint32_t>(text.size())))) {
    return fail("Could not write to file:", wav, errno);
  }
  if (int error = 0; !CopyExactly(source.get(), target.fd(), audio_bytes, error)) {
    message = "Vox2DictalonWav:Unable To Read/Write:" + std::to_string(error);
    return false;
  }
  if (!WriteDictalonXMLString(target.fd(), text)) return fail("Could not WriteDictalonXMLString:", wav, errno);
  if (const int error = target.Commit()) return fail("Could not write to file:", wav, error);
  return true;
}

bool WavToVox(std::string_view wav, std::string_view raw, int32_t& seconds, std::string& message) {
  WaveHeader header;
  os::UniqueFd source = WavOpen(wav, message, header, true);
  if (!source.valid()) {
    message = "WavToVox:" + std::string(wav) + ":" + message;
    return false;
  }
  TargetFile target;
  if (!target.Create(raw)) {
    message = "WavToVox: Create OutFile" + std::string(raw);
    return false;
  }
  const uint32_t per_second = header.Format().avg_bytes;
  seconds = static_cast<int32_t>(header.chunk_size / (per_second == 0 ? kDefaultBytesPerSecond : per_second));
  uint8_t block[kVoxCopyBlock];
  for (uint32_t left = header.chunk_size; left > 0;) {
    const size_t want = left < kVoxCopyBlock ? left : kVoxCopyBlock;
    const int64_t got = ReadUpTo(source.get(), block, want);
    if (got < 0) {
      message = "WavToVox: Can not read file: " + std::string(wav);
      return false;
    }
    if (!WriteAll(target.fd(), block, static_cast<size_t>(got))) {
      message = "WavToVox: Can not write file: " + std::string(raw);
      return false;
    }
    // The audio ends early: what the file holds is all there is.
    if (static_cast<size_t>(got) < want) break;
    left -= static_cast<uint32_t>(want);
  }
  if (target.Commit() != 0) {
    message = "WavToVox: Can not write file: " + std::string(raw);
    return false;
  }
  return true;
}

}  // namespace dk6
