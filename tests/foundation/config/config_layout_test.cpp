// The saved file's exact bytes: element order, CR LF line ends, the blank
// after a true value, "</PORTS>" and "<IMPORTS>" on one line, lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/config/system_model.h"
#include "tests/foundation/config/config_fixtures.h"

namespace dk6 {
namespace {

using testing::FillExport;
using testing::FillImport;
using testing::FillItem;
using testing::FillPartition;
using testing::FillPBX;
using testing::FillPort;
using testing::FillSettings;
using testing::FillWorkPool;
using testing::FillWorkType;

const TDateTime kSaveTime = EncodeDateTime({2018, 5, 4, 15, 30, 12, 0});

// "|" marks the end of a line, so that the blank after TRUE stays visible.
std::string Lines(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') continue;
    if (c == '|') {
      result += "\r\n";
    } else {
      result += c;
    }
  }
  return result;
}

// One record of every kind; values name their fields (texts) or give the
// field's position within its record (numbers).
std::unique_ptr<TSystem> SmallSystem() {
  auto s = std::make_unique<TSystem>();
  FillSettings(*s);
  FillPartition(s->Partitions[3], 3);
  s->Partitions[3].DESC = "A&B <C> \"q\" 'x'";
  FillWorkType(s->WorkTypes[1], 1);
  FillPort(s->Ports[2], 2);
  FillImport(s->Imports[0], 1);
  FillExport(s->Exports[0], 1, 2);
  FillWorkPool(s->WorkPools[4], 4);
  FillItem(s->WorkPoolItems[0], 4, 2);
  s->WorkPoolItems[0].USE_AUTHOR = false;
  FillPBX(s->PBXs[0], 1);
  s->PBXs[0].PASSWORD = "pw";
  return s;
}

constexpr std::string_view kSmallSystemText = R"XML(
<DICTALON>|
<SYSTEM>|
<TIMESTAMP>05/04/2018 15:30:12</TIMESTAMP>|
<VOXACTIVATE>TRUE</VOXACTIVATE> |
<REQUIRE_POUND>FALSE</REQUIRE_POUND>|
<PARTNOLEN>3</PARTNOLEN>|
<WTLEN>2</WTLEN>|
<SUBJLEN>5</SUBJLEN>|
<TRANSLEN>4</TRANSLEN>|
<AUTHORLEN>8</AUTHORLEN>|
<PASSLEN>9</PASSLEN>|
<SILENCE>7</SILENCE>|
<FASTFWD>11</FASTFWD>|
<REWIND>12</REWIND>|
<RETREAT>4</RETREAT>|
<TONETABLE>2</TONETABLE>|
<TRANSITE>Main site</TRANSITE>|
<DELETE_JOB_RECORDS>TRUE</DELETE_JOB_RECORDS> |
<PURGE_DAYS>41</PURGE_DAYS>|
<DICTATE_CMD_NAME>Dictate map</DICTATE_CMD_NAME>|
<TRANSCRIBE_CMD_NAME>Transcribe map</TRANSCRIBE_CMD_NAME>|
<TRANS_BEGIN>F</TRANS_BEGIN>|
<TRANS_BEGIN_PATH>/srv/begin</TRANS_BEGIN_PATH>|
<LISTEN_CMD_NAME>Listen map</LISTEN_CMD_NAME>|
<GLOBAL_AUTHORS>TRUE</GLOBAL_AUTHORS> |
<USE_PATIENTID>TRUE</USE_PATIENTID> |
<IMPORT_PURGE_DAYS>91</IMPORT_PURGE_DAYS>|
<PURGE_EXPORTED>TRUE</PURGE_EXPORTED> |
<CREATE_CSV>TRUE</CREATE_CSV> |
<RETURN_WAITING>FALSE</RETURN_WAITING>|
<USE_D_END_DT>FALSE</USE_D_END_DT>|
<IN_PROGRESS>TRUE</IN_PROGRESS> |
<WELCOME>TRUE</WELCOME> |
<JOB_DELETE_DAYS>733</JOB_DELETE_DAYS>|
<NETWORK_BACKUP_DAYS>16</NETWORK_BACKUP_DAYS>|
<JOB_DATA>91</JOB_DATA>|
<PURGING_DAYS>Monday Thursday</PURGING_DAYS>|
<DAYS_TO_KEEP_MPI_DATA>11</DAYS_TO_KEEP_MPI_DATA>|
<DAYS_TO_KEEP_MPI_RECORDS>92</DAYS_TO_KEEP_MPI_RECORDS>|
<INPUT_GAIN>3</INPUT_GAIN>|
<ANY_WORKTYPE>TRUE</ANY_WORKTYPE> |
<CHANNEL_NO_AUDIO_ERROR>17</CHANNEL_NO_AUDIO_ERROR>|
<CHANNEL_NO_AUDIO_WARNING>31</CHANNEL_NO_AUDIO_WARNING>|
<MAX_FATAL_ERRORS>6</MAX_FATAL_ERRORS>|
</SYSTEM>|
<PARTITIONS>|
<PARTITION>|
<NO>3</NO>|
<DESC>A&amp;B &lt;C&gt; &quot;q&quot; &apos;x&apos;</DESC>|
<TRANSSITE>TRANSSITE_3</TRANSSITE>|
<AUTHORLEN>301</AUTHORLEN>|
<PASSLEN>302</PASSLEN>|
<SUBJLEN>303</SUBJLEN>|
<WTLEN>304</WTLEN>|
<DEF_WORKTYPE>305</DEF_WORKTYPE>|
<COMMAND_NAME>COMMAND_NAME_3</COMMAND_NAME>|
<USE_MPI>TRUE</USE_MPI> |
<USE_ORDER>FALSE</USE_ORDER>|
<CREATE_DCF>TRUE</CREATE_DCF> |
<ALLOW_INVALID>FALSE</ALLOW_INVALID>|
<PIF_PATH>PIF_PATH_3</PIF_PATH>|
<DCF_PATH>DCF_PATH_3</DCF_PATH>|
<PIF_EXT>PIF_EXT_3</PIF_EXT>|
<MPI_PART_NO>306</MPI_PART_NO>|
<LIMIT_AUTHOR>TRUE</LIMIT_AUTHOR> |
<USE_BONG>FALSE</USE_BONG>|
<PROMPT_USER>TRUE</PROMPT_USER> |
<JOB_INFO>WJADPSL</JOB_INFO>|
<ON_INVALID>307</ON_INVALID>|
<TRIM_LENGTH>308</TRIM_LENGTH>|
<PAT_LEN>309</PAT_LEN>|
<MIN_SUBJ>310</MIN_SUBJ>|
<PROGRESS_MAX>311</PROGRESS_MAX>|
<CSV_FILE>FALSE</CSV_FILE>|
<CSV_FOLDER>CSV_FOLDER_3</CSV_FOLDER>|
<PROMPT_WELCOME>TRUE</PROMPT_WELCOME> |
<ATTENDING_VERIFY>FALSE</ATTENDING_VERIFY>|
<LISTEN_COMMAND>LISTEN_COMMAND_3</LISTEN_COMMAND>|
<RECORD_FMT>312</RECORD_FMT>|
<REQ_POUND>TRUE</REQ_POUND> |
<P_PROMPT_1>313</P_PROMPT_1>|
<P_PROMPT_2>314</P_PROMPT_2>|
<P_PROMPT_3>315</P_PROMPT_3>|
<COMPRESS_AUDIO>FALSE</COMPRESS_AUDIO>|
<ORG>ORG_3</ORG>|
<LOCATIONS>North#South</LOCATIONS>|
<XREF2>TRUE</XREF2> |
<XREF2_USE>XREF2_USE_3</XREF2_USE>|
<XREF2_DETERMINE>XREF2_DETERMINE_3</XREF2_DETERMINE>|
<XREF2_TABLE>XREF2_TABLE_3</XREF2_TABLE>|
<LOCATION_LEN>316</LOCATION_LEN>|
<DEPT_LEN>317</DEPT_LEN>|
<ALLOW_SKIP>FALSE</ALLOW_SKIP>|
<FASTFWD>318</FASTFWD>|
<REWIND>319</REWIND>|
<SILENCE>320</SILENCE>|
<USER1_LEN>321</USER1_LEN>|
<TWOSECONDPAUSE>TRUE</TWOSECONDPAUSE> |
</PARTITION>|
</PARTITIONS>|
<WORKTYPES>|
<WORKTYPE>|
<CODE>101</CODE>|
<DESC>DESC_1</DESC>|
<PARTNO>102</PARTNO>|
<TRANSFORM>F1</TRANSFORM>|
<SUBJFIELD>M</SUBJFIELD>|
<SUBJLEN>103</SUBJLEN>|
<MULTISUBJ>TRUE</MULTISUBJ> |
<DEPT>D1</DEPT>|
<VERIFYSUBJ>FALSE</VERIFYSUBJ>|
<BARCODE>TRUE</BARCODE> |
<CHG_SUBJ>FALSE</CHG_SUBJ>|
<TRIM>104</TRIM>|
<TRIM_LEN>105</TRIM_LEN>|
<PLAY_JOB>TRUE</PLAY_JOB> |
<JOB_INFO>WJA</JOB_INFO>|
<DEF_PRIORITY>106</DEF_PRIORITY>|
<TTGOAL>1.25</TTGOAL>|
<SITEID>SITEID_1</SITEID>|
<VALID_LOCATIONS>East#West</VALID_LOCATIONS>|
<W_PROMPT_1>107</W_PROMPT_1>|
<W_PROMPT_2>108</W_PROMPT_2>|
<W_PROMPT_3>109</W_PROMPT_3>|
</WORKTYPE>|
</WORKTYPES>|
<PORTS>|
<PORT>|
<NO>2</NO>|
<PARTNO>201</PARTNO>|
<WORKTYPE>202</WORKTYPE>|
<ENABLED>FALSE</ENABLED>|
<DESC>DESC_2</DESC>|
<MODE>203</MODE>|
<LISTEN>204</LISTEN>|
<DICT_CMD_NAME>DICT_CMD_NAME_2</DICT_CMD_NAME>|
<LISTEN_CMD_NAME>LISTEN_CMD_NAME_2</LISTEN_CMD_NAME>|
<TRANS_CMD_NAME>TRANS_CMD_NAME_2</TRANS_CMD_NAME>|
<DIRECT>TRUE</DIRECT> |
<AUTHOR_ID>AUTHOR_ID_2</AUTHOR_ID>|
<MATCH>MATCH_2</MATCH>|
<TWO_SECOND_PAUSE>FALSE</TWO_SECOND_PAUSE>|
<AUTHORLENPORT>205</AUTHORLENPORT>|
<PASSLENPORT>206</PASSLENPORT>|
</PORT>|
</PORTS><IMPORTS>|
<IMPORT>|
<PARTNO>101</PARTNO>|
<DESC>DESC_1</DESC>|
<PATH>/imports/PATH_1</PATH>|
<FILE_FORMAT>102</FILE_FORMAT>|
<DO_EXPORT>TRUE</DO_EXPORT> |
<ENABLED>FALSE</ENABLED>|
<WORK_FIELD>103</WORK_FIELD>|
<SUBJECT_FIELD>104</SUBJECT_FIELD>|
<AUTHOR_FIELD>105</AUTHOR_FIELD>|
<AUTHOR_TIME_FIELD>106</AUTHOR_TIME_FIELD>|
<XREF>TRUE</XREF> |
<XREF_USE>XREF_USE_1</XREF_USE>|
<XREF_DETERMINE>XREF_DETERMINE_1</XREF_DETERMINE>|
<XREF_TABLE>XREF_TABLE_1</XREF_TABLE>|
<LOCATION_FIELD>107</LOCATION_FIELD>|
<WORKTYPE>108</WORKTYPE>|
<MIN_FILE_SIZE>109</MIN_FILE_SIZE>|
</IMPORT>|
</IMPORTS>|
<EXPORTS>|
<EXPORT>|
<PARTNO>101</PARTNO>|
<DESC>DESC_1</DESC>|
<PATH>/exports/PATH_1</PATH>|
<FILE_FORMAT>102</FILE_FORMAT>|
<WAV_FORMAT>103</WAV_FORMAT>|
<ARCHIVE>TRUE</ARCHIVE> |
<ENABLED>FALSE</ENABLED>|
<INC_AUTHOR>TRUE</INC_AUTHOR> |
<EXC_AUTHOR>FALSE</EXC_AUTHOR>|
<INC_WORKTYPE>TRUE</INC_WORKTYPE> |
<EXC_WORKTYPE>FALSE</EXC_WORKTYPE>|
<PRIOR_0>TRUE</PRIOR_0> |
<PRIOR_1>FALSE</PRIOR_1>|
<PRIOR_2>TRUE</PRIOR_2> |
<INC_LOCATIONS>TRUE</INC_LOCATIONS> |
<INC_DEPTS>TRUE</INC_DEPTS> |
<PORT>PORT_1</PORT>|
<X_AUTHORS>21^22^</X_AUTHORS>|
<X_WORKTYPES>11^12^</X_WORKTYPES>|
<X_LOCATIONS>0^1^</X_LOCATIONS>|
<X_DEPTS>0^1^</X_DEPTS>|
</EXPORT>|
</EXPORTS>|
<WORKPOOLS>|
<WORKPOOL>|
<CODE>4</CODE>|
<DESC>DESC_4</DESC>|
<AUTO_INCLUDE>FALSE</AUTO_INCLUDE>|
</WORKPOOL>|
</WORKPOOLS>|
<WORKPOOLITEMS>|
<WORKPOOLITEM>|
<WORKPOOL>5</WORKPOOL>|
<LEVEL>4</LEVEL>|
<PARTNO>401</PARTNO>|
<USE_DEPT>TRUE</USE_DEPT> |
<USE_AUTHOR>FALSE</USE_AUTHOR>|
<USE_WORKTYPE>TRUE</USE_WORKTYPE> |
<USE_PRIORITY>FALSE</USE_PRIORITY>|
<PRIORITY_COMP>&lt;&gt;</PRIORITY_COMP>|
<PRIORITY>402</PRIORITY>|
<USE_TIME>TRUE</USE_TIME> |
<TIME_COMP>&gt;=</TIME_COMP>|
<TIME>403</TIME>|
<USE_LOCATION>TRUE</USE_LOCATION> |
<USE_ORG>FALSE</USE_ORG>|
<ORG>ORG_4</ORG>|
<WP_DEPTS>31^32^</WP_DEPTS>|
<WP_AUTHORS></WP_AUTHORS>|
<WP_WORKTYPES>41^42^</WP_WORKTYPES>|
<LOCATION>61^62^</LOCATION>|
</WORKPOOLITEM>|
</WORKPOOLITEMS>|
<PBXS>|
<PBX>|
<DISPLAY_NAME>DISPLAY_NAME_1</DISPLAY_NAME>|
<USER_NAME>USER_NAME_1</USER_NAME>|
<ENABLED>TRUE</ENABLED> |
<PROXY>PROXY_1</PROXY>|
<DOMAIN>DOMAIN_1</DOMAIN>|
<AUTHORIZATION>AUTHORIZATION_1</AUTHORIZATION>|
<PASSWORD>pw</PASSWORD>|
<EXPIRE>101</EXPIRE>|
<REGISTER>FALSE</REGISTER>|
</PBX>|
</PBXS>|
</DICTALON>|
)XML";

TEST(ConfigLayout, SavesEveryRecordKindInItsExactForm) {
  auto system = SmallSystem();
  std::string text;
  ASSERT_TRUE(system->SaveToXMLText(text, kSaveTime));
  EXPECT_EQ(text, Lines(kSmallSystemText));
  EXPECT_EQ(system->TIMESTAMP, "05/04/2018 15:30:12");
  EXPECT_EQ(system->SaveTime, kSaveTime);
}

TEST(ConfigLayout, SectionsWithoutRecordsAreTheirTwoTagLines) {
  auto system = std::make_unique<TSystem>();
  std::string text;
  ASSERT_TRUE(system->SaveToXMLText(text, kSaveTime));
  size_t after_system = text.find("</SYSTEM>\r\n");
  ASSERT_NE(after_system, std::string::npos);
  EXPECT_EQ(text.substr(after_system),
            "</SYSTEM>\r\n<PARTITIONS>\r\n</PARTITIONS>\r\n<WORKTYPES>\r\n</WORKTYPES>\r\n<PORTS>\r\n"
            "</PORTS><IMPORTS>\r\n</IMPORTS>\r\n<EXPORTS>\r\n</EXPORTS>\r\n<WORKPOOLS>\r\n</WORKPOOLS>\r\n"
            "<WORKPOOLITEMS>\r\n</WORKPOOLITEMS>\r\n<PBXS>\r\n</PBXS>\r\n</DICTALON>\r\n");
}

// Slots: the first item slot is saved, slot 0 of partitions, work types and
// pools is not, and records go out in slot order.
TEST(ConfigLayout, WritesSlotsInOrderFromTheirFirstSavedSlot) {
  auto system = std::make_unique<TSystem>();
  FillPartition(system->Partitions[0], 1);
  FillPartition(system->Partitions[9], 9);
  FillPartition(system->Partitions[2], 2);
  FillWorkType(system->WorkTypes[0], 5);
  FillWorkPool(system->WorkPools[0], 1);
  FillItem(system->WorkPoolItems[0], 7, 0);
  FillItem(system->WorkPoolItems[200], 8, 0);
  FillPort(system->Ports[251], 3);
  std::string text;
  ASSERT_TRUE(system->SaveToXMLText(text, kSaveTime));

  size_t second = text.find("<NO>2</NO>");
  size_t ninth = text.find("<NO>9</NO>");
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(second, ninth);
  EXPECT_EQ(text.find("<NO>0</NO>"), std::string::npos);
  EXPECT_EQ(text.find("<WORKTYPE>\r\n"), std::string::npos);
  EXPECT_EQ(text.find("<WORKPOOL>\r\n"), std::string::npos);
  EXPECT_NE(text.find("<WORKPOOLITEM>\r\n<WORKPOOL>8</WORKPOOL>"), std::string::npos);
  EXPECT_NE(text.find("<WORKPOOLITEM>\r\n<WORKPOOL>9</WORKPOOL>"), std::string::npos);
  EXPECT_NE(text.find("<NO>251</NO>"), std::string::npos);
}

TEST(ConfigLayout, ListsKeepTheirEntriesInOrderAndOnlyWhenSwitchedOn) {
  struct Case {
    const char* name;
    bool use;
    std::array<int, 16> entries;
    const char* written;
  };
  const Case cases[] = {
      {"entries above 0", true, {12, 40, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, "12^40^"},
      {"gaps and 0 skipped", true, {0, 5, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 16}, "5^7^16^"},
      {"switched off", false, {12, 40, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, ""},
  };
  for (const Case& c : cases) {
    auto system = std::make_unique<TSystem>();
    ItemRec& item = system->WorkPoolItems[0];
    item.InUse = true;
    item.USE_DEPT = c.use;
    item.WP_DEPTS = c.entries;
    std::string text;
    ASSERT_TRUE(system->SaveToXMLText(text, kSaveTime));
    EXPECT_NE(text.find("<WP_DEPTS>" + std::string(c.written) + "</WP_DEPTS>\r\n"), std::string::npos) << c.name;
  }

  // Export location and department lists keep 0, which is a valid code.
  auto system = std::make_unique<TSystem>();
  ExportRecord& rule = system->Exports[0];
  rule.InUse = true;
  rule.INC_LOCATIONS = true;
  rule.X_LOCATIONS[0] = 0;
  rule.X_LOCATIONS[1] = -1;
  rule.X_LOCATIONS[2] = 3;
  rule.EXC_AUTHOR = true;  // either switch writes the author list
  rule.X_AUTHORS[0] = 0;
  rule.X_AUTHORS[1] = 9;
  std::string text;
  ASSERT_TRUE(system->SaveToXMLText(text, kSaveTime));
  EXPECT_NE(text.find("<X_LOCATIONS>0^3^</X_LOCATIONS>\r\n"), std::string::npos);
  EXPECT_NE(text.find("<X_AUTHORS>9^</X_AUTHORS>\r\n"), std::string::npos);
  EXPECT_NE(text.find("<X_WORKTYPES></X_WORKTYPES>\r\n"), std::string::npos);
}

}  // namespace
}  // namespace dk6
