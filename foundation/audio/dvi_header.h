// The 972-byte header of DVI dictation-device files. A DVI file is either the
// header followed directly by the audio (it begins with "DVI7"), or a RIFF
// WAV file whose "dviw" chunk holds the header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dk6 {

inline constexpr size_t kDviHeaderSize = 972;

using DVIHeader = std::array<uint8_t, kDviHeaderSize>;

// The fields of a DVI header that the imports use. The device stores its
// text fields as 64-bit floats; they are given here as number texts.
struct DVIHeaderInfo {
  std::string Signature;      // must begin with "DVI7"
  int32_t JobNumber = 0;
  int32_t DictationTime = 0;  // seconds since 1 January 1970
  uint8_t PriorityCode = 0;
  int32_t AudioFormat = 0;    // 2 mu-law, 0 the 4-bit ADPCM format
  std::string LocationText;
  std::string DeptText;
  std::string SubjectText;
  std::string WorkTypeText;
  std::string SpareText;      // the device's fifth number field; no import uses it
  std::string AuthorText;
  std::string ExtraText;
  std::string UserText1;
  std::string UserText2;
  std::string UserText3;
  std::string UserText4;
};

// Reads the header of a "DVI7" file or of a RIFF file with a "dviw" chunk;
// true only when all 972 bytes were read.
bool ReadDVIHeader(std::string_view file, DVIHeader& header);

// File offset of the data of the "dviw" chunk (right after the format chunk,
// or after a "fact" chunk that follows it); 0 when there is none or the file
// cannot be read.
uint64_t GetDviwOffset(std::string_view file);

// The fields of the file's DVI header; false when it has none.
bool GetBriefDVIVoxHeader(std::string_view file, DVIHeaderInfo& info);

// The fields of a header already read.
DVIHeaderInfo UnpackDVIHeader(const DVIHeader& header);

}  // namespace dk6
