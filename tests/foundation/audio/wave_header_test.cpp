#include "foundation/audio/wave_header.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/audio/wave_format_name.h"
#include "tests/foundation/audio/wave_fixtures.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using namespace testing;

struct Opened {
  bool ok = false;
  std::string message;
  WaveHeader header;
  int kind = -1;
  std::string text;
  std::string next_bytes;  // what the descriptor reads next (at most 16 bytes)
};

Opened Open(const std::string& file) {
  Opened result;
  os::UniqueFd fd = WavOpenEx(file, result.message, result.header, result.kind, result.text, true);
  result.ok = fd.valid();
  if (result.ok) {
    char bytes[16];
    const ssize_t got = ::read(fd.get(), bytes, sizeof bytes);
    if (got > 0) result.next_bytes.assign(bytes, static_cast<size_t>(got));
  }
  return result;
}

// A "WAVECSC " file: the text block of the size at offset 16, one byte more,
// then the "fmt " chunk and the rest.
std::string CscFile(std::string_view block, std::initializer_list<std::string> rest) {
  std::string body = "WAVECSC " + U32(static_cast<uint32_t>(block.size())) + std::string(block) + "\x01";
  for (const std::string& chunk : rest) body += chunk;
  return "RIFF" + U32(static_cast<uint32_t>(body.size())) + body;
}

TEST(WavOpenEx, WalksTheOptionalChunksInOrderAndStopsAtTheAudio) {
  TempFolder dir;
  const std::string fmt = Chunk("fmt ", MuLawFormat());
  const std::string data = Chunk("data", "AUDIO-BYTES");
  struct Case {
    const char* name;
    std::string content;
    int kind;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"plain", Riff({fmt, data}), kWavKindPlain, ""},
      {"fact", Riff({fmt, Chunk("fact", U32(11)), data}), kWavKindPlain, ""},
      {"dviw", Riff({fmt, Chunk("dviw", std::string(972, 'd')), data}), kWavKindDviw, ""},
      {"deed", Riff({fmt, Chunk("DEED", "A^B^C"), data}), kWavKindDeed, "A^B^C"},
      {"info", Riff({fmt, Chunk("info", "xyz"), data}), kWavKindPlain, ""},
      {"all in order",
       Riff({fmt, Chunk("fact", U32(1)), Chunk("dviw", "hdr"), Chunk("DEED", std::string("x\0y", 3)),
             Chunk("info", "i"), data}),
       kWavKindDeed, std::string("x\0y", 3)},
      {"csc", CscFile(std::string("Dr\0Smith", 8), {fmt, data}), kWavKindCsc, "Dr Smith"},
      {"csc then deed", CscFile("T", {fmt, Chunk("DEED", "D"), data}), kWavKindDeed, "D"},
      {"csc empty block", CscFile("", {fmt, data}), kWavKindCsc, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Opened opened = Open(dir.Write("in.wav", c.content));
    ASSERT_TRUE(opened.ok) << opened.message;
    EXPECT_EQ(opened.message, "");
    EXPECT_EQ(opened.kind, c.kind);
    EXPECT_EQ(opened.text, c.text);
    EXPECT_EQ(opened.header.chunk_id, "data");
    EXPECT_EQ(opened.header.chunk_size, 11u);
    EXPECT_EQ(opened.next_bytes, "AUDIO-BYTES");
    EXPECT_EQ(opened.header.format_size, 18u);
    EXPECT_EQ(opened.header.Format().tag, 7);
  }
}

TEST(WavOpenEx, KeepsTheFirstBytesAndDecodesTheFormat) {
  TempFolder dir;
  const std::string format = FormatBytes(49, 2, 8000, 1625, 65, 0, U16(320) + "zz");
  const std::string content = Riff({Chunk("fmt ", format), Chunk("data", "ab")});
  const Opened opened = Open(dir.Write("g.wav", content));
  ASSERT_TRUE(opened.ok) << opened.message;
  EXPECT_EQ(opened.header.riff_id, "RIFF");
  EXPECT_EQ(opened.header.riff_size, content.size() - 8);
  EXPECT_EQ(opened.header.form_type, "WAVE");
  EXPECT_EQ(opened.header.form_next, "fmt ");
  EXPECT_EQ(opened.header.format_size, 22u);
  const audio::WaveFormat decoded = opened.header.Format();
  EXPECT_EQ(decoded.tag, 49);
  EXPECT_EQ(decoded.channels, 2);
  EXPECT_EQ(decoded.rate, 8000u);
  EXPECT_EQ(decoded.avg_bytes, 1625u);
  EXPECT_EQ(decoded.block_align, 65);
  EXPECT_EQ(decoded.bits, 0);
  EXPECT_EQ(decoded.extra, U16(320) + "zz");
  EXPECT_EQ(EncodeWaveFormat(decoded), format);

  // A 16-byte PCM block has no extra size; one that claims more extra bytes
  // than the chunk holds gives only those it holds.
  EXPECT_EQ(DecodeWaveFormat(reinterpret_cast<const uint8_t*>(format.data()), 16).extra, "");
  const std::string claims_more = FormatBytes(2, 1, 8000, 4096, 256, 4, "abcd").substr(0, 20);
  EXPECT_EQ(DecodeWaveFormat(reinterpret_cast<const uint8_t*>(claims_more.data()), 20).extra, "ab");
}

TEST(WavOpenEx, RefusesBrokenFilesWithTheReason) {
  TempFolder dir;
  const std::string fmt = Chunk("fmt ", MuLawFormat());
  const std::string data = Chunk("data", "a");
  const std::string full = Riff({fmt, data});
  struct Case {
    const char* name;
    std::string content;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"empty", "", " - Missing RIFF or WAVEfmt (b)"},
      {"19 bytes", full.substr(0, 19), " - Missing RIFF or WAVEfmt (b)"},
      {"no RIFF", "RIFX" + full.substr(4), " - Missing \"RIFF\" Chunk"},
      {"no WAVE", full.substr(0, 8) + "AVI " + full.substr(12), " - Missing \"WAVEfmt\" Chunk"},
      {"neither fmt nor CSC", full.substr(0, 12) + "LIST" + full.substr(16),
       " Missing \"WAVEfmt\" or \"WAVECSC\" Chunk"},
      {"format of 130 bytes", Riff({Chunk("fmt ", std::string(130, 'f')), data}), " - WAVEfmt missing wfmt (a)"},
      {"format cut short", full.substr(0, 30), " - WAVEfmt missing wfmt (c)"},
      {"nothing after the format", full.substr(0, 38), " - is not a WAV file - 7"},
      {"half a chunk header", full.substr(0, 42), " - is not a WAV file - 7"},
      {"LIST before data", Riff({fmt, Chunk("LIST", "INFOxxxx"), data}), " - Missing \"data\" chunk"},
      {"chunks out of order", Riff({fmt, Chunk("dviw", "d"), Chunk("fact", "f"), data}),
       " - Missing \"data\" chunk"},
      {"fact and nothing after", Riff({fmt, Chunk("fact", U32(1))}), " - bad \"fact\" chunk (c)"},
      {"fact longer than the file", Riff({fmt, "fact" + U32(1000) + "abcd"}), " - bad \"fact\" chunk (c)"},
      {"dviw cut short", Riff({fmt, "dviw" + U32(972) + "abc"}), " - bad \"dviw\" chunk (c)"},
      {"info and nothing after", Riff({fmt, Chunk("info", "")}), " - bad \"info\" chunk (c)"},
      {"DEED longer than the file", Riff({fmt, "DEED" + U32(0xFFFFFFF0u) + "abc"}), " -  bad \"DEED\" chunk (b)"},
      {"DEED and nothing after", Riff({fmt, Chunk("DEED", "abc")}), " - bad \"DEED\" chunk (d)"},
      {"CSC block of 552 bytes", CscFile(std::string(552, 't'), {fmt, data}), " WAVECSC missing wfmt (a)"},
      {"CSC block cut short", CscFile("text", {}).substr(0, 22), " WAVECSC missing wfmt (c)"},
      {"CSC without its pad byte", CscFile("text", {}).substr(0, 24), " WAVECSC missing wfmt (c)"},
      {"CSC and nothing after", CscFile("text", {}), " WAVECSC missing wfmt (d)"},
      {"CSC then no fmt", CscFile("text", {data}), " - WAVECSC missing wfmt (e)"},
      {"CSC format of 130 bytes", CscFile("t", {Chunk("fmt ", std::string(130, 'f')), data}),
       " - WAVEfmt missing wfmt (a)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.Write("bad.wav", c.content);
    const Opened opened = Open(file);
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.message, "Input file :" + file + c.reason);
  }
}

TEST(WavOpenEx, FormatAndTextBlockLimitsAreInclusiveBelowTheRefusal) {
  TempFolder dir;
  const std::string data = Chunk("data", "a");
  const Opened format_129 = Open(dir.Write("a.wav", Riff({Chunk("fmt ", MuLawFormat() + std::string(111, 'x')), data})));
  ASSERT_TRUE(format_129.ok) << format_129.message;
  EXPECT_EQ(format_129.header.format_size, 129u);

  const Opened csc_551 = Open(dir.Write("b.wav", CscFile(std::string(551, 'c'), {Chunk("fmt ", MuLawFormat()), data})));
  ASSERT_TRUE(csc_551.ok) << csc_551.message;
  EXPECT_EQ(csc_551.text, std::string(551, 'c'));
  EXPECT_EQ(csc_551.header.format_size, 18u);
}

TEST(WavOpenEx, OpensOnlyRegularFilesFoundWithoutRegardToCase) {
  TempFolder dir;
  dir.Write("Jobs/J12.WAV", WavFile(MuLawFormat(), "xy"));
  const Opened other_case = Open(dir / "jobs/j12.wav");
  EXPECT_TRUE(other_case.ok) << other_case.message;

  const std::string missing = dir / "none.wav";
  EXPECT_FALSE(Open(missing).ok);
  EXPECT_EQ(Open(missing).message, "Unable to open:" + missing + " Error:2");

  // A FIFO must neither block the reader nor be read.
  const std::string fifo = dir / "pipe.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(Open(fifo).ok);
  EXPECT_EQ(Open(dir / "Jobs").message, "Unable to open:" + dir / "Jobs" + " Error:" + std::to_string(EISDIR));
}

TEST(WavOpenEx, ReadWriteOpenAllowsWritingTheAudio) {
  TempFolder dir;
  const std::string file = dir.Write("rw.wav", WavFile(MuLawFormat(), "abcd"));
  std::string message;
  WaveHeader header;
  {
    os::UniqueFd fd = WavOpen(file, message, header, false);
    ASSERT_TRUE(fd.valid()) << message;
    ASSERT_EQ(::write(fd.get(), "WX", 2), 2);
  }
  EXPECT_EQ(TempFolder::Read(file), WavFile(MuLawFormat(), "WXcd"));
}

TEST(ReadWavFormat, GivesTheFirstTwentyBytesOfTheFormat) {
  TempFolder dir;
  const std::string file =
      dir.Write("f.wav", WavFile(FormatBytes(49, 1, 8000, 1625, 65, 0, U16(320) + "more"), "a"));
  std::string message = "stale";
  audio::WaveFormat format;
  ASSERT_TRUE(ReadWavFormat(file, message, format));
  EXPECT_EQ(message, "");
  EXPECT_EQ(format.tag, 49);
  EXPECT_EQ(format.avg_bytes, 1625u);
  EXPECT_EQ(format.extra, U16(320));

  EXPECT_FALSE(ReadWavFormat(dir.Write("g.wav", "RIFF"), message, format));
  EXPECT_EQ(message, "Input file :" + dir / "g.wav" + " - Missing RIFF or WAVEfmt (b)");
}

TEST(WaveFormatName, NamesTheKnownCodes) {
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "PCM"},
      {16, "WAVE_FORMAT_OKI_ADPCM"},
      {17, "WAVE_FORMAT_DVI_ADPCM"},
      {23, "WAVE_FORMAT_DIALOGIC_OKI_ADPCM"},
      {112, "Lernout Hauspie 4.8K bps"},
      {113, "Lernout Hauspie 8K bps"},
      {114, "Lernout Hauspie 12K bps"},
      {115, "Lernout Hauspie 16K bps"},
      {256, "Rhetorex ADPCM 32K bps"},
      {4097, "PCM 16 bit 128K bps"},
      {7, "Unknown Wave Format (7)"},
      {-1, "Unknown Wave Format (-1)"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(WaveFormatName(code), name) << code;
}

}  // namespace
}  // namespace dk6
