// Bounded random-input run: valid configuration and INI texts are mutated
// deterministically (and random bytes are fed) to the loaders, which must
// neither crash nor read outside their input. Whatever a parse accepts must
// save and load again to the very same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/config/ini_file.h"
#include "foundation/config/system_model.h"
#include "tests/foundation/config/config_fixtures.h"
#include "tests/support/fuzz_inputs.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

// About three seconds in the sanitizer build of the test suite.
constexpr size_t kDefaultInputs = 1500;

const TDateTime kSaveTime = EncodeDateTime({2019, 11, 3, 8, 0, 0, 0});

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  // Plain modulo keeps the sequence the same with every standard library.
  size_t Below(size_t n) { return n == 0 ? 0 : engine_() % n; }
  char Byte() { return static_cast<char>(engine_() & 0xFF); }

 private:
  std::mt19937 engine_;
};

std::string SeedConfiguration() {
  auto s = std::make_unique<TSystem>();
  testing::FillSettings(*s);
  for (int p : {1, 2, 499}) testing::FillPartition(s->Partitions[p], p);
  for (int w = 1; w <= 3; ++w) testing::FillWorkType(s->WorkTypes[w], w);
  testing::FillPort(s->Ports[0], 0);
  testing::FillPort(s->Ports[251], 5);
  testing::FillImport(s->Imports[0], 1);
  testing::FillExport(s->Exports[0], 1, 3);
  testing::FillWorkPool(s->WorkPools[1], 1);
  testing::FillItem(s->WorkPoolItems[0], 0, 2);
  testing::FillItem(s->WorkPoolItems[1], 13, 1);
  testing::FillPBX(s->PBXs[0], 1);
  std::string text;
  s->SaveToXMLText(text, kSaveTime);
  return text;
}

const char* const kFragments[] = {"<",           ">",        "</",        "<PARTITION>", "</PARTITION>", "<WORKTYPE>",
                                  "<NO>",        "</NO>",    "^",         "&amp;",       "&lt;",         "<PBXS>",
                                  "</DICTALON>", "<SYSTEM>", "\r\n",      "$",           "-",            "99999999999",
                                  "TRUE",        "<LOCATION>5</LOCATION>", "<DESC>",    "</WORKPOOLITEMS>"};

std::string Mutate(const std::string& seed, Random& random) {
  std::string text = seed;
  size_t edits = 1 + random.Below(6);
  for (size_t e = 0; e < edits; ++e) {
    size_t at = random.Below(text.size() + 1);
    switch (random.Below(6)) {
      case 0:  // flip bytes
        for (size_t i = 0; i < 1 + random.Below(4) && at + i < text.size(); ++i) text[at + i] = random.Byte();
        break;
      case 1:  // insert a fragment
        text.insert(at, kFragments[random.Below(std::size(kFragments))]);
        break;
      case 2:  // delete a range
        text.erase(at, random.Below(200));
        break;
      case 3: {  // duplicate a range
        std::string piece = text.substr(at, random.Below(400));
        text.insert(random.Below(text.size() + 1), piece);
        break;
      }
      case 4:  // truncate
        text.resize(at);
        break;
      default:  // a digit changed, so numbers and slot keys move
        if (at < text.size()) text[at] = static_cast<char>('0' + random.Below(10));
        break;
    }
  }
  return text;
}

std::string RandomBytes(Random& random) {
  std::string text(random.Below(2000), '\0');
  for (char& c : text) c = random.Byte();
  return text;
}

// A parse that succeeds gives a model whose saved text loads and saves again
// unchanged: the reader and the writer agree on every field they keep.
void CheckConfiguration(const std::string& text, TSystem& model, TSystem& again) {
  model.CheckRootTags(text);
  if (!model.ParseXML(text)) {
    EXPECT_FALSE(model.Loaded);
    return;
  }
  ASSERT_TRUE(model.Loaded);
  std::string first;
  ASSERT_TRUE(model.SaveToXMLText(first, kSaveTime));
  ASSERT_TRUE(again.ParseXML(first)) << again.StatusText;
  std::string second;
  ASSERT_TRUE(again.SaveToXMLText(second, kSaveTime));
  ASSERT_EQ(first, second);
}

TEST(ConfigRandomInput, LoaderSurvivesMutatedAndRandomConfigurations) {
  const std::string seed = SeedConfiguration();
  auto model = std::make_unique<TSystem>();
  auto again = std::make_unique<TSystem>();
  ASSERT_TRUE(model->ParseXML(seed));
  Random random(20240611);
  testing::TempFolder dir;
  const size_t inputs = testing::FuzzInputCount(kDefaultInputs);
  for (size_t i = 0; i < inputs; ++i) {
    std::string text = i % 10 == 9 ? RandomBytes(random) : Mutate(seed, random);
    SCOPED_TRACE("input " + std::to_string(i));
    CheckConfiguration(text, *model, *again);
    if (HasFatalFailure()) return;
    if (i % 50 == 0) {
      // Through the file: line ends removed, then the INI beside it.
      dir.Write("DK6.XML", text);
      dir.Write("DK6.INI", Mutate("[Main]\r\nSIP_PORT=5070\r\nUSE_STUN=1\r\nSTUN_ADDRESS=a\r\n", random));
      std::string joined;
      model->ReadXMLFile(dir / "DK6.XML", joined);
      CheckConfiguration(joined, *model, *again);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(ConfigRandomInput, IniKeepsWrittenKeysWhateverTheFileHeld) {
  const std::string seed = "; note\r\n[Main]\r\nSIP_PORT=5060\r\nUSE_STUN=1\r\n\r\n[PathMap]\r\nX:=/mnt/x\r\n";
  Random random(77);
  const size_t inputs = testing::FuzzInputCount(kDefaultInputs * 4);
  for (size_t i = 0; i < inputs; ++i) {
    std::string text = i % 4 == 3 ? RandomBytes(random) : Mutate(seed, random);
    SCOPED_TRACE("input " + std::to_string(i) + ": " + ::testing::PrintToString(text));
    IniFile ini = IniFile::FromText(text);
    ini.ReadInteger("Main", "SIP_PORT", 0);
    ini.ReadBool("main", "use_stun", false);
    std::string value(random.Below(20), 'v');
    for (char& c : value) c = random.Byte();
    ini.WriteString("Main", "SIP_ADDRESS", value);
    ini.WriteInteger("Main", "SIP_PORT", static_cast<int>(i));
    std::string written = ini.Text();
    IniFile again = IniFile::FromText(written);
    EXPECT_EQ(again.ReadInteger("Main", "SIP_PORT", -1), static_cast<int>(i));
    EXPECT_EQ(again.ReadString("Main", "SIP_ADDRESS", "(missing)"), ini.ReadString("Main", "SIP_ADDRESS", ""));
    EXPECT_EQ(again.Text(), written);
    // The two writes add at most a section line and two key lines.
    auto lines = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
    EXPECT_LE(lines(written), lines(IniFile::FromText(text).Text()) + 3);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace dk6
