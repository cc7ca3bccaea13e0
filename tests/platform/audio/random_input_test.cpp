// Random formats and bytes, and damaged copies of real streams: the stream
// must never crash, never write more than it estimated, and never allocate
// by what a format claims rather than by what the input holds.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <memory>
#include <random>

#include "platform/audio/conversion_stream.h"
#include "tests/platform/audio/allocation_probe.h"
#include "tests/platform/audio/audio_fixtures.h"
#include "tests/platform/audio/sndfile_fixtures.h"
#include "tests/support/fuzz_inputs.h"

namespace dk6::audio::testing {
namespace {

using Rng = std::mt19937;

size_t Pick(Rng& rng, size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

template <typename T, size_t N>
T PickOf(Rng& rng, const T (&values)[N]) {
  return values[Pick(rng, N)];
}

std::vector<uint8_t> RandomBytes(Rng& rng, size_t n) {
  std::vector<uint8_t> bytes(n);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

WaveFormat RandomFormat(Rng& rng) {
  const uint16_t tags[] = {1, 2, 3, 6, 7, 16, 17, 23, 49, 64, 85, 100, 256, 0xFFFE, 112, 0x22, 0};
  const uint32_t rates[] = {0, 1000, 6000, 8000, 11025, 22050, 44100, 48000, 96000, 768001, 4294967295u};
  const uint16_t bits[] = {0, 2, 3, 4, 5, 8, 12, 16, 24, 32, 64, 65535};
  WaveFormat f;
  f.tag = PickOf(rng, tags);
  f.channels = static_cast<uint16_t>(Pick(rng, 8) == 0 ? rng() : Pick(rng, 3));
  f.rate = Pick(rng, 4) == 0 ? 1000 + static_cast<uint32_t>(Pick(rng, 95000)) : PickOf(rng, rates);
  f.bits = PickOf(rng, bits);
  f.block_align = static_cast<uint16_t>(Pick(rng, 3) == 0 ? rng() : Pick(rng, 70));
  f.avg_bytes = static_cast<uint32_t>(rng());
  f.extra = [&] {
    const std::vector<uint8_t> b = RandomBytes(rng, Pick(rng, 40));
    return std::string(b.begin(), b.end());
  }();
  if (f.tag == kTagExtensible && f.extra.size() >= 22 && Pick(rng, 2) == 0) {
    // A real sub-format GUID, so the plain decoders are reached too.
    const char guid[] = "\x00\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
    f.extra.replace(6, 16, guid, 16);
    f.extra[6] = static_cast<char>(PickOf(rng, tags));
  }
  return f;
}

// Real streams whose bytes and formats get damaged.
struct Seed {
  WaveFormat format;
  std::vector<uint8_t> data;
};

std::vector<Seed> Seeds() {
  const std::vector<int16_t> speech = Sweep(200, 3400, 8000, 1500, 9000);
  std::vector<Seed> seeds;
  for (const int sf_format : {SF_FORMAT_MS_ADPCM, SF_FORMAT_IMA_ADPCM, SF_FORMAT_G721_32, SF_FORMAT_GSM610}) {
    EncodedAudio a = WriteWav(SF_FORMAT_WAV | sf_format, 8000, 1, speech);
    seeds.push_back({a.format, a.data});
  }
  const EncodedAudio mp3 = WriteMp3Wav(8000, 1, speech);
  seeds.push_back({mp3.format, mp3.data});
  seeds.push_back({Oki(kTagRhetorexAdpcm), Convert(Pcm(8000, 16), Oki(kTagRhetorexAdpcm), S16Bytes(speech)).bytes});
  seeds.push_back({Pcm(8000, 16), S16Bytes(speech)});
  return seeds;
}

void Damage(Rng& rng, Seed& seed) {
  for (size_t n = Pick(rng, 6); n > 0 && !seed.data.empty(); --n) {
    seed.data[Pick(rng, seed.data.size())] = static_cast<uint8_t>(rng());
  }
  if (Pick(rng, 3) == 0) seed.data.resize(Pick(rng, seed.data.size() + 1));
  switch (Pick(rng, 6)) {
    case 0: seed.format.block_align = static_cast<uint16_t>(rng()); break;
    case 1: seed.format.channels = static_cast<uint16_t>(Pick(rng, 4)); break;
    case 2: seed.format.rate = static_cast<uint32_t>(Pick(rng, 100000)); break;
    case 3: seed.format.extra = std::string(Pick(rng, 40), static_cast<char>(rng())); break;
    default: break;
  }
}

size_t SamplesIn(const WaveFormat& target, size_t bytes) {
  switch (target.tag) {
    case kTagGsm610: return bytes / 65 * 320;
    case kTagPcm: return bytes / target.block_align;
    case kTagALaw:
    case kTagMuLaw: return bytes;
    default: return bytes * 2;
  }
}

TEST(ConversionStreamRandomInput, NeverCrashesOverrunsOrOverAllocates) {
  const WaveFormat targets[] = {MuLaw(), Gsm(), Oki(kTagRhetorexAdpcm), Pcm(8000, 16), Pcm(11025, 16), Pcm(8000, 8)};
  const std::vector<Seed> seeds = Seeds();
  Rng rng(20240611);
  const size_t runs = dk6::testing::FuzzInputCount(5000);
  size_t opened = 0;
  for (size_t run = 0; run < runs; ++run) {
    Seed input;
    if (Pick(rng, 2) == 0) {
      input = seeds[Pick(rng, seeds.size())];
      Damage(rng, input);
    } else {
      input = {RandomFormat(rng), RandomBytes(rng, Pick(rng, 3000))};
    }
    const WaveFormat target = Pick(rng, 8) == 0 ? RandomFormat(rng) : PickOf(rng, targets);
    SCOPED_TRACE(::testing::Message() << "run " << run << ": tag " << input.format.tag << " ch "
                                    << input.format.channels << " rate " << input.format.rate << " bits "
                                    << input.format.bits << " align " << input.format.block_align << " -> tag "
                                    << target.tag << " rate " << target.rate << " align " << target.block_align);

    const LargestAllocation largest;
    std::unique_ptr<ConversionStream> stream;
    const int code = ConversionStream::Open(input.format, target, &stream);
    ASSERT_TRUE(code == kConvOk || code == kConvNoDriver || code == kConvBadParameter) << code;
    if (code != kConvOk) continue;
    ++opened;
    std::vector<uint8_t> out;
    for (size_t at = 0; at < input.data.size();) {
      const size_t n = std::min(input.data.size() - at, 1 + Pick(rng, 2100));
      const size_t appended = stream->Convert(std::span<const uint8_t>(input.data).subspan(at, n), out);
      ASSERT_LE(appended, stream->OutputSizeFor(n));
      at += n;
    }
    stream->Finish(out);
    // Buffers follow the input and the samples it really yields (16-bit
    // scratch, doubling vectors); nothing may be sized by a claim.
    EXPECT_LE(largest.bytes(), 256 * 1024 + 4 * input.data.size() + 8 * SamplesIn(target, out.size()));
  }
  EXPECT_GT(opened, runs / 10);
}

}  // namespace
}  // namespace dk6::audio::testing
