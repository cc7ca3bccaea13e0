// Bounded random-input run: generated and mutated filters never crash the
// compiler; whatever compiles prepares and runs in SQLite, names only
// declared fields, carries every value as a parameter, and is never unknown
// (NULL) on any row.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/db/filter/filter_compiler.h"
#include "tests/platform/db/filter/filter_test_table.h"
#include "tests/platform/db/filter/jobs_fixture.h"
#include "tests/support/fuzz_inputs.h"

namespace dk6::db::testing {
namespace {

class FilterRandomInput : public ::testing::Test {
 protected:
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(rng_); }
  bool Chance(int percent) { return Pick(100) < percent; }

  template <size_t N>
  const char* OneOf(const char* const (&choices)[N]) {
    return choices[Pick(static_cast<int>(N))];
  }

  std::string Blank() { return OneOf({"", " ", "  ", "\t", "\r\n", ""}); }

  static std::string Spelled(std::string name, int upper_percent, std::mt19937& rng) {
    for (char& c : name) {
      if (std::uniform_int_distribution<int>(0, 99)(rng) < upper_percent && c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
      }
    }
    return name;
  }

  std::string CharField() {
    return Spelled(OneOf({"priority", "status", "author", "d_end_tm", "subject", "tranID", "routedID", "dept",
                          "patientid", "goalmet", "loc", "org"}),
                   30, rng_);
  }
  std::string NumericField() {
    return Spelled(OneOf({"job", "partno", "length", "wt", "prevjob", "turntime"}), 30, rng_);
  }
  std::string DateField() { return Spelled(OneOf({"d_start_dt", "d_end_dt", "t_end_dt"}), 30, rng_); }

  std::string Text() {
    static const char kBytes[] = "Ws12 *%_'\"\\;-()\x80\xFF\xC3\xA9/0";
    std::string text;
    const int length = Pick(6);
    for (int i = 0; i < length; ++i) text += kBytes[Pick(sizeof kBytes - 1)];
    const char quote = Chance(70) ? '"' : '\'';
    std::string cleaned;
    for (char c : text) {
      if (c != quote) cleaned += c;
    }
    if (Chance(15)) cleaned = OneOf({"12/04/2018", "20181204", "  /  /    ", "1.5", "007", "Smi*", "", "2018*"});
    return quote + cleaned + quote;
  }

  std::string Number() {
    std::string number = OneOf({"", "-", "+", "- "});
    number += std::to_string(Pick(Chance(10) ? 100000000 : 40));
    if (Chance(20)) number += "." + std::to_string(Pick(100));
    if (Chance(3)) number = OneOf({"99999999999999999999", ".5", "0", "20181204"});
    return number;
  }

  std::string Small(int limit) { return std::to_string(Pick(limit)); }

  std::string CharValue(int depth) {
    switch (Pick(depth > 3 ? 2 : 9)) {
      case 0:
        return CharField();
      case 1:
        return Text();
      case 2:
        return std::string(OneOf({"UPPER(", "TRIM(", "rtrim(", "LTRIM(", "AllTrim("})) + CharValue(depth + 1) + ")";
      case 3:
        return "LEFT(" + CharValue(depth + 1) + ", " + Small(12) + ")";
      case 4:
        return "SUBSTR(" + CharValue(depth + 1) + "," + Small(12) + (Chance(50) ? ", " + Small(12) : "") + ")";
      case 5:
        return "DTOS(" + Blank() + DateField() + ")";
      case 6:
        return "STR(" + NumericValue(depth + 1) + (Chance(60) ? "," + std::to_string(1 + Pick(12)) : "") + ")";
      default:
        return CharField();
    }
  }

  std::string NumericValue(int depth) {
    switch (Pick(depth > 3 ? 2 : 4)) {
      case 0:
        return NumericField();
      case 1:
        return Number();
      case 2:
        return "VAL(" + CharValue(depth + 1) + ")";
      default:
        return NumericField();
    }
  }

  // Mostly well-typed comparisons, so the back end is reached; some mixed.
  std::string Comparison(int depth) {
    static const char* const kOperators[] = {"=", "==", "<>", "!=", "#", "<", "<=", ">", ">="};
    const std::string op = Blank() + OneOf(kOperators) + Blank();
    switch (Pick(8)) {
      case 0:
      case 1:
        return CharValue(depth) + op + (Chance(80) ? CharValue(depth) : OneOf({"NULL", "12", "-3.5"}));
      case 2:
      case 3:
        return NumericValue(depth) + op + (Chance(80) ? NumericValue(depth) : OneOf({"NULL", "\"12\"", "' 1.5 '"}));
      case 4:
        return DateField() + op + OneOf({"\"12/04/2018\"", "'20181204'", "\"\"", "NULL", "d_end_dt", "\"1/2/2018\""});
      case 5:
        return "EMPTY(" + (Chance(50) ? CharValue(depth) : Chance(50) ? NumericValue(depth) : DateField()) + ")";
      case 6:
        return OneOf({".T.", ".f.", "NULL = d_end_dt", ".T. = .F."});
      default: {
        // Anything against anything: mostly type errors.
        const std::string any[] = {CharValue(depth), NumericValue(depth), DateField(), "NULL", ".T."};
        return any[Pick(5)] + op + any[Pick(5)];
      }
    }
  }

  std::string Condition(int depth) {
    switch (Pick(depth > 4 ? 2 : 6)) {
      case 0:
      case 1:
        return Comparison(depth);
      case 2:
        return std::string(OneOf({"NOT ", ".NOT. ", "!", "not "})) + Condition(depth + 1);
      case 3:
        return "(" + Blank() + Condition(depth + 1) + Blank() + ")";
      case 4:
        return Condition(depth + 1) + " " + OneOf({"AND", "OR", ".AND.", ".or.", "and"}) + " " + Condition(depth + 1);
      default:
        return Comparison(depth) + " AND " + OneOf({"worktype = 1", "_RECNO = 1", "FOO(job) = 1", "job"});
    }
  }

  // Deletes, inserts, duplicates or replaces a few bytes.
  std::string Mutate(std::string filter) {
    static const char kHot[] =
        "\"'()=<>!#.*,;-+ \x00\x01\xFF\x80"
        "ANDORT";
    const int mutations = 1 + Pick(3);
    for (int i = 0; i < mutations && !filter.empty(); ++i) {
      const size_t at = static_cast<size_t>(Pick(static_cast<int>(filter.size())));
      switch (Pick(4)) {
        case 0:
          filter.erase(at, 1 + static_cast<size_t>(Pick(4)));
          break;
        case 1:
          filter.insert(filter.begin() + static_cast<std::ptrdiff_t>(at), kHot[Pick(sizeof kHot - 1)]);
          break;
        case 2:
          filter.insert(at, filter.substr(at, 1 + static_cast<size_t>(Pick(8))));
          break;
        default:
          filter[at] = kHot[Pick(sizeof kHot - 1)];
          break;
      }
    }
    return filter;
  }

  std::mt19937 rng_{20240917};
};

// Every "?N" is in the bound range and every bound value is used; every
// double-quoted name is a declared field; every single-quoted constant is
// one of the compiler's own.
void CheckSql(const CompiledFilter& compiled, const std::vector<FieldInfo>& fields, int first) {
  static const std::set<std::string> kOwnConstants = {"", " ", "        ", "*", "%*.*f", "%*s"};
  const std::string& sql = compiled.where_sql;
  std::set<int> used;
  for (size_t i = 0; i < sql.size(); ++i) {
    if (sql[i] == '?') {
      size_t end = i + 1;
      while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9') ++end;
      ASSERT_GT(end, i + 1) << sql;
      used.insert(std::stoi(sql.substr(i + 1, end - i - 1)));
      i = end - 1;
    } else if (sql[i] == '"' || sql[i] == '\'') {
      const size_t close = sql.find(sql[i], i + 1);
      ASSERT_NE(close, std::string::npos) << sql;
      const std::string quoted = sql.substr(i + 1, close - i - 1);
      if (sql[i] == '"') {
        const FieldInfo* field = FindField(fields, quoted);
        EXPECT_TRUE(field != nullptr && field->name == quoted) << quoted << " in " << sql;
      } else {
        EXPECT_EQ(kOwnConstants.count(quoted), 1u) << quoted << " in " << sql;
      }
      i = close;
    }
  }
  const int count = static_cast<int>(compiled.bindings.size());
  EXPECT_EQ(used.size(), compiled.bindings.size()) << sql;
  if (!used.empty()) {
    EXPECT_EQ(*used.begin(), first) << sql;
    EXPECT_EQ(*used.rbegin(), first + count - 1) << sql;
  }
}

// The number of rows on which the condition is NULL; throws when SQLite
// refuses the statement.
int64_t UnknownRows(const FilterTestTable& table, const CompiledFilter& compiled, int first) {
  const std::string sql = "SELECT count(*) FROM \"DK6JOBS\" WHERE " + compiled.where_sql + " IS NULL";
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(table.db(), sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(table.db()) << " in " << sql;
    return -1;
  }
  int number = first;
  for (const SqlValue& value : compiled.bindings) {
    if (const auto* integer = std::get_if<int64_t>(&value)) {
      sqlite3_bind_int64(statement, number++, *integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
      sqlite3_bind_double(statement, number++, *real);
    } else {
      const std::string& text = std::get<std::string>(value);
      sqlite3_bind_text(statement, number++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
  }
  int64_t unknown = -1;
  if (sqlite3_step(statement) == SQLITE_ROW) {
    unknown = sqlite3_column_int64(statement, 0);
  } else {
    ADD_FAILURE() << sqlite3_errmsg(table.db()) << " in " << sql;
  }
  sqlite3_finalize(statement);
  return unknown;
}

TEST_F(FilterRandomInput, CompilesToSafeSqlOrRaisesFilterError) {
  const auto jobs = MakeJobsTable();
  const size_t inputs = dk6::testing::FuzzInputCount(10000);
  size_t compiled_count = 0;
  for (size_t round = 0; round < inputs; ++round) {
    std::string filter = Condition(0);
    if (Chance(50)) filter = Mutate(filter);
    const int first = 1 + Pick(5);
    SCOPED_TRACE(filter);
    try {
      const CompiledFilter compiled = CompileFilter(filter, jobs->fields(), first);
      ++compiled_count;
      CheckSql(compiled, jobs->fields(), first);
      EXPECT_EQ(UnknownRows(*jobs, compiled, first), 0);
    } catch (const FilterError& error) {
      // The message goes into logs: never a control byte from the input.
      const std::string message = error.what();
      EXPECT_FALSE(message.empty());
      for (char c : message) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << message;
    }
    if (::testing::Test::HasFailure()) break;
  }
  // The generator must reach the compiler's back end, not only its errors.
  EXPECT_GT(compiled_count, inputs / 10);
  EXPECT_EQ(jobs->CountRows(), 14);
}

}  // namespace
}  // namespace dk6::db::testing
