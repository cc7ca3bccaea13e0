#include "foundation/audio/dvi_header.h"

#include <algorithm>

#include "foundation/audio/audio_file_io.h"
#include "foundation/audio/riff_bytes.h"
#include "foundation/audio/wave_header.h"
#include "foundation/util/number_text.h"

namespace dk6 {
namespace {

// A fixed-width text field ends at its first zero byte.
std::string FixedText(const DVIHeader& header, size_t offset, size_t width) {
  const auto* begin = reinterpret_cast<const char*>(header.data() + offset);
  const auto* end = std::find(begin, begin + width, '\0');
  return std::string(begin, end);
}

std::string FloatField(const DVIHeader& header, size_t offset) {
  return FloatToText(GetF64(header.data() + offset));
}

// GetDviwOffset of an open file positioned at its start.
uint64_t DviwOffsetOf(int fd) {
  uint8_t start[20];
  if (ReadUpTo(fd, start, sizeof start) != 20) return 0;
  if (!BufferStartsWith(start, 4, "RIFF") || !BufferStartsWith(start + 8, 8, "WAVEfmt ")) return 0;
  const uint32_t format_size = GetU32(start + 16);
  if (format_size > kWaveFormatDataMax) return 0;
  uint8_t format[kWaveFormatDataMax];
  uint8_t chunk[8];
  if (ReadUpTo(fd, format, format_size) != format_size) return 0;
  if (ReadUpTo(fd, chunk, sizeof chunk) != 8) return 0;
  if (BufferStartsWith(chunk, 4, "dviw")) return 28 + uint64_t{format_size};
  if (!BufferStartsWith(chunk, 4, "fact")) return 0;
  const uint32_t fact_size = GetU32(chunk + 4);
  if (!SeekForward(fd, fact_size)) return 0;
  if (ReadUpTo(fd, chunk, sizeof chunk) != 8) return 0;
  if (BufferStartsWith(chunk, 4, "dviw")) return 36 + uint64_t{format_size} + fact_size;
  return 0;
}

}  // namespace

uint64_t GetDviwOffset(std::string_view file) {
  os::UniqueFd fd = OpenAudioFile(file, true);
  if (!fd.valid()) return 0;
  return DviwOffsetOf(fd.get());
}

bool ReadDVIHeader(std::string_view file, DVIHeader& header) {
  os::UniqueFd fd = OpenAudioFile(file, true);
  if (!fd.valid()) return false;
  uint8_t signature[4];
  if (ReadUpTo(fd.get(), signature, sizeof signature) != 4) return false;
  uint64_t offset = 0;
  if (BufferStartsWith(signature, 4, "RIFF")) {
    // The same open file, so the offset belongs to the bytes read below.
    if (!SeekTo(fd.get(), 0)) return false;
    offset = DviwOffsetOf(fd.get());
    if (offset == 0) return false;
  } else if (!BufferStartsWith(signature, 4, "DVI7")) {
    return false;
  }
  if (!SeekTo(fd.get(), offset)) return false;
  return ReadUpTo(fd.get(), header.data(), header.size()) == static_cast<int64_t>(header.size());
}

DVIHeaderInfo UnpackDVIHeader(const DVIHeader& header) {
  DVIHeaderInfo info;
  info.Signature = FixedText(header, 0, 8);
  info.JobNumber = GetI32(header.data() + 12);
  info.DictationTime = GetI32(header.data() + 16);
  info.PriorityCode = header[22];
  info.AudioFormat = header[46];
  info.LocationText = FloatField(header, 270);
  info.DeptText = FloatField(header, 278);
  info.SubjectText = FloatField(header, 286);
  info.WorkTypeText = FloatField(header, 294);
  info.SpareText = FloatField(header, 302);
  info.AuthorText = FloatField(header, 310);
  info.ExtraText = FixedText(header, 350, 40);
  info.UserText1 = FloatField(header, 734);
  info.UserText2 = FloatField(header, 742);
  info.UserText3 = FloatField(header, 750);
  info.UserText4 = FloatField(header, 758);
  return info;
}

bool GetBriefDVIVoxHeader(std::string_view file, DVIHeaderInfo& info) {
  DVIHeader header{};
  if (!ReadDVIHeader(file, header)) return false;
  info = UnpackDVIHeader(header);
  return true;
}

}  // namespace dk6
