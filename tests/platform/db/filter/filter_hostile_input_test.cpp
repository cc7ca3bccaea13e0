// Filters from outside files: nothing in them reaches SQL as text, nothing
// escapes the parentheses the caller puts around them, and runaway input is
// refused as a syntax error instead of exhausting the stack or SQLite.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/filter/filter_compiler.h"
#include "tests/platform/db/filter/filter_test_table.h"
#include "tests/platform/db/filter/jobs_fixture.h"

namespace dk6::db::testing {
namespace {

std::string Repeat(const std::string& text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

std::optional<FilterErrorKind> ErrorKind(const std::string& filter, const std::vector<FieldInfo>& fields) {
  try {
    CompileFilter(filter, fields);
    return std::nullopt;
  } catch (const FilterError& error) {
    return error.kind();
  }
}

TEST(FilterHostileInput, InjectionAttemptsRaiseOrStayInsideTheCallersCondition) {
  const auto jobs = MakeJobsTable();
  // The caller restricts the rows to partition 2 and ANDs the filter to it.
  const std::string context = "\"PARTNO\" = ?1";
  const std::vector<SqlValue> partition2 = {int64_t{2}};
  struct Case {
    std::string filter;
    std::optional<FilterErrorKind> error;
    std::vector<int64_t> rows;  // when it compiles
  };
  const std::vector<Case> cases = {
      // Compiles, but cannot widen the caller's condition.
      {"job = 0 OR 1=1", std::nullopt, {103, 107, 111}},
      {"status = \"W\" OR \"1\"=\"1\"", std::nullopt, {103, 107, 111}},
      {"job = 0 OR status = \"W\"", std::nullopt, {103}},
      // Quotes and SQL inside a text are only bytes of a value.
      {"subject = 'x\"); DROP TABLE \"DK6JOBS\"; --'", std::nullopt, {}},
      {"subject = \"x'); DELETE FROM DK6JOBS; --\"", std::nullopt, {}},
      {"subject = \"Smith' OR '1'='1\"", std::nullopt, {}},
      // A double-quoted word is a text, never an identifier.
      {"\"STATUS\" = \"W\"", std::nullopt, {}},
      // Breaking out of the parentheses, statements, comments, other SQL.
      {"status = \"W\") OR (1=1", FilterErrorKind::kSyntax, {}},
      {"\"x\"); DROP TABLE jobs; --", FilterErrorKind::kSyntax, {}},
      {"status = \"W\"; DELETE FROM DK6JOBS", FilterErrorKind::kSyntax, {}},
      {"status = \"W\" -- OR 1=1", FilterErrorKind::kSyntax, {}},
      {"status = \"W\"/**/OR/**/1=1", FilterErrorKind::kSyntax, {}},
      {"status = \"W\" UNION SELECT job FROM DK6JOBS", FilterErrorKind::kSyntax, {}},
      {"job IN (1, 2)", FilterErrorKind::kSyntax, {}},
      {"status = `W`", FilterErrorKind::kSyntax, {}},
      {"status = [W]", FilterErrorKind::kSyntax, {}},
      {"status = \"W\" OR job = ?1", FilterErrorKind::kSyntax, {}},
      {"status = \"W\" OR job = :p", FilterErrorKind::kSyntax, {}},
      // Text after a NUL byte must not be ignored.
      {std::string("status = \"W\"\0 OR 1=1", 21), FilterErrorKind::kSyntax, {}},
      {"sqlite_master = 1", FilterErrorKind::kUnknownField, {}},
      {"status = CHAR(87)", FilterErrorKind::kUnknownFunction, {}},
      {"load_extension(\"x\") = 1", FilterErrorKind::kUnknownFunction, {}},
      {"0 OR 1=1", FilterErrorKind::kTypeMismatch, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    if (c.error) {
      EXPECT_EQ(ErrorKind(c.filter, jobs->fields()), c.error);
    } else {
      EXPECT_EQ(jobs->Select(c.filter, "JOB", context, partition2), c.rows);
    }
    EXPECT_EQ(jobs->CountRows(), 14);
  }
}

TEST(FilterHostileInput, RunawayInputIsASyntaxError) {
  const std::vector<FieldInfo> fields = JobsFields();
  const std::vector<std::string> filters = {
      std::string(100000, '('),
      Repeat("NOT ", 30000) + "job = 1",
      std::string(50000, '!') + "job = 1",
      Repeat("UPPER(", 20000) + "subject" + std::string(20000, ')') + " = \"x\"",
      Repeat("(job = 1 AND ", 5000) + "job = 1" + std::string(5000, ')'),
      "subject = \"" + std::string(200000, 'x') + "\"",
      Repeat("job=1 OR ", 10001) + "job=1",  // short, but too many terms
  };
  for (const std::string& filter : filters) {
    SCOPED_TRACE(filter.substr(0, 40));
    EXPECT_EQ(ErrorKind(filter, fields), FilterErrorKind::kSyntax);
  }
}

// For each way of nesting, the deepest filter that compiles must prepare in
// SQLite, the next one must be a syntax error, and the depth the system's own
// filters need (about 10 levels) must be well inside.
TEST(FilterHostileInput, DeepestAcceptedFiltersPrepare) {
  const auto jobs = MakeJobsTable();
  struct Shape {
    const char* name;
    int needed_depth;
    std::function<std::string(int)> filter;
  };
  const std::vector<Shape> shapes = {
      {"parentheses", 40, [](int d) { return std::string(d, '(') + "job = 1" + std::string(d, ')'); }},
      {"AND/OR alternation", 30,
       [](int d) {
         std::string f;
         for (int i = 0; i < d; ++i) f += std::string("subject = \"x*\" ") + (i % 2 ? "OR" : "AND") + " (";
         return f + "job = 1" + std::string(d, ')');
       }},
      {"NOT over chains", 20,
       [](int d) { return Repeat("job = 1 OR NOT (subject <> \"x*\" AND ", d) + "job = 2" + std::string(d, ')'); }},
      {"NOT chain", 40, [](int d) { return Repeat("NOT ", d) + "job = 1"; }},
      {"UPPER", 12, [](int d) { return Repeat("UPPER(", d) + "subject" + std::string(d, ')') + " = \"x*\""; }},
      {"LEFT", 10, [](int d) { return Repeat("LEFT(", d) + "subject" + Repeat(", 3)", d) + " <> \"x*\""; }},
      {"SUBSTR", 10, [](int d) { return Repeat("SUBSTR(", d) + "subject" + Repeat(", 2, 3)", d) + " = \"x\""; }},
      {"STR and VAL", 3,
       [](int d) { return "subject = " + Repeat("STR(VAL(", d) + "subject" + std::string(2 * d, ')'); }},
      {"DTOS under chains", 20,
       [](int d) { return Repeat("job = 1 OR (job = 2 AND ", d) + "DTOS(d_end_dt) < \"2\"" + std::string(d, ')'); }},
      {"compared conditions", 10,
       [](int d) { return Repeat(".T. = (", d) + "subject = \"x*\"" + std::string(d, ')'); }},
      {"EMPTY", 12, [](int d) { return Repeat("EMPTY(", d) + "subject" + std::string(d, ')'); }},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    int depth = 1;
    for (;; ++depth) {
      ASSERT_LT(depth, 200);
      CompiledFilter compiled;
      try {
        compiled = CompileFilter(shape.filter(depth), jobs->fields());
      } catch (const FilterError& error) {
        EXPECT_EQ(error.kind(), FilterErrorKind::kSyntax) << error.what();
        break;
      }
      ASSERT_EQ(jobs->PrepareError(compiled), "") << "depth " << depth;
    }
    EXPECT_GT(depth, shape.needed_depth);
  }
}

// The longest level filter the configuration can produce: 201 items of about
// 400 bytes, wrapped by the job fetch.
TEST(FilterHostileInput, LargestWorkPoolFilterSelectsItsJobs) {
  const auto jobs = MakeJobsTable();
  std::string item = "((partno = 3) AND (";
  for (int dept = 12; dept < 28; ++dept)
    item += (dept > 12 ? " OR " : "") + ("(dept = \"" + std::to_string(dept) + "\")");
  item +=
      ") AND  (priority <= \"1\") AND ((DTOS(d_end_dt) <  \"20181204\" ) OR ((DTOS(d_end_dt) = \"20181204\") "
      "AND (d_end_tm <= \"10:00:00\" ))) AND  (org = \"\"))";
  ASSERT_GE(item.size(), 380u);
  std::string level = "(" + item;
  for (int i = 1; i < 201; ++i) level += " OR " + item;
  level += ")";
  const std::string filter = "(status = \"W\") and ((" + level + " and (routedID == NULL)) or (routedID = \"7\"))";
  ASSERT_GT(filter.size(), 75000u);
  EXPECT_EQ(jobs->Select(filter, "JOB"), (std::vector<int64_t>{102, 110}));
}

TEST(FilterHostileInput, ParameterNumbersStayInsideSqlitesLimit) {
  const auto jobs = MakeJobsTable();
  const CompiledFilter last = CompileFilter("job = 1 OR job = 2", jobs->fields(), 32765);
  EXPECT_NE(last.where_sql.find("?32766"), std::string::npos);
  EXPECT_EQ(jobs->PrepareError(last), "");
  try {
    CompileFilter("job = 1 OR job = 2", jobs->fields(), 32766);
    FAIL() << "a parameter beyond ?32766 was numbered";
  } catch (const FilterError& error) {
    EXPECT_EQ(error.kind(), FilterErrorKind::kSyntax);
  }
}

}  // namespace
}  // namespace dk6::db::testing
