// What the loader accepts: statuses, slot rules, absent values, lists and
// the case rules of tags, on configuration texts built in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/config/system_model.h"
#include "tests/foundation/config/config_fixtures.h"

namespace dk6 {
namespace {

struct Sections {
  std::string system{};
  std::string partitions{}, worktypes{}, ports{}, imports{}, exports{}, workpools{}, items{}, pbxs{};
  bool with_pbxs = true;
};

std::string Document(const Sections& s) {
  std::string text = "<DICTALON><SYSTEM>" + s.system + "</SYSTEM>";
  text += "<PARTITIONS>" + s.partitions + "</PARTITIONS>";
  text += "<WORKTYPES>" + s.worktypes + "</WORKTYPES>";
  text += "<PORTS>" + s.ports + "</PORTS>";
  text += "<IMPORTS>" + s.imports + "</IMPORTS>";
  text += "<EXPORTS>" + s.exports + "</EXPORTS>";
  text += "<WORKPOOLS>" + s.workpools + "</WORKPOOLS>";
  text += "<WORKPOOLITEMS>" + s.items + "</WORKPOOLITEMS>";
  if (s.with_pbxs) text += "<PBXS>" + s.pbxs + "</PBXS>";
  return text + "</DICTALON>";
}

std::string Repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

std::unique_ptr<TSystem> Parsed(const std::string& text) {
  auto system = std::make_unique<TSystem>();
  EXPECT_TRUE(system->ParseXML(text)) << system->StatusText;
  return system;
}

int UsedSlots(const auto& slots) {
  int used = 0;
  for (const auto& slot : slots) used += slot.InUse ? 1 : 0;
  return used;
}

TEST(ConfigLoad, StatusTellsWhyALoadFailed) {
  struct Case {
    const char* name;
    std::string text;
    bool root_ok;  // CheckRootTags
    bool parsed;   // ParseXML
    std::string status;
  };
  std::string good = Document(Sections{});
  std::string swapped = good;
  swapped.replace(swapped.find("<PARTITIONS></PARTITIONS>"), 25, "");
  swapped.replace(swapped.find("</WORKTYPES>") + 12, 0, "<PARTITIONS></PARTITIONS>");
  const Case cases[] = {
      {"empty text", "", false, false, "No Opening Tag"},
      {"other root", "<CONFIG><SYSTEM></SYSTEM></CONFIG>", false, false, "Missing DICTALON Tag"},
      {"other first child", "<DICTALON><PARTITIONS></PARTITIONS></DICTALON>", false, false, "Missing SYSTEM Tag"},
      {"root never closes", "<DICTALON><SYSTEM></SYSTEM>", false, false, "XML End Of File "},
      {"tags do not match", "<DICTALON><SYSTEM></PORTS></DICTALON>", false, false,
       "Un Matched Tags, Open:SYSTEM Close:PORTS"},
      {"sections out of order", swapped, true, false, "OK"},
      {"section missing at the end", "<DICTALON><SYSTEM></SYSTEM><PARTITIONS></PARTITIONS></DICTALON>", true, false,
       "No Opening Tag"},
      {"wrong record in a section", Document({.partitions = "<PARTITION></PARTITION><WORKTYPE></WORKTYPE>"}), true,
       false, "TAG of WORKTYPE  Found in PARTITIONS"},
      {"complete", good, true, true, "No Opening Tag"},
      {"without PBXS", Document({.with_pbxs = false}), true, true, "No Opening Tag"},
      {"PBXS that fails", Document({.pbxs = "<PBX></PBX><PORT></PORT>"}), true, true, "TAG of PORT  Found in PBXS"},
  };
  for (const Case& c : cases) {
    auto root_check = std::make_unique<TSystem>();
    EXPECT_EQ(root_check->CheckRootTags(c.text), c.root_ok) << c.name;
    if (!c.root_ok) {
      EXPECT_EQ(root_check->StatusText, c.status) << c.name;
    }

    auto system = std::make_unique<TSystem>();
    EXPECT_EQ(system->ParseXML(c.text), c.parsed) << c.name;
    EXPECT_EQ(system->Loaded, c.parsed) << c.name;
    if (c.root_ok) {
      EXPECT_EQ(system->StatusText, c.status) << c.name;
    }
  }
}

TEST(ConfigLoad, AFailedParseKeepsTheSectionsReadSoFar) {
  auto system = std::make_unique<TSystem>();
  std::string text = Document({.partitions = "<PARTITION><NO>4</NO></PARTITION>",
                               .ports = "<PORT><NO>1</NO></PORT><PBX></PBX>"});
  EXPECT_FALSE(system->ParseXML(text));
  EXPECT_FALSE(system->Loaded);
  EXPECT_TRUE(system->Partitions[4].InUse);
  EXPECT_EQ(system->StatusText, "TAG of PBX  Found in PORTS");
}

TEST(ConfigLoad, RecordsLandInTheirSlotsAndExtraRecordsAreSkipped) {
  Sections s;
  s.partitions = "<PARTITION><NO>600</NO><DESC>far</DESC></PARTITION>"
                 "<PARTITION><NO>0</NO><DESC>zero</DESC></PARTITION>"
                 "<PARTITION><NO>7</NO><DESC>first</DESC></PARTITION>"
                 "<PARTITION><NO>7</NO><DESC>second</DESC></PARTITION>"
                 "<PARTITION><DESC>no number</DESC></PARTITION>"
                 "<PARTITION><NO>499</NO><DESC>last</DESC></PARTITION>";
  for (int i = 1; i <= 1200; ++i) s.worktypes += "<WORKTYPE><CODE>" + std::to_string(i) + "</CODE></WORKTYPE>";
  s.ports = "<PORT><NO>252</NO></PORT><PORT><NO>-1</NO></PORT><PORT><DESC>no number</DESC></PORT>"
            "<PORT><NO>251</NO></PORT>";
  s.imports = Repeat("<IMPORT></IMPORT>", 25);
  s.exports = Repeat("<EXPORT></EXPORT>", 105);
  s.workpools = "<WORKPOOL><CODE>0</CODE></WORKPOOL><WORKPOOL><CODE>100</CODE></WORKPOOL>"
                "<WORKPOOL><CODE>99</CODE></WORKPOOL><WORKPOOL><DESC>no code</DESC></WORKPOOL>";
  s.items = Repeat("<WORKPOOLITEM></WORKPOOLITEM>", 205);
  s.pbxs = Repeat("<PBX></PBX>", 12);
  auto system = Parsed(Document(s));

  EXPECT_EQ(UsedSlots(system->Partitions), 3);
  EXPECT_EQ(system->Partitions[7].DESC, "second");
  EXPECT_EQ(system->Partitions[1].DESC, "no number");
  EXPECT_EQ(system->Partitions[499].DESC, "last");

  EXPECT_EQ(UsedSlots(system->WorkTypes), 999);
  EXPECT_FALSE(system->WorkTypes[0].InUse);
  EXPECT_EQ(system->WorkTypes[1].CODE, 1);
  EXPECT_EQ(system->WorkTypes[999].CODE, 999);

  EXPECT_EQ(UsedSlots(system->Ports), 2);
  EXPECT_TRUE(system->Ports[0].InUse);
  EXPECT_TRUE(system->Ports[251].InUse);

  EXPECT_EQ(UsedSlots(system->Imports), 21);
  EXPECT_EQ(UsedSlots(system->Exports), 101);
  EXPECT_EQ(UsedSlots(system->WorkPools), 1);
  EXPECT_TRUE(system->WorkPools[99].InUse);
  EXPECT_EQ(UsedSlots(system->WorkPoolItems), 201);  // slot 0 too: it is saved
  EXPECT_EQ(UsedSlots(system->PBXs), 10);
}

TEST(ConfigLoad, AReloadForgetsEverythingTheNewFileLacks) {
  auto system = testing::FullSystem();
  std::string text;
  ASSERT_TRUE(system->SaveToXMLText(text, EncodeDateTime({2020, 1, 2, 3, 4, 5, 0})));
  ASSERT_TRUE(system->ParseXML(text));
  ASSERT_TRUE(system->Ports[3].InUse);

  ASSERT_TRUE(system->ParseXML(Document({.ports = "<PORT><NO>2</NO></PORT>"})));
  EXPECT_TRUE(system->Ports[3] == PortRec{});
  EXPECT_EQ(UsedSlots(system->Ports), 1);
  EXPECT_EQ(UsedSlots(system->Partitions) + UsedSlots(system->WorkTypes) + UsedSlots(system->Imports) +
                UsedSlots(system->Exports) + UsedSlots(system->WorkPools) + UsedSlots(system->WorkPoolItems) +
                UsedSlots(system->PBXs),
            0);
  EXPECT_EQ(system->SILENCE, 5);
  EXPECT_EQ(system->TIMESTAMP, "");
}

TEST(ConfigLoad, PortsOutsideALoadAreResetToBlank) {
  auto system = std::make_unique<TSystem>();
  testing::FillPort(system->Ports[3], 3);
  std::string_view rest = "<PORTS><PORT><NO>2</NO></PORT></PORTS>";
  ASSERT_TRUE(system->LoadPorts(rest));
  EXPECT_TRUE(system->Ports[3] == PortRec{});
  EXPECT_TRUE(system->Ports[2].InUse);
}

TEST(ConfigLoad, MissingEmptyOrMalformedElementsTakeTheirAbsentValues) {
  testing::SilenceTimeout silence(7);
  Sections s;
  s.system = "<AUTHORLEN></AUTHORLEN><SILENCE>abc</SILENCE><REQUIRE_POUND>1</REQUIRE_POUND>";
  s.partitions = "<PARTITION><NO>2</NO><DESC></DESC></PARTITION>";
  s.worktypes = "<WORKTYPE></WORKTYPE>";
  s.ports = "<PORT></PORT>";
  s.imports = "<IMPORT></IMPORT>";
  s.exports = "<EXPORT></EXPORT>";
  s.workpools = "<WORKPOOL><CODE>3</CODE></WORKPOOL>";
  s.items = "<WORKPOOLITEM></WORKPOOLITEM>";
  s.pbxs = "<PBX></PBX>";
  auto system = Parsed(Document(s));

  // Settings whose absent value differs from the blank one, and a few that
  // show empty, non-numeric and non-boolean element texts.
  EXPECT_EQ(system->AUTHORLEN, 6);
  EXPECT_EQ(system->INPUT_GAIN, 2);
  EXPECT_EQ(system->CHANNEL_NO_AUDIO_WARNING, 10);
  EXPECT_EQ(system->CHANNEL_NO_AUDIO_ERROR, 7);
  EXPECT_EQ(system->SILENCE, 5);
  EXPECT_FALSE(system->REQUIRE_POUND);  // "1" is not a true text
  EXPECT_EQ(system->PURGING_DAYS, "None");

  const PartRecord& part = system->Partitions[2];
  EXPECT_EQ(part.DESC, "UNKNOWN");
  EXPECT_EQ(part.WTLEN, 1);
  EXPECT_EQ(part.LOCATION_LEN, 8);
  EXPECT_EQ(part.DEPT_LEN, 8);
  EXPECT_EQ(part.FASTFWD, 0);
  EXPECT_EQ(part.REWIND, 0);
  EXPECT_EQ(part.DEF_WORKTYPE, -1);
  // An unused slot keeps the blank values.
  const PartRecord& unused = system->Partitions[5];
  EXPECT_EQ(unused.WTLEN, 0);
  EXPECT_EQ(unused.LOCATION_LEN, 10);
  EXPECT_EQ(unused.DEPT_LEN, 15);
  EXPECT_EQ(unused.FASTFWD, 3);
  EXPECT_EQ(unused.REWIND, 3);

  EXPECT_EQ(system->WorkTypes[1].DESC, "UNKNOWN");
  EXPECT_EQ(system->WorkTypes[1].SUBJFIELD, "?");
  EXPECT_EQ(system->WorkTypes[1].DEF_PRIORITY, 2);
  EXPECT_EQ(system->Ports[0].MATCH, "Accept All Calls");
  EXPECT_EQ(system->Ports[0].AUTHORLENPORT, 8);
  EXPECT_EQ(system->Imports[0].DESC, "UNKNOWN");
  EXPECT_TRUE(system->Imports[0].ENABLED);
  EXPECT_TRUE(system->Exports[0].ENABLED);
  EXPECT_EQ(system->Exports[0].PARTNO, -3);
  EXPECT_EQ(system->Exports[0].WAV_FORMAT, 256);
  EXPECT_EQ(system->Exports[0].X_DEPTS[0], -1);
  EXPECT_EQ(system->WorkPools[3].DESC, "???");
  EXPECT_TRUE(system->WorkPools[3].AUTO_INCLUDE);
  const ItemRec& item = system->WorkPoolItems[0];
  EXPECT_EQ(item.WORKPOOL, -1);
  EXPECT_EQ(item.PARTNO, -2);
  EXPECT_EQ(item.LEVEL, -1);
  EXPECT_EQ(item.PRIORITY, 2);
  EXPECT_EQ(item.TIME, 2);
  EXPECT_FALSE(item.USE_LOCATION);
  EXPECT_TRUE(system->PBXs[0].InUse);
  EXPECT_FALSE(system->PBXs[0].ENABLED);
}

TEST(ConfigLoad, LongTextsAreCutToTheirCapacity) {
  std::string long_text(100, 'x');
  Sections s;
  s.partitions = "<PARTITION><NO>1</NO><DESC>" + long_text + "</DESC><JOB_INFO>" + long_text +
                 "</JOB_INFO><ORG>" + long_text + "</ORG></PARTITION>";
  s.worktypes = "<WORKTYPE><SUBJFIELD>MX</SUBJFIELD><DEPT>" + long_text + "</DEPT></WORKTYPE>";
  s.ports = "<PORT><DESC>" + long_text + "</DESC></PORT>";
  s.imports = "<IMPORT><PATH>" + long_text + "</PATH></IMPORT>";
  s.workpools = "<WORKPOOL><CODE>1</CODE><DESC>" + long_text + "</DESC></WORKPOOL>";
  s.items = "<WORKPOOLITEM><PRIORITY_COMP>&lt;=x</PRIORITY_COMP></WORKPOOLITEM>";
  auto system = Parsed(Document(s));
  EXPECT_EQ(system->Partitions[1].DESC.size(), 25u);
  EXPECT_EQ(system->Partitions[1].JOB_INFO.size(), 9u);
  EXPECT_EQ(system->Partitions[1].ORG, long_text);  // unbounded
  EXPECT_EQ(system->WorkTypes[1].SUBJFIELD, "M");
  EXPECT_EQ(system->WorkTypes[1].DEPT.size(), 8u);
  EXPECT_EQ(system->Ports[0].DESC.size(), 20u);
  EXPECT_EQ(system->Imports[0].PATH.size(), 80u);
  EXPECT_EQ(system->WorkPools[1].DESC.size(), 35u);
  EXPECT_EQ(system->WorkPoolItems[0].PRIORITY_COMP, "<=");
}

TEST(ConfigLoad, CaretListsReadEntryByEntry) {
  struct Case {
    std::string_view text;
    int n;
    int entry;
  };
  const Case cases[] = {
      {"12^40^", 0, 12}, {"12^40^", 1, 40}, {"12^40^", 2, -1}, {"1^x^3^", 1, -1}, {"1^x^3^", 2, 3},
      {"^5^", 0, -1},    {"^5^", 1, 5},     {"5^7", 1, -1},    {"7", 0, -1},      {"", 0, -1},
      {" 8^", 0, 8},     {"$10^", 0, 16},   {"-4^", 0, -4},    {"1^2^", -1, -1},  {"99999999999^", 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TSystem::GetCaretFieldInt(c.text, c.n), c.entry) << c.text << " entry " << c.n;
  }

  auto system = Parsed(Document({.items = "<WORKPOOLITEM><USE_DEPT>TRUE</USE_DEPT>"
                                          "<WP_DEPTS>1^x^3^</WP_DEPTS></WORKPOOLITEM>"}));
  std::array<int, 16> expected = UnusedList<16>();
  expected[0] = 1;
  expected[2] = 3;
  EXPECT_EQ(system->WorkPoolItems[0].WP_DEPTS, expected);
}

TEST(ConfigLoad, ASingleItemLocationWithoutCaretSwitchesTheLocationFilterOn) {
  struct Case {
    const char* location;
    const char* use_location;
    int first;
    int second;
    bool use;
  };
  const Case cases[] = {
      {"5", "FALSE", 5, -1, true},
      {" 5 ", "FALSE", 5, -1, true},
      {"5^7", "FALSE", 5, -1, false},
      {"5^7^", "TRUE", 5, 7, true},
      {"", "FALSE", -1, -1, false},
      {"x", "FALSE", -1, -1, true},
  };
  for (const Case& c : cases) {
    auto system = Parsed(Document({.items = std::string("<WORKPOOLITEM><USE_LOCATION>") + c.use_location +
                                            "</USE_LOCATION><LOCATION>" + c.location +
                                            "</LOCATION></WORKPOOLITEM>"}));
    const ItemRec& item = system->WorkPoolItems[0];
    EXPECT_EQ(item.LOCATION[0], c.first) << c.location;
    EXPECT_EQ(item.LOCATION[1], c.second) << c.location;
    EXPECT_EQ(item.USE_LOCATION, c.use) << c.location;
  }
}

TEST(ConfigLoad, SectionTagsMatchInAnyCaseButKeysOnlyAsWritten) {
  std::string text = "<dictalon><System></System><partitions><Partition><NO>2</NO><desc>Lower</desc>"
                     "</Partition></partitions><WorkTypes></WorkTypes><ports></ports><imports></imports>"
                     "<exports></exports><workpools></workpools><workpoolitems></workpoolitems></dictalon>";
  auto system = Parsed(text);
  EXPECT_TRUE(system->Partitions[2].InUse);
  EXPECT_EQ(system->Partitions[2].DESC, "UNKNOWN");
}

TEST(ConfigLoad, RunTimeImportStateStartsFreshOnEveryLoad) {
  auto system = std::make_unique<TSystem>();
  system->Imports[0].DirectoryOK = false;
  system->Imports[0].Problem = true;
  system->Imports[0].Dwell = 1800;
  ASSERT_TRUE(system->ParseXML(Document({.imports = "<IMPORT><DirectoryOK>FALSE</DirectoryOK></IMPORT>"})));
  EXPECT_TRUE(system->Imports[0].DirectoryOK);
  EXPECT_FALSE(system->Imports[0].Problem);
  EXPECT_EQ(system->Imports[0].Dwell, 0);
}

TEST(ConfigLoad, BuildsTheWorkPoolFiltersAfterAParse) {
  auto system = Parsed(Document({.workpools = "<WORKPOOL><CODE>4</CODE></WORKPOOL>",
                                 .items = "<WORKPOOLITEM><WORKPOOL>4</WORKPOOL><LEVEL>1</LEVEL>"
                                          "<PARTNO>3</PARTNO></WORKPOOLITEM>"}));
  EXPECT_EQ(system->WorkPools[4].Filters[1], "(partno = 3)");
  EXPECT_EQ(system->WorkPools[4].Filters[2], "");
}

}  // namespace
}  // namespace dk6
