// Files that claim sizes far beyond what they hold: every reader reports
// the short file and allocates only what is really there.
#include <gtest/gtest.h>

#include <string>

#include "foundation/audio/convert_wave.h"
#include "foundation/audio/job_wave_file.h"
#include "foundation/audio/wave_header.h"
#include "tests/foundation/audio/allocation_probe.h"
#include "tests/foundation/audio/wave_fixtures.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using namespace testing;

constexpr size_t kSmall = 1 << 20;

TEST(ClaimedSizes, AreNeverAllocated) {
  TempFolder dir;
  const std::string fmt = Chunk("fmt ", MuLawFormat());

  const std::string deed = dir.Write("deed.wav", Riff({fmt, "DEED" + U32(0xFFFFFFFFu) + "some text"}));
  {
    AllocationProbe probe;
    std::string message, text;
    WaveHeader header;
    int kind = 0;
    EXPECT_FALSE(WavOpenEx(deed, message, header, kind, text, true).valid());
    EXPECT_EQ(message, "Input file :" + deed + " -  bad \"DEED\" chunk (b)");
    EXPECT_LT(probe.Largest(), kSmall);
  }

  const std::string dxml =
      dir.Write("dxml.wav", Riff({fmt}) + "data" + U32(2) + "ab" + "DXML" + U32(0x7FFFFFFF) + "<DKXML>");
  {
    AllocationProbe probe;
    std::string message, text;
    EXPECT_FALSE(ReadWavJobXML(dxml, text, message));
    EXPECT_EQ(message, "WAV FILE has not enough XML(b): " + dxml);
    EXPECT_LT(probe.Largest(), kSmall);
  }

  // Audio claimed as 4 GB with 3 bytes present.
  const std::string data = dir.Write("data.wav", Riff({fmt}) + "data" + U32(0xFFFFFFFFu) + "abc");
  {
    AllocationProbe probe;
    std::string message;
    int32_t seconds = 0;
    EXPECT_TRUE(WavToVox(data, dir / "out.vox", seconds, message)) << message;
    EXPECT_EQ(TempFolder::Read(dir / "out.vox"), "abc");
    TConvertWave converter;
    converter.Execute(data, dir / "out.wav", false, 0, JobRec{}, 4097);
    EXPECT_NE(converter.ResultText(), "OK");
    EXPECT_LT(probe.Largest(), kSmall);
  }
}

}  // namespace
}  // namespace dk6
