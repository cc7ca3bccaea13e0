#include "foundation/audio/convert_wave.h"

#include <cerrno>
#include <exception>
#include <limits>
#include <span>
#include <thread>

#include "foundation/audio/acm_errors.h"
#include "foundation/audio/convert_wave_open.h"
#include "foundation/audio/debug_log.h"
#include "foundation/audio/job_wave_file.h"
#include "foundation/audio/job_xml.h"
#include "foundation/audio/riff_bytes.h"

namespace dk6 {
namespace {

constexpr uint32_t kDefaultBytesPerSecond = 4000;

audio::WaveFormat MonoFormat(uint16_t tag, uint32_t rate, uint32_t avg_bytes, uint16_t block_align, uint16_t bits) {
  audio::WaveFormat format;
  format.tag = tag;
  format.channels = 1;
  format.rate = rate;
  format.avg_bytes = avg_bytes;
  format.block_align = block_align;
  format.bits = bits;
  return format;
}

const audio::WaveFormat kInitialFormat = MonoFormat(audio::kTagPcm, 22050, 22050, 1, 8);

}  // namespace

TConvertWave::TConvertWave() : source_format_(kInitialFormat), target_format_(kInitialFormat) {}

TConvertWave::~TConvertWave() = default;

void TConvertWave::SetTargetFormat(int code) {
  switch (code) {
    case audio::kTagMuLaw:
      target_format_ = MonoFormat(audio::kTagMuLaw, 8000, 8000, 1, 8);
      WriteDebugLog("zConvertWave:WAVE_FORMAT_CCIT_MULAW");
      break;
    case audio::kTagGsm610:
      target_format_ = MonoFormat(audio::kTagGsm610, 8000, 1625, 65, 0);
      target_format_.extra.clear();
      PutU16(target_format_.extra, 320);  // samples per block
      break;
    case 112: target_format_ = MonoFormat(112, 8000, 600, 12, 16); break;
    case 113: target_format_ = MonoFormat(113, 8000, 1850, 37, 16); break;
    case 114: target_format_ = MonoFormat(114, 8000, 2312, 37, 16); break;
    case 115: target_format_ = MonoFormat(115, 8000, 2687, 43, 16); break;
    case audio::kTagRhetorexAdpcm:
      target_format_ = MonoFormat(audio::kTagRhetorexAdpcm, 8000, 4000, 1, 4);
      break;
    case kTargetPcm16At8000: target_format_ = MonoFormat(audio::kTagPcm, 8000, 16000, 2, 16); break;
    case kTargetPcm16At11025: target_format_ = MonoFormat(audio::kTagPcm, 11025, 22050, 2, 16); break;
    default: target_format_ = MonoFormat(audio::kTagPcm, 8000, 8000, 1, 8); break;
  }
}

bool TConvertWave::OpenSource(std::string_view file, os::UniqueFd& fd) {
  fd = ConvertWaveOpen(file, result_text_, source_header_, true);
  if (!fd.valid()) return false;
  source_format_ = source_header_.Format();
  remaining_ = source_header_.chunk_size;
  return true;
}

bool TConvertWave::CreateTarget(std::string_view file, TargetFile& target) {
  if (target.Create(file)) return true;
  result_text_ = "CreateTarget: Unable to create:" + std::string(file) + " Error:" + std::to_string(errno);
  return false;
}

void TConvertWave::OpenStream() {
  std::unique_ptr<audio::ConversionStream> stream;
  RaiseACMError("acmStreamOpen:", audio::ConversionStream::Open(source_format_, target_format_, &stream));
  const size_t destination = stream->OutputSizeFor(kSourceBlockSize);
  if (destination > std::numeric_limits<uint32_t>::max()) RaiseACMError("acmStreamSize:", audio::kConvBadParameter);
  destination_block_size_ = static_cast<uint32_t>(destination);
  // Buffers are kept from one conversion to the next.
  source_buffer_.resize(kSourceBlockSize);
  destination_buffer_.reserve(destination_block_size_);
  stream_ = std::move(stream);
}

size_t TConvertWave::ConvertBlock(size_t bytes) {
  destination_buffer_.clear();
  return stream_->Convert(std::span<const uint8_t>(source_buffer_.data(), bytes), destination_buffer_);
}

// What the stream still holds: the tail of the resampler and a last partial
// codec frame, which would be lost without it.
size_t TConvertWave::FinishStream() {
  destination_buffer_.clear();
  return stream_->Finish(destination_buffer_);
}

void TConvertWave::CloseStream() { stream_.reset(); }

void TConvertWave::WriteAudio(int target, size_t bytes) {
  if (bytes > std::numeric_limits<uint32_t>::max() - output_length_) {
    throw EACMConvertor("Execute: WriteFile Error: " + std::to_string(EFBIG));
  }
  output_length_ += static_cast<uint32_t>(bytes);
  if (!WriteAll(target, destination_buffer_.data(), bytes)) RaiseLastError("Execute: WriteFile");
}

void TConvertWave::Transfer(int source, int target, bool yield) {
  while (remaining_ > 0) {
    const size_t want = remaining_ < kSourceBlockSize ? remaining_ : kSourceBlockSize;
    const int64_t got = ReadUpTo(source, source_buffer_.data(), want);
    if (got < 0) RaiseLastError("Execute: ReadFile");
    if (got == 0) throw EACMConvertor("Execute: End of File");
    remaining_ -= static_cast<uint32_t>(got);
    WriteAudio(target, ConvertBlock(static_cast<size_t>(got)));
    if (yield) std::this_thread::yield();
  }
  WriteAudio(target, FinishStream());
}

void TConvertWave::WriteOutputHeader(int fd, uint32_t trailer_length) {
  if (!SeekTo(fd, 0)) RaiseLastError("WriteOutputHeader: SetFilePointer");
  const std::string format = EncodeWaveFormat(target_format_);
  const uint32_t format_size = target_format_.tag == audio::kTagPcm ? 16 : static_cast<uint32_t>(format.size());
  uint64_t riff_size = 20 + uint64_t{format_size} + output_length_;
  if (trailer_length > 0) riff_size += 8 + uint64_t{trailer_length};
  if (riff_size > std::numeric_limits<uint32_t>::max()) {
    throw EACMConvertor("WriteOutputHeader: WriteFile1 Error: " + std::to_string(EFBIG));
  }
  std::string start = "RIFF";
  PutU32(start, static_cast<uint32_t>(riff_size));
  start += "WAVEfmt ";
  PutU32(start, format_size);
  if (!WriteAll(fd, start)) RaiseLastError("WriteOutputHeader: WriteFile1");
  if (!WriteAll(fd, format.data(), format_size)) RaiseLastError("WriteOutputHeader: WriteFile2");
  std::string data = "data";
  PutU32(data, output_length_);
  if (!WriteAll(fd, data)) RaiseLastError("WriteOutputHeader: WriteFile3");
}

void TConvertWave::Execute(std::string_view source, std::string_view target, bool yield, int trailer,
                           const JobRec& job, int code) {
  result_text_ = "OK";
  remaining_ = 0;
  input_length_ = 0;
  output_length_ = 0;
  input_buffer_length_ = 0;
  os::UniqueFd source_fd;
  TargetFile target_file;
  try {
    if (!OpenSource(source, source_fd)) return;
    SetTargetFormat(code);
    if (!CreateTarget(target, target_file)) return;
    OpenStream();
    WriteOutputHeader(target_file.fd(), 0);
    input_length_ = source_header_.chunk_size;
    input_buffer_length_ = kSourceBlockSize;
    Transfer(source_fd.get(), target_file.fd(), yield);
    uint32_t trailer_length = 0;
    if (trailer == kTrailerDxml) {
      JobRec record = job;
      const uint32_t per_second = target_format_.avg_bytes == 0 ? kDefaultBytesPerSecond : target_format_.avg_bytes;
      record.LENGTH = static_cast<int32_t>(output_length_ / per_second);
      const std::string text = BuildJobXMLString(record);
      if (!WriteDictalonXMLString(target_file.fd(), text)) RaiseLastError("Execute: WriteDictalonTrailer2");
      trailer_length = static_cast<uint32_t>(text.size());
    }
    WriteOutputHeader(target_file.fd(), trailer_length);
    if (const int error = target_file.Commit()) RaiseLastError("Execute: WriteFile", error);
  } catch (const std::exception& error) {
    result_text_ = error.what();
  }
  CloseStream();
}

}  // namespace dk6
