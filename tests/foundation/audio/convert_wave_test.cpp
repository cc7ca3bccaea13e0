#include "foundation/audio/convert_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/audio/job_wave_file.h"
#include "foundation/audio/job_xml.h"
#include "tests/foundation/audio/home_folder_scope.h"
#include "tests/foundation/audio/job_fixtures.h"
#include "tests/foundation/audio/wave_fixtures.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using namespace testing;

// The parts of a converted file, checked against its own sizes.
struct Converted {
  uint32_t riff_size = 0;
  uint32_t format_size = 0;
  std::string format;
  uint32_t data_size = 0;
  std::string audio;
  std::string trailer;
};

Converted Parse(const std::string& file) {
  const std::string bytes = TempFolder::Read(file);
  Converted c;
  if (bytes.size() < 28 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 8) != "WAVEfmt ") {
    ADD_FAILURE() << "not a converted file";
    return c;
  }
  c.riff_size = ReadU32(bytes, 4);
  c.format_size = ReadU32(bytes, 16);
  c.format = bytes.substr(20, c.format_size);
  EXPECT_EQ(bytes.substr(20 + c.format_size, 4), "data");
  c.data_size = ReadU32(bytes, 24 + c.format_size);
  c.audio = bytes.substr(28 + c.format_size, c.data_size);
  c.trailer = bytes.substr(std::min<size_t>(bytes.size(), 28 + size_t{c.format_size} + c.data_size));
  EXPECT_EQ(c.riff_size, bytes.size() - 8);
  EXPECT_EQ(c.audio.size(), c.data_size);
  return c;
}

std::vector<int16_t> Samples16(std::string_view bytes) {
  std::vector<int16_t> samples;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) samples.push_back(static_cast<int16_t>(ReadU16(bytes, i)));
  return samples;
}

// Signal to noise ratio in dB of `got` against `want`, after finding the
// delay (up to 64 samples) that a codec or resampler adds.
double SnrDb(const std::vector<int16_t>& want, const std::vector<int16_t>& got) {
  double best = -1e9;
  for (size_t delay = 0; delay < 64; ++delay) {
    double signal = 0, noise = 0;
    for (size_t i = 200; i + delay < got.size() && i < want.size(); ++i) {
      const double s = want[i], e = got[i + delay] - want[i];
      signal += s * s;
      noise += e * e;
    }
    if (noise == 0) return 200;
    best = std::max(best, 10 * std::log10(signal / noise));
  }
  return best;
}

TEST(SetTargetFormat, GivesTheFormatOfEachCode) {
  struct Case {
    int code;
    std::string format;
  };
  const std::vector<Case> cases = {
      {7, FormatBytes(7, 1, 8000, 8000, 1, 8)},
      {49, FormatBytes(49, 1, 8000, 1625, 65, 0, U16(320))},
      {112, FormatBytes(112, 1, 8000, 600, 12, 16)},
      {113, FormatBytes(113, 1, 8000, 1850, 37, 16)},
      {114, FormatBytes(114, 1, 8000, 2312, 37, 16)},
      {115, FormatBytes(115, 1, 8000, 2687, 43, 16)},
      {256, FormatBytes(256, 1, 8000, 4000, 1, 4)},
      {4097, FormatBytes(1, 1, 8000, 16000, 2, 16)},
      {4098, FormatBytes(1, 1, 11025, 22050, 2, 16)},
      {1, FormatBytes(1, 1, 8000, 8000, 1, 8)},
      {3, FormatBytes(1, 1, 8000, 8000, 1, 8)},
      {0, FormatBytes(1, 1, 8000, 8000, 1, 8)},
  };
  TConvertWave converter;
  EXPECT_EQ(EncodeWaveFormat(converter.TargetFormat()), FormatBytes(1, 1, 22050, 22050, 1, 8));
  for (const Case& c : cases) {
    converter.SetTargetFormat(c.code);
    EXPECT_EQ(EncodeWaveFormat(converter.TargetFormat()), c.format) << c.code;
  }
}

TEST(SetTargetFormat, MuLawIsNotedInTheDebugLog) {
  TempFolder home;
  HomeFolderScope scope(home.path());
  const std::string log = home.Write("Debug.log", "");
  TConvertWave converter;
  converter.SetTargetFormat(256);
  EXPECT_EQ(TempFolder::Read(log), "");
  converter.SetTargetFormat(7);
  EXPECT_NE(TempFolder::Read(log).find(" | zConvertWave:WAVE_FORMAT_CCIT_MULAW\r\n"), std::string::npos);
}

TEST(TConvertWaveExecute, ReportsWhyNothingWasConverted) {
  TempFolder dir;
  const std::string source = dir.Write("in.wav", WavFile(MuLawFormat(), Ramp(3000)));
  const std::string variant = dir.Write("csc.wav", "RIFF" + U32(40) + "WAVECSC " + U32(1) + "ab" +
                                                       Chunk("fmt ", MuLawFormat()) + Chunk("data", "x"));
  const std::string target = dir.Write("out.wav", "previous");
  struct Case {
    const char* name;
    std::string source;
    std::string target;
    int code;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"missing source", dir / "none.wav", target, 4097, "Unable to open:" + dir / "none.wav" + " Error:2"},
      {"variant header", variant, target, 4097, "Input file :" + variant + " - is not a WAV file - 3"},
      // Reported, not taken for success: the caller would move a file
      // that is not there.
      {"target cannot be created", source, dir / "no/out.wav", 4097,
       "CreateTarget: Unable to create:" + dir / "no/out.wav" + " Error:2"},
      {"no codec for 112", source, target, 112,
       "acmStreamOpen: A suitable driver is not available to provide valid format selections."},
      {"no codec for 115", source, target, 115,
       "acmStreamOpen: A suitable driver is not available to provide valid format selections."},
  };
  TConvertWave converter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    converter.Execute(c.source, c.target, false, kTrailerDxml, JobRec{}, c.code);
    EXPECT_EQ(converter.ResultText(), c.result);
    EXPECT_EQ(converter.OutputLength(), 0u);
  }
  EXPECT_EQ(TempFolder::Read(target), "previous");
  EXPECT_EQ(AllNames(dir.path()), (std::vector<std::string>{"csc.wav", "in.wav", "out.wav"}));
}

// The rest needs the codec layer.

TEST(TConvertWaveExecute, MuLawToSixteenBitPcmDecodesEverySample) {
  TempFolder dir;
  TConvertWave converter;
  // Sizes around the 2048-byte blocks: the last block holds what is left.
  for (size_t size : {10000u, 2048u, 4097u, 1u, 0u}) {
    SCOPED_TRACE(size);
    const std::string mulaw = Ramp(size, 37);
    const std::string source = dir.Write("in.wav", WavFile(MuLawFormat(), mulaw));
    converter.Execute(source, dir / "out.wav", true, 0, JobRec{}, 4097);
    ASSERT_EQ(converter.ResultText(), "OK");
    EXPECT_EQ(converter.InputLength(), size);
    EXPECT_EQ(converter.InputBufferLength(), 2048u);
    EXPECT_EQ(converter.OutputLength(), 2 * size);
    const Converted out = Parse(dir / "out.wav");
    EXPECT_EQ(out.format_size, 16u);
    EXPECT_EQ(out.format, FormatBytes(1, 1, 8000, 16000, 2, 16).substr(0, 16));
    EXPECT_EQ(out.trailer, "");
    const std::vector<int16_t> samples = Samples16(out.audio);
    ASSERT_EQ(samples.size(), size);
    for (size_t i = 0; i < size; ++i) {
      ASSERT_EQ(samples[i], MuLawToLinear(static_cast<uint8_t>(mulaw[i]))) << "sample " << i;
    }
  }
}

TEST(TConvertWaveExecute, TheTrailerCarriesTheRecordWithTheConvertedLength) {
  TempFolder dir;
  const std::string source = dir.Write("in.wav", WavFile(MuLawFormat(), Ramp(10000)));
  JobRec record = FullJobRecord();
  TConvertWave converter;
  converter.Execute(source, dir / "out.wav", false, kTrailerDxml, record, 4097);
  ASSERT_EQ(converter.ResultText(), "OK");
  const Converted out = Parse(dir / "out.wav");
  record.LENGTH = 1;  // 20,000 bytes at 16,000 bytes per second
  const std::string text = BuildJobXMLString(record);
  EXPECT_EQ(out.trailer, "DXML" + U32(static_cast<uint32_t>(text.size())) + text);

  std::string read, message;
  ASSERT_TRUE(ReadWavJobXML(dir / "out.wav", read, message)) << message;
  EXPECT_EQ(read, text);
}

TEST(TConvertWaveExecute, MuLawToMuLawIsAnExactCopy) {
  TempFolder dir;
  const std::string mulaw = Ramp(5000, 13);
  const std::string source =
      dir.Write("in.wav", Riff({Chunk("fmt ", MuLawFormat()), Chunk("fact", U32(5000)), Chunk("dviw", "h"),
                                Chunk("data", mulaw)}));
  TConvertWave converter;
  converter.Execute(source, dir / "out.wav", false, 0, JobRec{}, 7);
  ASSERT_EQ(converter.ResultText(), "OK");
  const Converted out = Parse(dir / "out.wav");
  EXPECT_EQ(out.format_size, 18u);
  EXPECT_EQ(out.format, MuLawFormat());
  EXPECT_EQ(out.audio, mulaw);
}

TEST(TConvertWaveExecute, AnyOtherCodeGivesEightBitPcm) {
  TempFolder dir;
  const std::string mulaw = Ramp(3000, 11);
  const std::string source = dir.Write("in.wav", WavFile(MuLawFormat(), mulaw));
  TConvertWave converter;
  converter.Execute(source, dir / "out.wav", false, 0, JobRec{}, 3);
  ASSERT_EQ(converter.ResultText(), "OK");
  const Converted out = Parse(dir / "out.wav");
  EXPECT_EQ(out.format, FormatBytes(1, 1, 8000, 8000, 1, 8).substr(0, 16));
  ASSERT_EQ(out.audio.size(), mulaw.size());
  for (size_t i = 0; i < mulaw.size(); ++i) {
    const int want = MuLawToLinear(static_cast<uint8_t>(mulaw[i])) / 256 + 128;
    ASSERT_NEAR(static_cast<uint8_t>(out.audio[i]), want, 1) << "sample " << i;
  }
}

TEST(TConvertWaveExecute, AdpcmRoundTripKeepsTheSignal) {
  TempFolder dir;
  const std::string pcm = SinePcm16(16000, 440, 8000);
  const std::string source = dir.Write("in.wav", WavFile(FormatBytes(1, 1, 8000, 16000, 2, 16), pcm));
  TConvertWave converter;
  converter.Execute(source, dir / "adpcm.wav", false, 0, JobRec{}, 256);
  ASSERT_EQ(converter.ResultText(), "OK");
  EXPECT_EQ(converter.OutputLength(), 8000u);  // 4 bits a sample
  const Converted adpcm = Parse(dir / "adpcm.wav");
  EXPECT_EQ(adpcm.format, FormatBytes(256, 1, 8000, 4000, 1, 4));

  converter.Execute(dir / "adpcm.wav", dir / "back.wav", false, 0, JobRec{}, 4097);
  ASSERT_EQ(converter.ResultText(), "OK");
  const std::vector<int16_t> back = Samples16(Parse(dir / "back.wav").audio);
  EXPECT_EQ(back.size(), 16000u);
  EXPECT_GT(SnrDb(Samples16(pcm), back), 25.0);
}

TEST(TConvertWaveExecute, GsmKeepsEveryFrameAcrossBlocks) {
  TempFolder dir;
  struct Case {
    size_t samples;
    uint32_t bytes;
  };
  // 2048-byte blocks do not hold whole 320-sample frames: the bytes left
  // over from a block belong to the next frame, and the last partial frame
  // is padded, not dropped.
  const std::vector<Case> cases = {{9600, 30 * 65}, {10000, 32 * 65}, {320, 65}, {1, 65}};
  TConvertWave converter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    const std::string source = dir.Write("in.wav", WavFile(MuLawFormat(), SineMuLaw(c.samples, 300, 6000)));
    converter.Execute(source, dir / "out.wav", false, 0, JobRec{}, 49);
    ASSERT_EQ(converter.ResultText(), "OK");
    EXPECT_EQ(converter.OutputLength(), c.bytes);
    const Converted out = Parse(dir / "out.wav");
    EXPECT_EQ(out.format_size, 20u);
    EXPECT_EQ(out.format, FormatBytes(49, 1, 8000, 1625, 65, 0, U16(320)));
  }
}

TEST(TConvertWaveExecute, RateChangesKeepTheDuration) {
  TempFolder dir;
  TConvertWave converter;
  const std::string mulaw = SineMuLaw(8000, 500, 8000);
  converter.Execute(dir.Write("a.wav", WavFile(MuLawFormat(), mulaw)), dir / "b.wav", false, 0, JobRec{}, 4098);
  ASSERT_EQ(converter.ResultText(), "OK");
  EXPECT_NEAR(converter.OutputLength() / 2.0, 11025, 64);
  EXPECT_EQ(Parse(dir / "b.wav").format, FormatBytes(1, 1, 11025, 22050, 2, 16).substr(0, 16));

  // Stereo 44.1 kHz, as imports bring it, down to the channel's mu-law.
  std::string stereo;
  const std::string mono = SinePcm16(44100, 440, 9000, 44100);
  for (size_t i = 0; i < mono.size(); i += 2) stereo += mono.substr(i, 2) + mono.substr(i, 2);
  converter.Execute(dir.Write("s.wav", WavFile(FormatBytes(1, 2, 44100, 176400, 4, 16), stereo)), dir / "m.wav",
                    false, 0, JobRec{}, 7);
  ASSERT_EQ(converter.ResultText(), "OK");
  EXPECT_NEAR(converter.OutputLength(), 8000, 64);
  std::vector<int16_t> decoded;
  for (char code : Parse(dir / "m.wav").audio) decoded.push_back(MuLawToLinear(static_cast<uint8_t>(code)));
  EXPECT_GT(SnrDb(Samples16(SinePcm16(8000, 440, 9000)), decoded), 30.0);
}

TEST(TConvertWaveExecute, ASourceShorterThanItsHeaderSaysFailsAndLeavesTheTarget) {
  TempFolder dir;
  const std::string source =
      dir.Write("in.wav", Riff({Chunk("fmt ", MuLawFormat())}) + "data" + U32(9000) + Ramp(5000));
  const std::string target = dir.Write("out.wav", "previous");
  TConvertWave converter;
  converter.Execute(source, target, false, 0, JobRec{}, 4097);
  EXPECT_EQ(converter.ResultText(), "Execute: End of File");
  EXPECT_EQ(TempFolder::Read(target), "previous");
  EXPECT_EQ(AllNames(dir.path()), (std::vector<std::string>{"in.wav", "out.wav"}));

  // The converter is fine for the next file.
  converter.Execute(dir.Write("ok.wav", WavFile(MuLawFormat(), Ramp(10))), target, false, 0, JobRec{}, 4097);
  EXPECT_EQ(converter.ResultText(), "OK");
  EXPECT_EQ(converter.OutputLength(), 20u);
}

}  // namespace
}  // namespace dk6
