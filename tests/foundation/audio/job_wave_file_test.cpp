#include "foundation/audio/job_wave_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/audio/job_xml.h"
#include "foundation/audio/wave_header.h"
#include "tests/foundation/audio/job_fixtures.h"
#include "tests/foundation/audio/wave_fixtures.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using namespace testing;

audio::WaveFormat Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  audio::WaveFormat format;
  format.tag = tag;
  format.channels = channels;
  format.rate = rate;
  format.bits = bits;
  // Callers fill these; they are computed again from the fields above.
  format.avg_bytes = 1;
  format.block_align = 99;
  format.extra = "ignored";
  return format;
}

TEST(Vox2DictalonWav, WritesTheJobWavLayoutByteForByte) {
  TempFolder dir;
  const JobRec record = FullJobRecord();
  const std::string text = BuildJobXMLString(record);
  for (size_t audio_size : {0u, 1u, 4095u, 4096u, 10001u}) {
    SCOPED_TRACE(audio_size);
    const std::string audio = Ramp(audio_size);
    const std::string raw = dir.Write("J1.VOX", audio);
    std::string message = "untouched";
    ASSERT_TRUE(Vox2DictalonWav(raw, dir / "J1.WAV", record, message, Format(7, 1, 8000, 8)));
    EXPECT_EQ(message, "untouched");
    const std::string expected = "RIFF" + U32(static_cast<uint32_t>(audio_size + text.size() + 46)) + "WAVEfmt " +
                                 U32(18) + FormatBytes(7, 1, 8000, 8000, 1, 8) + "data" +
                                 U32(static_cast<uint32_t>(audio_size)) + audio + "DXML" +
                                 U32(static_cast<uint32_t>(text.size())) + text;
    EXPECT_EQ(TempFolder::Read(dir / "J1.WAV"), expected);
  }
}

TEST(Vox2DictalonWav, DescribesTheAudioAsItIsStored) {
  TempFolder dir;
  const std::string raw = dir.Write("in.raw", Ramp(96));
  struct Case {
    const char* name;
    audio::WaveFormat given;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"mu-law", Format(7, 1, 8000, 8), FormatBytes(7, 1, 8000, 8000, 1, 8)},
      {"4-bit ADPCM", Format(256, 1, 8000, 4), FormatBytes(256, 1, 8000, 4000, 1, 4)},
      {"OKI at 6000 Hz", Format(16, 1, 6000, 4), FormatBytes(16, 1, 6000, 3000, 1, 4)},
      {"16-bit PCM", Format(1, 1, 11025, 16), FormatBytes(1, 1, 11025, 22050, 2, 16)},
      {"channels left 0", Format(1, 0, 8000, 16), FormatBytes(1, 1, 8000, 16000, 2, 16)},
      // Imports keep PCM as it came: two channels or 24 bits are not mono
      // 16-bit audio, and a header saying so doubles its length.
      {"stereo 16-bit PCM", Format(1, 2, 44100, 16), FormatBytes(1, 2, 44100, 176400, 4, 16)},
      {"24-bit PCM", Format(1, 1, 48000, 24), FormatBytes(1, 1, 48000, 144000, 3, 24)},
      {"stereo 32-bit PCM", Format(1, 2, 8000, 32), FormatBytes(1, 2, 8000, 64000, 8, 32)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message;
    ASSERT_TRUE(Vox2DictalonWav(raw, dir / "out.wav", JobRec{}, message, c.given));
    EXPECT_EQ(TempFolder::Read(dir / "out.wav").substr(20, 18), c.stored);
  }
}

TEST(JobWavFile, RecordAndAudioComeBackFromTheFile) {
  TempFolder dir;
  const JobRec record = FullJobRecord();
  const std::string audio = Ramp(8001);  // odd: no pad byte before the record
  const std::string raw = dir.Write("a.vox", audio);
  std::string message;
  ASSERT_TRUE(Vox2DictalonWav(raw, dir / "J9.WAV", record, message, Format(7, 1, 8000, 8))) << message;

  std::string text;
  ASSERT_TRUE(ReadWavJobXML(dir / "j9.wav", text, message)) << message;
  EXPECT_EQ(message, "");
  EXPECT_EQ(text, BuildJobXMLString(record));
  JobRec read;
  ASSERT_TRUE(ParseJobXML(text, read, message)) << message;
  EXPECT_EQ(read, AsCarried(record));

  int32_t seconds = -1;
  ASSERT_TRUE(WavToVox(dir / "J9.WAV", dir / "back.vox", seconds, message)) << message;
  EXPECT_EQ(message, "");
  EXPECT_EQ(seconds, 1);
  EXPECT_EQ(TempFolder::Read(dir / "back.vox"), audio);
}

TEST(JobWavFile, AVariantHeaderFileIsRewrittenWithAPlainHeader) {
  TempFolder dir;
  const JobRec record = FullJobRecord();
  const std::string text = BuildJobXMLString(record);
  const std::string audio = Ramp(777);
  const std::string variant = dir.Write(
      "in.wav", "RIFF" + U32(0) + "WAVECSC " + U32(6) + std::string("CS\0TXT", 6) + "!" +
                    Chunk("fmt ", MuLawFormat()) + Chunk("data", audio) + "DXML" +
                    U32(static_cast<uint32_t>(text.size())) + text);

  // The import's way: the record, the format and the bare audio, then a new
  // job WAV file from them.
  std::string xml, message;
  ASSERT_TRUE(ReadWavJobXML(variant, xml, message)) << message;
  JobRec read;
  ASSERT_TRUE(ParseJobXML(xml, read, message)) << message;
  audio::WaveFormat format;
  ASSERT_TRUE(ReadWavFormat(variant, message, format)) << message;
  int32_t seconds = 0;
  ASSERT_TRUE(WavToVox(variant, dir / "in.vox", seconds, message)) << message;
  ASSERT_TRUE(Vox2DictalonWav(dir / "in.vox", dir / "out.wav", read, message, format)) << message;

  const std::string rewritten = TempFolder::Read(dir / "out.wav");
  EXPECT_EQ(rewritten.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(rewritten.substr(20, 18), MuLawFormat());
  EXPECT_EQ(rewritten.substr(46, audio.size()), audio);
  ASSERT_TRUE(ReadWavJobXML(dir / "out.wav", xml, message)) << message;
  EXPECT_EQ(xml, BuildJobXMLString(AsCarried(record)));
}

TEST(ReadWavJobXML, ReadsRecordsBehindEveryHeaderTheOpenerTakes) {
  TempFolder dir;
  const std::string text = "<DKXML><JOBID>3</JOBID></DKXML>";
  const std::string audio = "abc";
  const std::string fmt = Chunk("fmt ", MuLawFormat());
  const std::string tail = "data" + U32(3) + audio + "DXML" + U32(static_cast<uint32_t>(text.size())) + text;
  const std::vector<std::string> files = {
      Riff({fmt}) + tail,
      Riff({fmt, Chunk("fact", U32(3)), Chunk("dviw", "h"), Chunk("DEED", "d"), Chunk("info", "i")}) + tail,
      "RIFF" + U32(0) + "WAVECSC " + U32(2) + std::string("ab\0", 3) + fmt + tail,
  };
  for (const std::string& content : files) {
    std::string read, message;
    ASSERT_TRUE(ReadWavJobXML(dir.Write("j.wav", content), read, message)) << message;
    EXPECT_EQ(read, text);
  }
}

TEST(ReadWavJobXML, ReportsWhatIsWrongWithTheRecordChunk) {
  TempFolder dir;
  const std::string head = Riff({Chunk("fmt ", MuLawFormat())}) + "data" + U32(4) + "abcd";
  const std::string file = dir / "j.wav";
  struct Case {
    const char* name;
    std::string content;
    bool ok;
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"ends after the audio", head, false, "", "WAV FILE has no XML(c): " + file},
      {"half a chunk header", head + "DXML", false, "", "WAV FILE has no XML(c): " + file},
      {"audio shorter than said", head.substr(0, head.size() - 2), false, "", "WAV FILE has no XML(c): " + file},
      {"another chunk", head + Chunk("LIST", "x"), false, "", "WAV FILE missing DXML: " + file},
      {"text shorter than said", head + "DXML" + U32(500) + std::string(300, 'x'), false, "",
       "WAV FILE has not enough XML(b): " + file},
      // A length near 2 GB in a small file: nothing of that size is reserved.
      {"huge length", head + "DXML" + U32(0x7FFFFFFF) + "<DKXML>", false, "",
       "WAV FILE has not enough XML(b): " + file},
      {"negative length", head + "DXML" + U32(0x80000000u) + "x", false, "", "Exception:Range check error"},
      {"empty text", head + "DXML" + U32(0), true, "", ""},
      {"text then more", head + "DXML" + U32(3) + "abcdef", true, "abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("j.wav", c.content);
    std::string text = "stale", message;
    EXPECT_EQ(ReadWavJobXML(file, text, message), c.ok);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(message, c.message);
  }
  std::string text, message;
  EXPECT_FALSE(ReadWavJobXML(dir.Write("k.wav", "RIFF"), text, message));
  EXPECT_EQ(message, "Input file :" + dir / "k.wav" + " - Missing RIFF or WAVEfmt (b)");
}

TEST(ParseJobXML, AnEmptyRecordChunkHasNoRecord) {
  TempFolder dir;
  const std::string file =
      dir.Write("j.wav", Riff({Chunk("fmt ", MuLawFormat())}) + "data" + U32(1) + "a" + "DXML" + U32(0));
  std::string text, message;
  ASSERT_TRUE(ReadWavJobXML(file, text, message));
  JobRec read;
  EXPECT_FALSE(ParseJobXML(text, read, message));
  EXPECT_EQ(message, "XML Error: Missing DKXML");
}

TEST(WavToVox, CopiesTheAudioAndCountsItsSeconds) {
  TempFolder dir;
  struct Case {
    const char* name;
    std::string format;
    uint32_t claimed;
    size_t present;
    int32_t seconds;
  };
  const std::vector<Case> cases = {
      {"two seconds of mu-law", MuLawFormat(), 16000, 16000, 2},
      {"just under two seconds", MuLawFormat(), 15999, 15999, 1},
      // The file ends early: what it holds is copied, and that is no failure.
      {"shorter than its data chunk", MuLawFormat(), 16000, 10000, 2},
      {"no bytes per second", FormatBytes(7, 1, 8000, 0, 1, 8), 8000, 8000, 2},
      {"16-bit PCM", FormatBytes(1, 1, 8000, 16000, 2, 16), 48000, 4097, 3},
      {"no audio", MuLawFormat(), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string audio = Ramp(c.present);
    const std::string wav =
        dir.Write("in.wav", Riff({Chunk("fmt ", c.format)}) + "data" + U32(c.claimed) + audio);
    int32_t seconds = -1;
    std::string message = "stale";
    ASSERT_TRUE(WavToVox(wav, dir / "out.vox", seconds, message)) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(seconds, c.seconds);
    EXPECT_EQ(TempFolder::Read(dir / "out.vox"), audio);
  }
}

TEST(JobWavFile, FailuresNameTheFileAndLeaveTargetsAlone) {
  TempFolder dir;
  const std::string raw = dir.Write("in.vox", "abc");
  const std::string wav = dir.Write("in.wav", WavFile(MuLawFormat(), "abc"));
  const std::string kept = dir.Write("kept.out", "previous");
  std::string message;

  EXPECT_FALSE(Vox2DictalonWav(dir / "none.vox", kept, JobRec{}, message, Format(7, 1, 8000, 8)));
  EXPECT_EQ(message, "Vox2DictalonWav: Could not open file:" + dir / "none.vox" + "Error = 2");
  EXPECT_FALSE(Vox2DictalonWav(raw, dir / "no/dir.wav", JobRec{}, message, Format(7, 1, 8000, 8)));
  EXPECT_EQ(message, "Vox2DictalonWav: Could not open file:" + dir / "no/dir.wav" + "Error = 2");

  int32_t seconds = 0;
  EXPECT_FALSE(WavToVox(raw, kept, seconds, message));
  EXPECT_EQ(message, "WavToVox:" + raw + ":Input file :" + raw + " - Missing RIFF or WAVEfmt (b)");
  EXPECT_FALSE(WavToVox(wav, dir / "no/out.vox", seconds, message));
  EXPECT_EQ(message, "WavToVox: Create OutFile" + dir / "no/out.vox");

  EXPECT_EQ(TempFolder::Read(kept), "previous");
  EXPECT_EQ(AllNames(dir.path()), (std::vector<std::string>{"in.vox", "in.wav", "kept.out"}));
}

TEST(WriteDictalonXMLString, WritesTheChunkAtTheCurrentPosition) {
  TempFolder dir;
  const std::string file = dir.Write("f", "0123456789");
  os::UniqueFd fd{::open(file.c_str(), O_WRONLY | O_CLOEXEC)};
  ASSERT_TRUE(fd.valid());
  ASSERT_EQ(::lseek(fd.get(), 3, SEEK_SET), 3);
  ASSERT_TRUE(WriteDictalonXMLString(fd.get(), "<DKXML>\xFF</DKXML>"));
  EXPECT_EQ(TempFolder::Read(file), "012DXML" + U32(16) + "<DKXML>\xFF</DKXML>");
  os::UniqueFd read_only{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  EXPECT_FALSE(WriteDictalonXMLString(read_only.get(), "x"));
}

}  // namespace
}  // namespace dk6
