#include "platform/audio/g711.h"

#include <gtest/gtest.h>

#include "platform/audio/conversion_stream.h"
#include "tests/platform/audio/audio_fixtures.h"

namespace dk6::audio::testing {
namespace {

TEST(G711, SamplesSitWhereTheStandardPutsThem) {
  EXPECT_EQ(MuLawToLinear(0xFF), 0);
  EXPECT_EQ(MuLawToLinear(0x80), 32124);
  EXPECT_EQ(MuLawToLinear(0x00), -32124);
  EXPECT_EQ(LinearToMuLaw(0), 0xFF);
  EXPECT_EQ(LinearToMuLaw(32767), 0x80);
  EXPECT_EQ(ALawToLinear(0xD5), 8);
  EXPECT_EQ(ALawToLinear(0x55), -8);
  EXPECT_EQ(ALawToLinear(0xAA), 32256);
  EXPECT_EQ(LinearToALaw(0), 0xD5);
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<uint8_t>(code);
    if (c != 0x7F) {  // negative zero comes back as zero
      EXPECT_EQ(LinearToMuLaw(MuLawToLinear(c)), c);
    }
    EXPECT_EQ(LinearToALaw(ALawToLinear(c)), c);
  }
}

TEST(G711, StreamsEncodeEverySampleAsTheOneSampleRoutines) {
  std::vector<int16_t> every_value;
  for (int v = -32768; v <= 32767; ++v) every_value.push_back(static_cast<int16_t>(v));
  const std::vector<uint8_t> src = S16Bytes(every_value);
  const Converted mu = Convert(Pcm(8000, 16), MuLaw(), src);
  const Converted a = Convert(Pcm(8000, 16), ALaw(), src);
  ASSERT_EQ(mu.bytes.size(), every_value.size());
  ASSERT_EQ(a.bytes.size(), every_value.size());
  for (size_t i = 0; i < every_value.size(); ++i) {
    ASSERT_EQ(mu.bytes[i], LinearToMuLaw(every_value[i])) << every_value[i];
    ASSERT_EQ(a.bytes[i], LinearToALaw(every_value[i])) << every_value[i];
  }
}

}  // namespace
}  // namespace dk6::audio::testing
