// Bounded random-input run: valid WAV, job WAV and DVI files are mutated
// deterministically (bytes, size fields, truncation, spliced chunks) and
// random byte strings are added; the readers must neither crash nor read
// outside their input, and must keep their contracts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/audio/convert_wave_open.h"
#include "foundation/audio/dvi_header.h"
#include "foundation/audio/job_wave_file.h"
#include "foundation/audio/job_xml.h"
#include "foundation/audio/wave_header.h"
#include "tests/foundation/audio/job_fixtures.h"
#include "tests/foundation/audio/wave_fixtures.h"
#include "tests/support/fuzz_inputs.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using namespace testing;

// A few seconds in the sanitizer build of the test suite.
constexpr size_t kDefaultInputs = 3000;

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  // Plain modulo keeps the sequence the same with every standard library.
  size_t Below(size_t n) { return n == 0 ? 0 : engine_() % n; }
  char Byte() { return static_cast<char>(engine_() & 0xFF); }
  uint32_t Word() { return static_cast<uint32_t>(engine_()); }

 private:
  std::mt19937 engine_;
};

std::vector<std::string> SeedFiles() {
  const std::string fmt = Chunk("fmt ", MuLawFormat());
  const std::string text = BuildJobXMLString(FullJobRecord());
  const std::string job_tail = "DXML" + U32(static_cast<uint32_t>(text.size())) + text;
  std::string dvi_header(kDviHeaderSize, '\0');
  dvi_header.replace(0, 4, "DVI7");
  return {
      Riff({fmt, Chunk("data", Ramp(301))}) + job_tail,
      Riff({fmt, Chunk("fact", U32(9)), Chunk("dviw", dvi_header), Chunk("DEED", "a^b^c"), Chunk("info", "i"),
            Chunk("data", Ramp(40))}) +
          job_tail,
      "RIFF" + U32(0) + "WAVECSC " + U32(5) + std::string("ab\0cd", 5) + "!" + fmt + Chunk("data", "xyz") + job_tail,
      dvi_header + Ramp(100),
      Riff({Chunk("fmt ", FormatBytes(49, 1, 8000, 1625, 65, 0, U16(320))), Chunk("data", Ramp(130))}),
  };
}

// One to three edits: a byte, a cut, a 4-byte field set to a telling size,
// a spliced chunk, a deleted or repeated stretch, a stray record start.
std::string Mutate(std::string bytes, Random& random) {
  const size_t steps = 1 + random.Below(3);
  for (size_t step = 0; step < steps; ++step) {
    const size_t at = random.Below(bytes.size() + 1);
    switch (random.Below(8)) {
      case 0:
        if (at < bytes.size()) bytes[at] = random.Byte();
        break;
      case 1:
        bytes.resize(at);
        break;
      case 2: {
        // A size field set to something large, small or random.
        const uint32_t sizes[] = {0, 1, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, random.Word(),
                                  static_cast<uint32_t>(random.Below(2000))};
        const size_t field = at & ~size_t{3};
        if (field + 4 <= bytes.size()) bytes.replace(field, 4, U32(sizes[random.Below(7)]));
        break;
      }
      case 3: {
        const char* ids[] = {"fmt ", "data", "fact", "dviw", "DEED", "info", "LIST", "DXML", "RIFF", "DVI7"};
        bytes.insert(at, Chunk(ids[random.Below(10)], std::string(random.Below(20), random.Byte())));
        break;
      }
      case 4:
        bytes.erase(at, random.Below(16));
        break;
      case 5: {
        const size_t from = random.Below(bytes.size() + 1);
        bytes.insert(at, bytes.substr(from, random.Below(64)));
        break;
      }
      case 6:
        bytes.insert(at, "<DKXML><JOBID>" + std::to_string(random.Word()) + "</JOBID>");
        break;
      default:
        if (at + 4 <= bytes.size()) bytes.replace(at, 4, std::string(4, '\0'));
        break;
    }
  }
  return bytes;
}

std::string RandomBytes(Random& random) {
  std::string bytes(random.Below(1200), '\0');
  for (char& c : bytes) c = random.Byte();
  if (random.Below(2) != 0 && bytes.size() >= 16) bytes.replace(0, 16, "RIFF\x10\0\0\0WAVEfmt ", 16);
  return bytes;
}

#define EXPECT_OR_RETURN(condition) \
  if (!(condition)) return "failed: " #condition

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

std::string CheckFile(const std::string& file, const std::string& content, const std::string& out_file) {
  std::string message, text;
  WaveHeader header;
  int kind = -1;
  const bool opened = WavOpenEx(file, message, header, kind, text, true).valid();
  if (opened) {
    EXPECT_OR_RETURN(message.empty() && header.chunk_id == "data");
    EXPECT_OR_RETURN(kind >= kWavKindPlain && kind <= kWavKindCsc);
    EXPECT_OR_RETURN(header.format_size <= kWaveFormatDataMax && text.size() <= content.size());
  } else {
    EXPECT_OR_RETURN(StartsWith(message, "Input file :" + file));
  }

  // The strict opener takes a subset of what the tolerant one takes.
  std::string strict_message;
  WaveHeader strict;
  if (ConvertWaveOpen(file, strict_message, strict, true).valid()) {
    EXPECT_OR_RETURN(opened && strict.chunk_size == header.chunk_size && strict.format_size == header.format_size);
  } else {
    EXPECT_OR_RETURN(StartsWith(strict_message, "Input file :" + file + " - is not a WAV file - "));
  }

  std::string xml;
  if (ReadWavJobXML(file, xml, message)) {
    EXPECT_OR_RETURN(opened && message.empty() && xml.size() <= content.size());
    JobRec record;
    if (ParseJobXML(xml, record, message)) {
      // What was read survives being written and read again unchanged.
      JobRec again;
      EXPECT_OR_RETURN(ParseJobXML(BuildJobXMLString(record), again, message));
      EXPECT_OR_RETURN(again == record);
      EXPECT_OR_RETURN(record.SUBJID.size() <= kJobTextMax && record.AUTHORID.size() <= kJobTextMax);
    } else {
      EXPECT_OR_RETURN(message == "XML Error: Missing DKXML");
    }
  } else {
    EXPECT_OR_RETURN(!message.empty() && xml.empty());
  }

  if (opened) {
    int32_t seconds = -1;
    EXPECT_OR_RETURN(WavToVox(file, out_file, seconds, message));
    EXPECT_OR_RETURN(seconds >= 0 && TempFolder::Read(out_file).size() <= header.chunk_size);
  }

  DVIHeaderInfo info;
  if (GetBriefDVIVoxHeader(file, info)) EXPECT_OR_RETURN(info.Signature.size() <= 8 && info.ExtraText.size() <= 40);
  return {};
}

TEST(AudioRandomInput, ReadersKeepTheirContractsOnDamagedFiles) {
  TempFolder dir;
  const std::string file = dir / "in.wav";
  const std::vector<std::string> seeds = SeedFiles();
  for (const std::string& seed : seeds) {
    WriteText(file, seed);
    ASSERT_EQ(CheckFile(file, seed, dir / "out.vox"), "");
  }
  Random random(20240611);
  const size_t inputs = FuzzInputCount(kDefaultInputs);
  for (size_t i = 0; i < inputs; ++i) {
    const std::string content =
        random.Below(5) == 0 ? RandomBytes(random) : Mutate(seeds[random.Below(seeds.size())], random);
    WriteText(file, content);
    const std::string failure = CheckFile(file, content, dir / "out.vox");
    ASSERT_EQ(failure, "") << "input " << i << ", " << content.size() << " bytes";
  }
}

}  // namespace
}  // namespace dk6
