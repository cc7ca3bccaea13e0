// The libsndfile bridge: flat memory on long streams, no lost blocks at the
// end, and seamless reopening where a stream outgrows one virtual file.
#include "platform/audio/sndfile_decoder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <memory>

#include "platform/audio/conversion_stream.h"
#include "tests/platform/audio/allocation_probe.h"
#include "tests/platform/audio/audio_fixtures.h"
#include "tests/platform/audio/sndfile_fixtures.h"

namespace dk6::audio::testing {
namespace {

std::vector<int16_t> DecodeAll(SampleDecoder& decoder, std::span<const uint8_t> src, size_t block) {
  std::vector<int16_t> out;
  for (size_t at = 0; at < src.size(); at += block) {
    decoder.Decode(src.subspan(at, std::min(block, src.size() - at)), out);
  }
  decoder.Finish(out);
  return out;
}

TEST(SndfileDecoder, ReopensBetweenSegmentsWithoutASeam) {
  const std::vector<int16_t> speech = Sweep(200, 3400, 8000, 9000, 9000);
  const EncodedAudio sources[] = {
      WriteWav(SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 8000, 1, speech),
      WriteWav(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 8000, 2, Interleave(speech, speech)),
  };
  for (const EncodedAudio& source : sources) {
    const std::vector<int16_t> expected = DecodeAll(*MakeDecoder(source.format), source.data, 2048);
    ASSERT_GE(expected.size(), speech.size());
    for (const size_t segment_blocks : {size_t{1}, size_t{3}}) {
      EXPECT_EQ(DecodeAll(*MakeSndfileDecoder(source.format, segment_blocks), source.data, 777), expected)
          << source.format.tag << ", segments of " << segment_blocks;
    }
  }
}

TEST(SndfileDecoder, DecodesWhatALastShortBlockHolds) {
  const std::vector<int16_t> speech = Sweep(200, 3400, 8000, 2000, 9000);
  struct Case {
    EncodedAudio source;
    size_t cut_into_second_block;
    size_t frames_from_it;
  };
  const Case cases[] = {
      // 7-byte header with two samples, then two samples a byte.
      {WriteWav(SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 8000, 1, speech), 100, 2 + 93 * 2},
      // 8-byte header (two channels) with one frame, then 8 frames per 8 bytes.
      {WriteWav(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 8000, 2, Interleave(speech, speech)), 8 + 16 * 3 + 5, 1 + 6 * 8},
      // Nothing but part of a header.
      {WriteWav(SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 8000, 1, speech), 5, 0},
  };
  for (const Case& c : cases) {
    const WaveFormat& format = c.source.format;
    const std::vector<int16_t> whole = S16Samples(Convert(format, Pcm(8000, 16), c.source.data).bytes);
    const std::span<const uint8_t> cut(c.source.data.data(), format.block_align + c.cut_into_second_block);
    const std::vector<int16_t> got = S16Samples(Convert(format, Pcm(8000, 16), cut).bytes);

    const size_t frames_per_block = whole.size() / (c.source.data.size() / format.block_align);
    ASSERT_EQ(got.size(), frames_per_block + c.frames_from_it) << format.tag;
    EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin())) << format.tag;
  }
}

TEST(SndfileDecoder, MemoryStaysFlatOverALongStream) {
  // IMA blocks stand alone, so one block repeated makes a long valid stream:
  // about eight minutes of audio.
  const EncodedAudio one = WriteWav(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 8000, 1, Sine(500, 8000, 505));
  ASSERT_EQ(one.data.size(), one.format.block_align);
  std::unique_ptr<ConversionStream> stream;
  ASSERT_EQ(ConversionStream::Open(one.format, Pcm(8000, 16), &stream), kConvOk);

  // The stream repeats every block, so any slice of it can be taken from
  // a short buffer starting at the slice's offset within a block.
  std::vector<uint8_t> blocks;
  for (int i = 0; i < 8; ++i) blocks.insert(blocks.end(), one.data.begin(), one.data.end());
  const size_t block = one.data.size();
  const size_t slice = 1000;
  const size_t total = 2'000'000 / block * block;

  const LargestAllocation largest;
  std::vector<uint8_t> out;
  size_t produced = 0;
  for (size_t fed = 0; fed < total; fed += slice) {
    out.clear();
    const size_t n = std::min(slice, total - fed);
    produced += stream->Convert(std::span<const uint8_t>(blocks).subspan(fed % block, n), out);
  }
  EXPECT_EQ(produced, total / block * 505 * 2);
  EXPECT_LT(largest.bytes(), 64u * 1024);
}

}  // namespace
}  // namespace dk6::audio::testing
