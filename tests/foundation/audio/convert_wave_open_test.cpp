#include "foundation/audio/convert_wave_open.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/audio/acm_errors.h"
#include "tests/foundation/audio/wave_fixtures.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using namespace testing;

TEST(ConvertWaveOpen, TakesOnlyFactAndDviwBeforeTheAudio) {
  TempFolder dir;
  const std::string fmt = Chunk("fmt ", MuLawFormat());
  const std::string data = Chunk("data", "AUDIO");
  struct Case {
    const char* name;
    std::string content;
    std::string reason;  // empty: opens
  };
  const std::vector<Case> cases = {
      {"plain", Riff({fmt, data}), ""},
      {"fact", Riff({fmt, Chunk("fact", U32(5)), data}), ""},
      {"dviw", Riff({fmt, Chunk("dviw", "header"), data}), ""},
      {"fact and dviw", Riff({fmt, Chunk("fact", U32(5)), Chunk("dviw", "header"), data}), ""},
      {"format of 129 bytes", Riff({Chunk("fmt ", MuLawFormat() + std::string(111, 'x')), data}), ""},
      {"empty", "", " - is not a WAV file - 2"},
      {"19 bytes", Riff({fmt, data}).substr(0, 19), " - is not a WAV file - 2"},
      {"variant header", "RIFF" + U32(30) + "WAVECSC " + U32(1) + "ab" + fmt + data, " - is not a WAV file - 3"},
      {"not RIFF", "RIFX" + Riff({fmt, data}).substr(4), " - is not a WAV file - 3"},
      {"format of 130 bytes", Riff({Chunk("fmt ", std::string(130, 'f')), data}), " - is not a WAV file - 3a"},
      {"format cut short", Riff({fmt}).substr(0, 25), " - is not a WAV file - 5"},
      {"no chunk after the format", Riff({fmt}), " - is not a WAV file - 7"},
      {"fact and nothing after", Riff({fmt, Chunk("fact", U32(5))}), " - is not a WAV file - 7c"},
      {"dviw cut short", Riff({fmt, "dviw" + U32(972) + "abc"}), " - is not a WAV file - 7c"},
      {"LIST", Riff({fmt, Chunk("LIST", "INFO"), data}), " - is not a WAV file - 8"},
      {"DEED", Riff({fmt, Chunk("DEED", "x"), data}), " - is not a WAV file - 8"},
      {"dviw before fact", Riff({fmt, Chunk("dviw", "h"), Chunk("fact", U32(5)), data}),
       " - is not a WAV file - 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.Write("c.wav", c.content);
    std::string message;
    WaveHeader header;
    os::UniqueFd fd = ConvertWaveOpen(file, message, header, true);
    if (c.reason.empty()) {
      ASSERT_TRUE(fd.valid()) << message;
      EXPECT_EQ(header.chunk_id, "data");
      EXPECT_EQ(header.chunk_size, 5u);
      char audio[8] = {};
      EXPECT_EQ(::read(fd.get(), audio, sizeof audio), 5);
      EXPECT_EQ(std::string(audio), "AUDIO");
    } else {
      EXPECT_FALSE(fd.valid());
      EXPECT_EQ(message, "Input file :" + file + c.reason);
    }
  }
  std::string message;
  WaveHeader header;
  EXPECT_FALSE(ConvertWaveOpen(dir / "none.wav", message, header, true).valid());
  EXPECT_EQ(message, "Unable to open:" + dir / "none.wav" + " Error:2");
}

TEST(WaveFormatQueries, TellTheTagAndMatchCodes) {
  TempFolder dir;
  const std::string mulaw = dir.Write("m.wav", WavFile(MuLawFormat(), "a"));
  const std::string pcm16 = dir.Write("p16.wav", WavFile(FormatBytes(1, 2, 44100, 176400, 4, 16), "ab"));
  const std::string pcm8 = dir.Write("p8.wav", WavFile(FormatBytes(1, 1, 8000, 8000, 1, 8), "a"));
  const std::string adpcm = dir.Write("r.wav", WavFile(FormatBytes(256, 1, 8000, 4000, 1, 4), "a"));
  const std::string broken = dir.Write("b.wav", "RIFF....WAVECSC ");

  std::string message;
  EXPECT_EQ(GetWaveFormatTag(mulaw, message), 7);
  EXPECT_EQ(GetWaveFormatTag(adpcm, message), 256);
  EXPECT_EQ(GetWaveFormatTag(broken, message), 0);
  EXPECT_EQ(message, "Input file :" + broken + " - is not a WAV file - 2");

  struct Case {
    std::string file;
    int code;
    bool matches;
  };
  const std::vector<Case> cases = {
      {mulaw, 7, true},    {mulaw, 1, false},    {pcm16, 4097, true}, {pcm8, 4097, false},
      // Only the tag counts: any PCM file is "PCM".
      {pcm16, 1, true},    {pcm8, 1, true},      {adpcm, 256, true},  {adpcm, 4097, false},
      {broken, 0, false},  {dir / "none", 7, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWaveFormat(c.file, c.code), c.matches) << c.file << " " << c.code;
}

TEST(ACMErrors, StepTextFollowedByTheCodesText) {
  const std::vector<std::pair<int, std::string>> cases = {
      {5, "acmStreamOpen: The specified handle is invalid."},
      {6, "acmStreamOpen: A suitable driver is not available to provide valid format selections."},
      {7, "acmStreamOpen: The system is unable to allocate resources."},
      {10, "acmStreamOpen: At least one flag is invalid."},
      {11, "acmStreamOpen: At least one parameter is invalid."},
      {512, "acmStreamOpen: The requested operation cannot be performed."},
      {513, "acmStreamOpen: The conversion stream is already in use."},
      {514, "acmStreamOpen: Cannot perform this action on a header that has not been prepared."},
      {99, "acmStreamOpen: raised an unknown error (code #99)"},
  };
  for (const auto& [code, text] : cases) {
    try {
      RaiseACMError("acmStreamOpen:", code);
      ADD_FAILURE() << "no error raised for " << code;
    } catch (const EACMConvertor& error) {
      EXPECT_EQ(error.what(), text);
    }
  }
  EXPECT_NO_THROW(RaiseACMError("acmStreamOpen:", 0));
  try {
    RaiseLastError("Execute: ReadFile", 5);
  } catch (const EACMConvertor& error) {
    EXPECT_STREQ(error.what(), "Execute: ReadFile Error: 5");
  }
}

}  // namespace
}  // namespace dk6
