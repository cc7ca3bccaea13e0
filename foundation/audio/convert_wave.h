// TConvertWave: converts a WAV file into another wave format block by block
// through the codec layer, writes the result's RIFF header, and can append
// the job record's "DXML" chunk. One converter serves its owner's thread;
// Execute is not re-entrant.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/audio/audio_file_io.h"
#include "foundation/audio/job_record.h"
#include "foundation/audio/wave_header.h"
#include "platform/audio/conversion_stream.h"
#include "platform/audio/wave_format.h"

namespace dk6 {

// Target codes of SetTargetFormat that are not format tags.
inline constexpr int kTargetPcm16At8000 = 4097;
inline constexpr int kTargetPcm16At11025 = 4098;

// Trailer selector of Execute that appends the "DXML" chunk.
inline constexpr int kTrailerDxml = 1;

class TConvertWave {
 public:
  // Source blocks are this large; the last one holds what is left.
  static constexpr uint32_t kSourceBlockSize = 2048;

  TConvertWave();
  TConvertWave(const TConvertWave&) = delete;
  TConvertWave& operator=(const TConvertWave&) = delete;
  ~TConvertWave();

  // Converts the source into the target (replacing it) in the format of the
  // code. With the yield flag the thread gives up its time slice after every
  // block; with the trailer selector kTrailerDxml the record, its LENGTH set
  // to the converted seconds, follows the audio as a "DXML" chunk. Never
  // raises for a failed conversion: ResultText() is "OK" or the reason, and
  // a failed conversion leaves the target as it was.
  void Execute(std::string_view source, std::string_view target, bool yield, int trailer, const JobRec& job,
               int code);

  // Sets the target format for a code: 7 mu-law, 49 GSM 6.10, 112-115,
  // 256, 4097 and 4098 16-bit PCM at 8000 and 11025 Hz; anything else 8-bit
  // PCM at 8000 Hz. Every target is mono.
  void SetTargetFormat(int code);

  const std::string& ResultText() const { return result_text_; }
  uint32_t OutputLength() const { return output_length_; }
  uint32_t InputLength() const { return input_length_; }
  uint32_t InputBufferLength() const { return input_buffer_length_; }
  const audio::WaveFormat& TargetFormat() const { return target_format_; }

 private:
  bool OpenSource(std::string_view file, os::UniqueFd& fd);
  bool CreateTarget(std::string_view file, TargetFile& target);
  void OpenStream();
  size_t ConvertBlock(size_t bytes);
  size_t FinishStream();
  void CloseStream();
  void WriteOutputHeader(int fd, uint32_t trailer_length);
  void Transfer(int source, int target, bool yield);
  void WriteAudio(int target, size_t bytes);

  std::vector<uint8_t> source_buffer_;
  std::vector<uint8_t> destination_buffer_;
  uint32_t destination_block_size_ = 0;
  uint32_t remaining_ = 0;
  WaveHeader source_header_;
  audio::WaveFormat source_format_;
  audio::WaveFormat target_format_;
  std::unique_ptr<audio::ConversionStream> stream_;
  std::string result_text_ = "OK";
  uint32_t output_length_ = 0;
  uint32_t input_length_ = 0;
  uint32_t input_buffer_length_ = 0;
};

}  // namespace dk6
