#include "foundation/audio/wave_header.h"

#include <algorithm>
#include <cerrno>

#include "foundation/audio/audio_file_io.h"
#include "foundation/audio/riff_bytes.h"
#include "foundation/audio/riff_chunk.h"

namespace dk6 {
namespace {

// The "WAVECSC " text block must be shorter than this.
constexpr uint32_t kCscTextLimit = 552;

using riff::ReadChunkHeader;
using riff::ReadOutcome;

// The walker's state: one open file and where the failure message goes.
class Walker {
 public:
  Walker(std::string_view file, std::string& message) : file_(file), message_(message) {}

  // Records the failure; always false so that callers can return it.
  bool Fail(std::string_view text) {
    message_ = "Input file :" + std::string(file_) + std::string(text);
    return false;
  }

  // The 20-byte start, the format data, and the first chunk header after it.
  bool ReadStart(int fd, WaveHeader& header, int& kind, std::string& text) {
    uint8_t start[20];
    const int64_t got = ReadUpTo(fd, start, sizeof start);
    if (got < 0) return Fail(" - Missing RIFF or WAVEfmt (a)");
    if (got < 20) return Fail(" - Missing RIFF or WAVEfmt (b)");
    riff::SetStart(header, start);
    const std::string_view bytes(reinterpret_cast<const char*>(start), sizeof start);
    if (header.riff_id != "RIFF") return Fail(" - Missing \"RIFF\" Chunk");
    if (header.form_type != "WAVE") return Fail(" - Missing \"WAVEfmt\" Chunk");
    if (bytes.substr(8, 8) == "WAVECSC ") {
      kind = kWavKindCsc;
      if (!ReadCscBlock(fd, header, text)) return false;
    } else if (bytes.substr(8, 8) != "WAVEfmt ") {
      return Fail(" Missing \"WAVEfmt\" or \"WAVECSC\" Chunk");
    }
    if (header.format_size > kWaveFormatDataMax) return Fail(" - WAVEfmt missing wfmt (a)");
    const int64_t format_got = ReadUpTo(fd, header.format_data.data(), header.format_size);
    if (format_got < 0) return Fail(" - WAVEfmt missing wfmt (b)");
    if (format_got < header.format_size) return Fail(" - WAVEfmt missing wfmt (c)");
    switch (ReadChunkHeader(fd, header)) {
      case ReadOutcome::kFailed: return Fail(" - is not a WAV file - 6");
      case ReadOutcome::kShort: return Fail(" - is not a WAV file - 7");
      case ReadOutcome::kOk: return true;
    }
    return false;
  }

  // A chunk that is stepped over; the header then holds the next one.
  bool SkipChunk(int fd, WaveHeader& header, std::string_view name) {
    const std::string prefix = " - bad \"" + std::string(name) + "\" chunk ";
    if (!SeekForward(fd, header.chunk_size)) return Fail(prefix + "(a)");
    switch (ReadChunkHeader(fd, header)) {
      case ReadOutcome::kFailed: return Fail(prefix + "(b)");
      case ReadOutcome::kShort: return Fail(prefix + "(c)");
      case ReadOutcome::kOk: return true;
    }
    return false;
  }

  bool ReadDeedChunk(int fd, WaveHeader& header, std::string& text) {
    text.clear();
    const int64_t got = ReadAppend(fd, header.chunk_size, text);
    if (got < 0) return Fail(" - bad \"DEED\" chunk (a)");
    if (static_cast<uint64_t>(got) < header.chunk_size) return Fail(" -  bad \"DEED\" chunk (b)");
    switch (ReadChunkHeader(fd, header)) {
      case ReadOutcome::kFailed: return Fail(" -  bad \"DEED\" chunk (c)");
      case ReadOutcome::kShort: return Fail(" - bad \"DEED\" chunk (d)");
      case ReadOutcome::kOk: return true;
    }
    return false;
  }

 private:
  // The "WAVECSC " variant: a text block of the size at offset 16, one more
  // byte, then a "fmt " chunk whose size becomes the format size.
  bool ReadCscBlock(int fd, WaveHeader& header, std::string& text) {
    const uint32_t length = header.format_size;
    if (length >= kCscTextLimit) return Fail(" WAVECSC missing wfmt (a)");
    std::string block(length + 1, '\0');
    const int64_t got = ReadUpTo(fd, block.data(), block.size());
    if (got < 0) return Fail(" WAVECSC missing wfmt (b)");
    if (static_cast<size_t>(got) < block.size()) return Fail(" WAVECSC missing wfmt (c)");
    text = block.substr(0, length);
    std::replace(text.begin(), text.end(), '\0', ' ');
    if (ReadChunkHeader(fd, header) != ReadOutcome::kOk) return Fail(" WAVECSC missing wfmt (d)");
    if (header.chunk_id != "fmt ") return Fail(" - WAVECSC missing wfmt (e)");
    header.format_size = header.chunk_size;
    return true;
  }

  std::string_view file_;
  std::string& message_;
};

}  // namespace

audio::WaveFormat DecodeWaveFormat(const uint8_t* data, size_t size) {
  uint8_t fixed[18] = {};
  std::copy_n(data, std::min<size_t>(size, sizeof fixed), fixed);
  audio::WaveFormat format;
  format.tag = GetU16(fixed);
  format.channels = GetU16(fixed + 2);
  format.rate = GetU32(fixed + 4);
  format.avg_bytes = GetU32(fixed + 8);
  format.block_align = GetU16(fixed + 12);
  format.bits = GetU16(fixed + 14);
  if (size > 18) {
    const size_t extra = std::min<size_t>(GetU16(fixed + 16), size - 18);
    format.extra.assign(reinterpret_cast<const char*>(data) + 18, extra);
  }
  return format;
}

std::string EncodeWaveFormat(const audio::WaveFormat& format) {
  std::string bytes;
  PutU16(bytes, format.tag);
  PutU16(bytes, format.channels);
  PutU32(bytes, format.rate);
  PutU32(bytes, format.avg_bytes);
  PutU16(bytes, format.block_align);
  PutU16(bytes, format.bits);
  PutU16(bytes, static_cast<uint16_t>(format.extra.size()));
  bytes += format.extra;
  return bytes;
}

std::string ShortWaveHeader(const audio::WaveFormat& format, uint32_t riff_size, uint32_t audio_bytes) {
  std::string header = "RIFF";
  PutU32(header, riff_size);
  header += "WAVEfmt ";
  PutU32(header, 18);
  header += EncodeWaveFormat(format);
  header += "data";
  PutU32(header, audio_bytes);
  return header;
}

audio::WaveFormat WaveHeader::Format() const { return DecodeWaveFormat(format_data.data(), format_size); }

os::UniqueFd WavOpenEx(std::string_view file, std::string& message, WaveHeader& header, int& kind,
                       std::string& text, bool read_only) {
  message.clear();
  text.clear();
  kind = kWavKindPlain;
  header = WaveHeader{};
  os::UniqueFd fd = OpenAudioFile(file, read_only);
  if (!fd.valid()) {
    message = "Unable to open:" + std::string(file) + " Error:" + std::to_string(errno);
    return fd;
  }
  Walker walker(file, message);
  if (!walker.ReadStart(fd.get(), header, kind, text)) return os::UniqueFd{};
  if (header.chunk_id == "fact" && !walker.SkipChunk(fd.get(), header, "fact")) return os::UniqueFd{};
  if (header.chunk_id == "dviw") {
    kind = kWavKindDviw;
    if (!walker.SkipChunk(fd.get(), header, "dviw")) return os::UniqueFd{};
  }
  if (header.chunk_id == "DEED") {
    kind = kWavKindDeed;
    if (!walker.ReadDeedChunk(fd.get(), header, text)) return os::UniqueFd{};
  }
  if (header.chunk_id == "info" && !walker.SkipChunk(fd.get(), header, "info")) return os::UniqueFd{};
  if (header.chunk_id != "data") {
    walker.Fail(" - Missing \"data\" chunk");
    return os::UniqueFd{};
  }
  return fd;
}

os::UniqueFd WavOpen(std::string_view file, std::string& message, WaveHeader& header, bool read_only) {
  int kind = 0;
  std::string text;
  return WavOpenEx(file, message, header, kind, text, read_only);
}

bool ReadWavFormat(std::string_view file, std::string& message, audio::WaveFormat& format) {
  WaveHeader header;
  if (!WavOpen(file, message, header, true).valid()) return false;
  format = DecodeWaveFormat(header.format_data.data(), std::min<size_t>(header.format_size, 20));
  return true;
}

}  // namespace dk6
