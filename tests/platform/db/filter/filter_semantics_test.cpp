// The comparison rules, functions and spellings of the filter language, each
// shown on rows where a plausible wrong rule would select differently.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/filter/filter_compiler.h"
#include "tests/platform/db/filter/filter_test_table.h"
#include "tests/platform/db/filter/jobs_fixture.h"

namespace dk6::db::testing {
namespace {

struct Case {
  std::string filter;
  std::vector<int64_t> rows;
};

void ExpectRows(const FilterTestTable& table, const std::string& key, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(table.Select(c.filter, key), c.rows);
  }
}

// Names with pattern characters, high bytes (UTF-8 and Latin-1), 0xFF runs
// and leading blanks.
std::unique_ptr<FilterTestTable> MakeNamesTable() {
  auto table = std::make_unique<FilterTestTable>(
      "NAMES", std::vector<FieldInfo>{{"KEY", FieldType::kNumeric, 4, 0}, {"NAME", FieldType::kChar, 20, 0}});
  const std::vector<std::string> names = {
      "Smith",     "Smi%th",    "Smi_th",   "SMITH", "Sm",        "Smi*", "Smi",    "SmiXth",
      "\xFF\xFF",  "\xFF\xFFz", "\xFE\xFF", "a\xFF", "a\xFF\x01", "b",    "  lead", "\xC3\xA9t\xC3\xA9",
      "\xE9t\xE9", ""};
  for (size_t i = 0; i < names.size(); ++i) table->Insert({static_cast<int64_t>(i + 1), names[i]});
  return table;
}

TEST(FilterSemantics, CharComparesBytesAndIgnoresTrailingBlanks) {
  const auto names = MakeNamesTable();
  ExpectRows(*names, "KEY",
             {
                 {"NAME = \"Smith   \"", {1}},
                 {"NAME == \"Smith\"", {1}},
                 {"NAME = \"smith\"", {}},
                 {"NAME = \"lead\"", {}},
                 {"NAME = \"  lead\"", {15}},
                 // Byte order, not a locale's or UTF-8's: every byte above 0x7F sorts after "z".
                 {"NAME > \"z\"", {9, 10, 11, 16, 17}},
                 {"NAME >= \"a\xFF\" AND NAME < \"b\"", {12, 13}},
                 {"NAME = \"\xE9t\xE9\"", {17}},
             });
}

TEST(FilterSemantics, TextEndingInStarIsAByteWisePrefix) {
  const auto names = MakeNamesTable();
  const std::vector<int64_t> smi = {1, 2, 3, 6, 7, 8};
  const std::vector<int64_t> not_smi = {4, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  ExpectRows(*names, "KEY",
             {
                 {"NAME = \"Smi*\"", smi},
                 {"NAME = \"Smi*  \"", smi},
                 {"\"Smi*\" = NAME", smi},
                 // "%" and "_" are plain bytes, not LIKE wildcards.
                 {"NAME = \"Smi%*\"", {2}},
                 {"NAME = \"Smi_*\"", {3}},
                 // "==" is exact; "<>" in every spelling is the opposite of "=".
                 {"NAME == \"Smi*\"", {6}},
                 {"NAME <> \"Smi*\"", not_smi},
                 {"NAME != \"Smi*\"", not_smi},
                 {"NAME # \"Smi*\"", not_smi},
                 // A star elsewhere, or after another operator, is a plain byte.
                 {"NAME = \"S*ith\"", {}},
                 {"NAME < \"Smi*\"", {2, 4, 5, 7, 15, 18}},
                 // Prefixes ending in 0xFF bytes: the range must carry correctly.
                 {"NAME = \"\xFF\xFF*\"", {9, 10}},
                 {"NAME = \"a\xFF*\"", {12, 13}},
                 {"NAME = \"\xFE*\"", {11}},
                 {"NAME = \"*\"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
                 {"NAME <> \"*\"", {}},
                 {"UPPER(NAME) = \"SMI*\"", {1, 2, 3, 4, 6, 7, 8}},
             });
}

TEST(FilterSemantics, NullIsTheEmptyValueOfEachType) {
  const auto jobs = MakeJobsTable();
  const std::vector<int64_t> unrouted = {101, 103, 104, 105, 106, 108, 110, 111, 112, 113, 114};
  const std::vector<int64_t> routed = {102, 107, 109};
  ExpectRows(*jobs, "JOB",
             {
                 {"routedID == NULL", unrouted},
                 {"routedID = NULL", unrouted},
                 {"NULL = routedID", unrouted},
                 {"routedID = \"\"", unrouted},
                 {"routedID = \"   \"", unrouted},
                 {"routedID <> \"\"", routed},
                 {"routedID <> NULL", routed},
                 {"routedID != NULL", routed},
                 {"routedID # \"\"", routed},
                 {"length = NULL", {105}},
                 {"prevjob <> NULL", {102}},
                 {"turntime == NULL", {101, 103, 104, 105, 106, 109, 110, 111, 112, 113, 114}},
                 {"d_end_dt = NULL", {105, 110}},
                 {"d_end_dt = \"\"", {105, 110}},
                 {"d_end_dt = \"  /  /    \"", {105, 110}},
                 {"t_end_dt > NULL", {107, 108}},
                 // The empty date is below every date.
                 {"d_end_dt < \"12/01/2018\"", {105, 108, 110}},
             });
}

TEST(FilterSemantics, ValuesOfAnotherTypeAreConverted) {
  const auto jobs = MakeJobsTable();
  const std::vector<int64_t> author12 = {101, 102, 105, 108, 110, 112, 113, 114};
  const std::vector<int64_t> partno3 = {101, 102, 104, 105, 108, 109, 110, 112, 113, 114};
  const std::vector<int64_t> december4 = {101, 102, 107, 109};
  ExpectRows(*jobs, "JOB",
             {
                 // A Char field against a number compares with the number's text.
                 {"author = 12", author12},
                 {"author = 012", author12},
                 {"author = 12.0", author12},
                 {"author = 1234", {104, 109}},
                 {"patientid = 42", {}},
                 // A Numeric field against a text converts the text.
                 {"partno = \"3\"", partno3},
                 {"partno = \" 03 \"", partno3},
                 {"turntime = \"1.5\"", {102}},
                 {"turntime > \"26\"", {107, 108}},
                 {"turntime > 1", {102, 107, 108}},
                 {"turntime = 26.25", {107}},
                 {"length > 599.5", {101, 103}},
                 {"length >= .5 AND length < 46", {106, 110, 111, 112, 113, 114}},
                 {"partno > -1 AND partno < +2", {106}},
                 // A Date field against a text reads MM/DD/YYYY, M/D/YYYY or YYYYMMDD.
                 {"d_end_dt = \"12/04/2018\"", december4},
                 {"d_end_dt = \"12/4/2018\"", december4},
                 {"d_end_dt = \"20181204\"", december4},
                 {"\"12/04/2018\" < d_end_dt", {104}},
                 {"d_start_dt <= \"11/30/2018\"", {105, 108, 110}},
             });
}

TEST(FilterSemantics, FunctionsWorkOnBytes) {
  const auto names = MakeNamesTable();
  ExpectRows(*names, "KEY",
             {
                 // Upper-casing touches a-z only.
                 {"UPPER(NAME) = \"SMITH\"", {1, 4}},
                 {"UPPER(NAME) = \"\xE9T\xE9\"", {17}},
                 {"UPPER(NAME) = \"\xC3\xA9T\xC3\xA9\"", {16}},
                 // Lengths and positions count bytes, also inside UTF-8 sequences.
                 {"LEFT(NAME, 1) = \"\xC3\"", {16}},
                 {"SUBSTR(NAME, 2, 1) = \"\xA9\"", {16}},
                 {"LEFT(NAME, 3) = \"Smi\"", {1, 2, 3, 6, 7, 8}},
                 {"LEFT(NAME, 0) = \"\" AND KEY < 3", {1, 2}},
                 {"SUBSTR(NAME, 4) = \"th\"", {1}},
                 {"SUBSTR(NAME, 0, 2) = \"Sm\"", {1, 2, 3, 5, 6, 7, 8}},
                 {"SUBSTR(NAME, 3, 100) = \"i\"", {7}},
                 {"SUBSTR(NAME, 30) = \"\" AND KEY < 3", {1, 2}},
                 {"ALLTRIM(NAME) = \"lead\"", {15}},
                 {"LTRIM(NAME) = \"lead\"", {15}},
                 {"TRIM(NAME) = \"lead\"", {}},
                 {"RTRIM(LEFT(NAME, 4)) = \"Smi\"", {7}},
                 {"EMPTY(NAME)", {18}},
                 {"EMPTY(SUBSTR(NAME, 5))", {5, 6, 7, 9, 10, 11, 12, 13, 14, 17, 18}},
                 // Parts of an empty text are empty, never unknown.
                 {"LEFT(NAME, 2) <> \"Sm\" AND SUBSTR(NAME, 2) <> \"x\" AND KEY > 13", {14, 15, 16, 17, 18}},
             });

  const auto jobs = MakeJobsTable();
  ExpectRows(*jobs, "JOB",
             {
                 // VAL takes the leading number of the text, 0 when there is none.
                 {"VAL(patientid) = 42", {101}},
                 {"VAL(d_end_tm) = 9", {101, 111, 112, 113, 114}},
                 {"VAL(subject) <> 0", {}},
                 // STR aligns right in the field's width or the given one; stars when too wide.
                 {"STR(length) = \"   600\"", {101}},
                 {"STR(length, 4) = \" 600\"", {101}},
                 {"STR(turntime, 6, 2) = \" 26.25\"", {107}},
                 {"STR(turntime) = \"  26.25\"", {107}},
                 {"STR(length, 3) = \"***\"", {103}},
                 {"STR(VAL(patientid), 3) = \" 42\"", {101}},
                 {"EMPTY(d_end_dt)", {105, 110}},
                 {"EMPTY(length) OR EMPTY(prevjob) = .F.", {102, 105}},
                 {"!EMPTY(routedID)", {102, 107, 109}},
                 // DTOS of an empty date is blank: equal to "" and below every date.
                 {"DTOS(d_end_dt) = \"\"", {105, 110}},
                 {"DTOS(d_end_dt) < \"2\"", {105, 110}},
                 {"DTOS(d_end_dt) <> \"2018*\"", {105, 110}},
                 {"LEFT(DTOS(d_end_dt), 6) = \"201811\"", {108}},
             });
}

TEST(FilterSemantics, KeywordsOperatorsAndLiteralsInEverySpelling) {
  const auto jobs = MakeJobsTable();
  const std::vector<int64_t> expected = {101, 110};
  ExpectRows(
      *jobs, "JOB",
      {
          {"status = \"W\" AND partno = 3 AND priority = \"1\" AND routedID = \"\"", expected},
          {"STATUS = 'W' .AND. PARTNO = 3 .and. Priority == \"1\" .AnD. !(RoutedId <> '')", expected},
          {"(status=\"W\")AND(partno=3)and(priority=\"1\")And(routedID=\"\")", expected},
          {"status\t=\t\"W\"\r\nAND partno = 3\nAND priority = \"1\"\f\vAND routedID = \"\"", expected},
          {".NOT. (status <> \"W\") AND partno = 3.AND.priority = \"1\" AND NOT routedID # \"\"", expected},
          {"NOT NOT (status = \"W\" AND partno = 3.0) AND NOT NOT NOT priority != \"1\" AND routedID = ''", expected},
          {".T. AND status = \"W\" AND partno = +3 AND priority = \"1\" AND routedID = \"\" OR .F.", expected},
          {"(((status = \"W\"))) AND ((partno = 3 AND (priority = \"1\"))) AND (((routedID = \"\")))", expected},
          {"status = \"W\" AND partno = 3 AND (priority = \"2\" OR priority = \"1\") AND routedID = \"\" AND "
           "NOT priority = \"2\"",
           expected},
      });
  ExpectRows(*jobs, "JOB",
             {
                 {"length = 600", {101}},
                 {"length == 600", {101}},
                 {"length <> 60 AND length >= 300", {101, 102, 103, 107}},
                 {"length != 600 AND length >= 300", {102, 103, 107}},
                 {"length # 600 AND length >= 300", {102, 103, 107}},
                 {"length < 30", {105, 111, 112, 113, 114}},
                 {"length <= 30", {105, 106, 111, 112, 113, 114}},
                 {"length > 600", {103}},
                 {"length >= 600", {101, 103}},
                 {"subject = 'O\"Brien' OR subject = \"it's\"", {}},
             });
}

TEST(FilterSemantics, LogicalMemoAndBinaryFields) {
  FilterTestTable table("FLAGS", {{"KEY", FieldType::kNumeric, 4, 0},
                                  {"FLAG", FieldType::kLogical, 1, 0},
                                  {"NOTE", FieldType::kMemo, 10, 0},
                                  {"DATA", FieldType::kBinary, 10, 0}});
  table.Insert({int64_t{1}, int64_t{1}, "memo text  ", "x"});
  table.Insert({int64_t{2}, int64_t{0}, "", ""});
  ExpectRows(table, "KEY",
             {
                 {"FLAG", {1}},
                 {"!FLAG", {2}},
                 {"FLAG = .T.", {1}},
                 {"FLAG == .F.", {2}},
                 {"FLAG = NULL", {2}},
                 {"EMPTY(FLAG)", {2}},
                 {"NOTE = \"memo text\"", {1}},
                 {"NOTE = NULL", {2}},
                 {"UPPER(NOTE) = \"MEMO*\"", {1}},
             });
  try {
    CompileFilter("DATA = \"x\"", table.fields());
    FAIL() << "a binary field compiled";
  } catch (const FilterError& error) {
    EXPECT_EQ(error.kind(), FilterErrorKind::kTypeMismatch);
  }
}

}  // namespace
}  // namespace dk6::db::testing
