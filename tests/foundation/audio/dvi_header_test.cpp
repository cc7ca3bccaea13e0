#include "foundation/audio/dvi_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/audio/dvi_to_wave.h"
#include "foundation/audio/wave_header.h"
#include "tests/foundation/audio/wave_fixtures.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using namespace testing;

void PutAt(std::string& bytes, size_t offset, std::string_view value) { bytes.replace(offset, value.size(), value); }

std::string F64(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::string bytes;
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  return bytes;
}

// A device header with every field the imports read set to a known value.
std::string DeviceHeader(uint8_t audio_format = 2) {
  std::string header(kDviHeaderSize, '\0');
  PutAt(header, 0, "DVI7v2.1");
  PutAt(header, 12, U32(123456));
  PutAt(header, 16, U32(0xFFFFFFFEu));  // signed: -2
  header[22] = 3;
  header[46] = static_cast<char>(audio_format);
  const double numbers[] = {1234, 56.5, 7, 1e20, 0.25, 987654321};
  for (size_t i = 0; i < 6; ++i) PutAt(header, 270 + 8 * i, F64(numbers[i]));
  PutAt(header, 350, std::string("Room 4 & \xE9t\xE9\0junk", 17));
  PutAt(header, 734, F64(1));
  PutAt(header, 742, F64(-2));
  PutAt(header, 750, F64(3.5));
  PutAt(header, 758, F64(40));
  return header;
}

void ExpectDeviceFields(const DVIHeaderInfo& info) {
  EXPECT_EQ(info.Signature, "DVI7v2.1");
  EXPECT_EQ(info.JobNumber, 123456);
  EXPECT_EQ(info.DictationTime, -2);
  EXPECT_EQ(info.PriorityCode, 3);
  EXPECT_EQ(info.AudioFormat, 2);
  EXPECT_EQ(info.LocationText, "1234");
  EXPECT_EQ(info.DeptText, "56.5");
  EXPECT_EQ(info.SubjectText, "7");
  EXPECT_EQ(info.WorkTypeText, "1E20");
  EXPECT_EQ(info.SpareText, "0.25");
  EXPECT_EQ(info.AuthorText, "987654321");
  EXPECT_EQ(info.ExtraText, "Room 4 & \xE9t\xE9");
  EXPECT_EQ(info.UserText1, "1");
  EXPECT_EQ(info.UserText2, "-2");
  EXPECT_EQ(info.UserText3, "3.5");
  EXPECT_EQ(info.UserText4, "40");
}

TEST(DviHeader, ReadsTheFieldsOfBareAndRiffFiles) {
  TempFolder dir;
  const std::string header = DeviceHeader();
  const std::string fmt = Chunk("fmt ", MuLawFormat());
  struct Case {
    const char* name;
    std::string content;
    uint64_t dviw_offset;
  };
  const std::vector<Case> cases = {
      {"bare", header + "audio", 0},
      {"riff", Riff({fmt, Chunk("dviw", header), Chunk("data", "audio")}), 28 + 18},
      {"riff with fact", Riff({fmt, Chunk("fact", "12345"), Chunk("dviw", header), Chunk("data", "a")}),
       36 + 18 + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.Write("dict.dvi", c.content);
    EXPECT_EQ(GetDviwOffset(file), c.dviw_offset);
    DVIHeader raw{};
    ASSERT_TRUE(ReadDVIHeader(file, raw));
    EXPECT_EQ(std::string(raw.begin(), raw.end()), header);
    DVIHeaderInfo info;
    ASSERT_TRUE(GetBriefDVIVoxHeader(file, info));
    ExpectDeviceFields(info);
  }
}

TEST(DviHeader, FilesWithoutAWholeHeaderHaveNone) {
  TempFolder dir;
  const std::string header = DeviceHeader();
  const std::string fmt = Chunk("fmt ", MuLawFormat());
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"bare, one byte short", header.substr(0, kDviHeaderSize - 1)},
      {"other signature", "DVI6" + header.substr(4)},
      {"riff without dviw", Riff({fmt, Chunk("data", header)})},
      {"riff with another chunk first", Riff({fmt, Chunk("LIST", "x"), Chunk("dviw", header)})},
      {"riff with a short dviw", Riff({fmt, Chunk("dviw", header.substr(0, 500))})},
      {"riff format of 130 bytes", Riff({Chunk("fmt ", std::string(130, 'f')), Chunk("dviw", header)})},
      {"riff variant header", "RIFF" + U32(0) + "WAVECSC " + U32(0) + "x" + Chunk("dviw", header)},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    const std::string file = dir.Write("x.dvi", content);
    DVIHeaderInfo info;
    info.JobNumber = 77;
    EXPECT_FALSE(GetBriefDVIVoxHeader(file, info));
    EXPECT_EQ(info.JobNumber, 77);
  }
  EXPECT_EQ(GetDviwOffset(dir / "missing.dvi"), 0u);
}

TEST(ConvertDVIToWave, WritesTheAudioAfterTheDeviceHeaderUnderAWavHeader) {
  TempFolder dir;
  const std::string audio = Ramp(5001);
  struct Case {
    int kind;
    std::string format;
  };
  const std::vector<Case> cases = {
      {2, FormatBytes(7, 1, 8000, 8000, 1, 8)},
      {0, FormatBytes(256, 1, 8000, 4000, 1, 4)},
      {5, FormatBytes(256, 1, 8000, 4000, 1, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string dvi = dir.Write("d.dvi", DeviceHeader() + audio);
    std::string message;
    ASSERT_TRUE(ConvertDVIToWave(dvi, dir / "d.wav", message, c.kind)) << message;
    EXPECT_EQ(message, "OK");
    const std::string expected =
        "RIFF" + U32(5001 + 38) + "WAVEfmt " + U32(18) + c.format + "data" + U32(5001) + audio;
    EXPECT_EQ(TempFolder::Read(dir / "d.wav"), expected);
  }
}

TEST(ConvertDVIToWave, AHeaderAloneGivesAnEmptyWavFile) {
  TempFolder dir;
  const std::string dvi = dir.Write("d.dvi", DeviceHeader());
  std::string message;
  ASSERT_TRUE(ConvertDVIToWave(dvi, dir / "d.wav", message, 2)) << message;
  const std::string wav = TempFolder::Read(dir / "d.wav");
  ASSERT_EQ(wav.size(), 46u);
  EXPECT_EQ(ReadU32(wav, 4), 38u);
  EXPECT_EQ(ReadU32(wav, 42), 0u);
}

TEST(ConvertDVIToWave, RefusesFilesThatAreNotBareDeviceFiles) {
  TempFolder dir;
  const std::string header = DeviceHeader();
  const std::string target = dir.Write("d.wav", "previous");
  struct Case {
    const char* name;
    std::string content;
    std::string message;
  };
  const std::string dvi = dir / "d.dvi";
  const std::vector<Case> cases = {
      {"one byte short", header.substr(0, 971), "File Size < DVI Header:" + dvi},
      // Its device header sits in a chunk: the bytes at 972 are not audio.
      {"riff with dviw", Riff({Chunk("fmt ", MuLawFormat()), Chunk("dviw", header), Chunk("data", Ramp(100))}),
       "Not a DVI file:" + dvi},
      {"other signature", "DVI6" + header.substr(4) + "audio", "Not a DVI file:" + dvi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("d.dvi", c.content);
    std::string message;
    EXPECT_FALSE(ConvertDVIToWave(dvi, target, message, 2));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(TempFolder::Read(target), "previous");
  }
  std::string message;
  EXPECT_FALSE(ConvertDVIToWave(dir / "none.dvi", target, message, 2));
  EXPECT_EQ(message, "Could not open file:" + dir / "none.dvi" + "Error = 2");
  dir.Write("d.dvi", header);
  EXPECT_FALSE(ConvertDVIToWave(dvi, dir / "no/such/d.wav", message, 2));
  EXPECT_EQ(message, "Could not open file:" + dir / "no/such/d.wav" + "Error = 2");
  EXPECT_EQ(AllNames(dir.path()), (std::vector<std::string>{"d.dvi", "d.wav"}));
}

}  // namespace
}  // namespace dk6
