// Every path the server converts along, with the quality each must keep.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/conversion_stream.h"
#include "platform/audio/g711.h"
#include "tests/platform/audio/audio_fixtures.h"
#include "tests/platform/audio/sndfile_fixtures.h"

namespace dk6::audio::testing {
namespace {

// Half a second of speech-band audio: a sweep through the telephone band.
std::vector<int16_t> Speech(uint32_t rate, size_t count) { return Sweep(200, 3200, rate, count, 8000); }

TEST(ConversionPaths, MuLawCopiesAndWidensExactly) {
  std::vector<uint8_t> every_code(256 * 4);
  for (size_t i = 0; i < every_code.size(); ++i) every_code[i] = static_cast<uint8_t>(i);

  EXPECT_EQ(Convert(MuLaw(), MuLaw(), every_code).bytes, every_code);

  const Converted wide = Convert(MuLaw(), Pcm(8000, 16), every_code);
  ASSERT_EQ(wide.code, kConvOk);
  EXPECT_EQ(S16Samples(wide.bytes), MuLawSamples(every_code));

  // Back again: only the negative zero 0x7F comes back as the positive 0xFF.
  std::vector<uint8_t> expected = every_code;
  std::replace(expected.begin(), expected.end(), uint8_t{0x7F}, uint8_t{0xFF});
  EXPECT_EQ(Convert(Pcm(8000, 16), MuLaw(), wide.bytes).bytes, expected);
}

TEST(ConversionPaths, ALawAndFloatDecodeToTheirValues) {
  const std::vector<int16_t> tone = Sine(700, 8000, 4000, 20000);
  std::vector<uint8_t> alaw;
  for (const int16_t s : tone) alaw.push_back(LinearToALaw(s));
  std::vector<int16_t> alaw_values;
  for (const uint8_t b : alaw) alaw_values.push_back(ALawToLinear(b));
  EXPECT_EQ(S16Samples(Convert(ALaw(), Pcm(8000, 16), alaw).bytes), alaw_values);

  std::vector<uint8_t> f32;
  std::vector<uint8_t> f64;
  for (const int16_t s : tone) {
    const float f = static_cast<float>(s) / 32768.0f;
    const double d = static_cast<double>(s) / 32768.0;
    f32.insert(f32.end(), reinterpret_cast<const uint8_t*>(&f), reinterpret_cast<const uint8_t*>(&f) + 4);
    f64.insert(f64.end(), reinterpret_cast<const uint8_t*>(&d), reinterpret_cast<const uint8_t*>(&d) + 8);
  }
  EXPECT_EQ(S16Samples(Convert(Format(kTagFloat, 1, 8000, 32, 4), Pcm(8000, 16), f32).bytes), tone);
  EXPECT_EQ(S16Samples(Convert(Format(kTagFloat, 1, 8000, 64, 8), Pcm(8000, 16), f64).bytes), tone);

  // Out-of-range and NaN floats clip instead of wrapping, however far out.
  const float wild[] = {1.5f, -3.0f, std::nanf(""), 1e30f, -1e30f, HUGE_VALF, -HUGE_VALF};
  const std::span<const uint8_t> wild_bytes(reinterpret_cast<const uint8_t*>(wild), sizeof wild);
  EXPECT_EQ(S16Samples(Convert(Format(kTagFloat, 1, 8000, 32, 4), Pcm(8000, 16), wild_bytes).bytes),
            (std::vector<int16_t>{32767, -32768, 0, 32767, -32768, 32767, -32768}));
  const double wild_wide[] = {1e300, HUGE_VAL, -HUGE_VAL};
  const std::span<const uint8_t> wide_bytes(reinterpret_cast<const uint8_t*>(wild_wide), sizeof wild_wide);
  EXPECT_EQ(S16Samples(Convert(Format(kTagFloat, 1, 8000, 64, 8), Pcm(8000, 16), wide_bytes).bytes),
            (std::vector<int16_t>{32767, 32767, -32768}));
}

TEST(ConversionPaths, PcmOfEveryDepthKeepsItsTopSixteenBits) {
  // One sample, 0x1234 in its top 16 bits, at each container size.
  struct Case {
    WaveFormat format;
    std::vector<uint8_t> bytes;
    int16_t expected;
  };
  std::string extensible24(22, '\0');
  extensible24[0] = 24;  // valid bits
  const uint8_t pcm_guid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  std::memcpy(extensible24.data() + 6, pcm_guid, 16);
  const Case cases[] = {
      {Pcm(8000, 8), {0x92}, static_cast<int16_t>(0x1200)},
      {Pcm(8000, 16), {0x34, 0x12}, 0x1234},
      {Pcm(8000, 24), {0x56, 0x34, 0x12}, 0x1234},
      {Pcm(8000, 32), {0x78, 0x56, 0x34, 0x12}, 0x1234},
      {Pcm(8000, 12), {0x30, 0x12}, 0x1230},
      {Format(kTagExtensible, 1, 8000, 24, 3, extensible24), {0x56, 0x34, 0x12}, 0x1234},
  };
  for (const Case& c : cases) {
    const Converted out = Convert(c.format, Pcm(8000, 16), c.bytes);
    ASSERT_EQ(out.code, kConvOk) << c.format.bits;
    EXPECT_EQ(S16Samples(out.bytes), std::vector<int16_t>{c.expected}) << c.format.bits;
  }
}

TEST(ConversionPaths, MuLawToPcmTargetsKeepTheSignal) {
  const std::vector<int16_t> speech = Speech(8000, 8000);
  const std::vector<uint8_t> mulaw = MuLawBytes(speech);
  const std::vector<int16_t> heard = MuLawSamples(mulaw);

  const Converted u8 = Convert(MuLaw(), Pcm(8000, 8), mulaw);
  std::vector<int16_t> u8_values;
  for (const uint8_t b : u8.bytes) u8_values.push_back(static_cast<int16_t>((b - 128) * 256));
  ASSERT_EQ(u8_values.size(), heard.size());
  EXPECT_GT(SnrDb(heard, u8_values), 35);

  const Converted s11k = Convert(MuLaw(), Pcm(11025, 16), mulaw);
  const std::vector<int16_t> expected = Speech(11025, 11025);
  EXPECT_EQ(S16Samples(s11k.bytes).size(), 11025u);
  EXPECT_GT(SnrDb(expected, S16Samples(s11k.bytes), 64), 33);
}

TEST(ConversionPaths, StereoCdAudioBecomesTelephoneMuLaw) {
  const std::vector<int16_t> tone = Sine(1000, 44100, 44100);
  const std::vector<int16_t> inverted = [&] {
    std::vector<int16_t> v;
    for (const int16_t s : tone) v.push_back(static_cast<int16_t>(-s));
    return v;
  }();
  const std::vector<int16_t> silence(tone.size(), 0);

  const Converted same = Convert(Pcm(44100, 16, 2), MuLaw(), S16Bytes(Interleave(tone, tone)));
  ASSERT_EQ(same.code, kConvOk);
  ASSERT_EQ(same.bytes.size(), 8000u);
  EXPECT_GT(SnrDb(Sine(1000, 8000, 8000), MuLawSamples(same.bytes), 64), 35);

  // Both channels count: one channel alone comes through at half level,
  // opposite channels cancel.
  const Converted left_only = Convert(Pcm(44100, 16, 2), MuLaw(), S16Bytes(Interleave(tone, silence)));
  EXPECT_GT(SnrDb(Sine(1000, 8000, 8000, 4000), MuLawSamples(left_only.bytes), 64), 28);
  const Converted opposite = Convert(Pcm(44100, 16, 2), MuLaw(), S16Bytes(Interleave(tone, inverted)));
  for (const int16_t s : MuLawSamples(opposite.bytes)) ASSERT_LE(std::abs(s), 8);
}

TEST(ConversionPaths, AdpcmRoundTripThroughTag256) {
  const std::vector<uint8_t> mulaw = MuLawBytes(Speech(8000, 16000));
  const Converted adpcm = Convert(MuLaw(), Oki(kTagRhetorexAdpcm), mulaw);
  ASSERT_EQ(adpcm.code, kConvOk);
  EXPECT_EQ(adpcm.bytes.size(), mulaw.size() / 2);  // 4000 bytes per second
  const Converted back = Convert(Oki(kTagRhetorexAdpcm), MuLaw(), adpcm.bytes);
  ASSERT_EQ(back.bytes.size(), mulaw.size());
  EXPECT_GT(SnrDb(MuLawSamples(mulaw), MuLawSamples(back.bytes), 32), 15);
}

TEST(ConversionPaths, Tag256IsTheDialogicAdpcmOtherToolsRead) {
  // libsndfile's VOX codec is an independent implementation of the same
  // algorithm: each side must decode what the other wrote. Their rounding
  // differs a little, which costs a few dB against a sweep that already
  // strains a 4-bit coder; a swapped nibble order or step table would leave
  // nothing of the signal.
  const std::vector<int16_t> speech = Speech(8000, 8000);
  const std::vector<uint8_t> theirs = WriteVox(8000, speech);
  const Converted decoded = Convert(Oki(kTagRhetorexAdpcm), Pcm(8000, 16), theirs);
  EXPECT_GT(SnrDb(speech, S16Samples(decoded.bytes), 32), 12);

  const Converted ours = Convert(Pcm(8000, 16), Oki(kTagRhetorexAdpcm), S16Bytes(speech));
  EXPECT_GT(SnrDb(speech, ReadVox(8000, ours.bytes), 32), 15);
}

TEST(ConversionPaths, OkiAt6000HzPlaysAt8000) {
  const std::vector<int16_t> tone = Sine(440, 6000, 6000);
  const std::vector<uint8_t> vox = WriteVox(6000, tone);
  for (const uint16_t tag : {kTagOkiAdpcm, kTagDialogicOki}) {
    const Converted out = Convert(Oki(tag, 6000), MuLaw(), vox);
    ASSERT_EQ(out.code, kConvOk);
    EXPECT_EQ(out.bytes.size(), 8000u);
    EXPECT_GT(SnrDb(Sine(440, 8000, 8000), MuLawSamples(out.bytes), 64), 22) << tag;
  }
}

TEST(ConversionPaths, GsmFramesHoldTheTone) {
  const std::vector<int16_t> tone = Sine(1000, 8000, 320 * 25);
  const Converted gsm = Convert(Pcm(8000, 16), Gsm(), S16Bytes(tone));
  ASSERT_EQ(gsm.code, kConvOk);
  EXPECT_EQ(gsm.bytes.size(), 65u * 25);

  const Converted back = Convert(Gsm(), Pcm(8000, 16), gsm.bytes);
  ASSERT_EQ(back.bytes.size(), tone.size() * 2);
  EXPECT_GT(ToneShare(S16Samples(back.bytes), 1000, 8000), 0.95);

  // And what libsndfile writes as GSM decodes the same way.
  const EncodedAudio theirs = WriteWav(SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1, tone);
  const Converted decoded = Convert(theirs.format, Pcm(8000, 16), theirs.data);
  ASSERT_EQ(decoded.code, kConvOk);
  EXPECT_GT(ToneShare(S16Samples(decoded.bytes), 1000, 8000), 0.95);
}

TEST(ConversionPaths, ForeignAdpcmDecodesAsLibsndfileReadsTheWholeFile) {
  struct Case {
    const char* name;
    int sf_format;
    uint16_t channels;
  };
  const Case cases[] = {
      {"MS ADPCM", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 1},
      {"MS ADPCM stereo", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2},
      {"IMA ADPCM", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1},
      {"IMA ADPCM stereo", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2},
      {"G.721", SF_FORMAT_WAV | SF_FORMAT_G721_32, 1},
  };
  const std::vector<int16_t> speech = Speech(8000, 12000);
  for (const Case& c : cases) {
    // Equal channels, so the mono mix is the left channel.
    const std::vector<int16_t> input = c.channels == 1 ? speech : Interleave(speech, speech);
    const EncodedAudio foreign = WriteWav(c.sf_format, 8000, c.channels, input);
    std::vector<int16_t> expected;
    const std::vector<int16_t> whole = ReadWithSndfile(foreign.file);
    for (size_t i = 0; i < whole.size(); i += c.channels) expected.push_back(whole[i]);

    const Converted out = Convert(foreign.format, Pcm(8000, 16), foreign.data);
    ASSERT_EQ(out.code, kConvOk) << c.name;
    EXPECT_EQ(S16Samples(out.bytes), expected) << c.name;
    EXPECT_GT(SnrDb(speech, S16Samples(out.bytes), 32), 12) << c.name;
  }
}

TEST(ConversionPaths, G726ReadsTheBitOrderOfWavFiles) {
  // A G.721 file's bytes relabelled as 32 kbit/s G.726: the codes are the
  // same, so the decoded signal must follow the source closely.
  const std::vector<int16_t> speech = Speech(8000, 8000);
  const EncodedAudio g721 = WriteWav(SF_FORMAT_WAV | SF_FORMAT_G721_32, 8000, 1, speech);
  const Converted out = Convert(Format(kTagG726, 1, 8000, 4, 1), Pcm(8000, 16), g721.data);
  ASSERT_EQ(out.code, kConvOk);
  const std::vector<int16_t> decoded = S16Samples(out.bytes);
  ASSERT_EQ(decoded.size(), g721.data.size() * 2);
  double cross = 0, a = 0, b = 0;
  for (size_t i = 0; i < speech.size(); ++i) {
    cross += static_cast<double>(speech[i]) * decoded[i];
    a += static_cast<double>(speech[i]) * speech[i];
    b += static_cast<double>(decoded[i]) * decoded[i];
  }
  EXPECT_GT(cross / std::sqrt(a * b), 0.95);
}

TEST(ConversionPaths, Mp3InWavDecodesAtTheStreamsOwnRate) {
  const std::vector<int16_t> tone = Sine(800, 16000, 32000);
  EncodedAudio mp3 = WriteMp3Wav(16000, 1, tone);
  for (const uint32_t header_rate : {16000u, 22050u}) {
    // The MP3 frames, not the WAV header, say how fast the samples come.
    mp3.format.rate = header_rate;
    const Converted out = Convert(mp3.format, MuLaw(), mp3.data);
    ASSERT_EQ(out.code, kConvOk);
    const std::vector<int16_t> decoded = MuLawSamples(out.bytes);
    EXPECT_NEAR(static_cast<double>(decoded.size()), 16000, 1200) << header_rate;
    EXPECT_GT(ToneShare(decoded, 800, 8000), 0.95) << header_rate;
  }
}

}  // namespace
}  // namespace dk6::audio::testing
