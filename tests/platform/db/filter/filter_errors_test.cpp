// Filters that cannot be compiled raise FilterError of the right kind, with
// an English message naming the offending token and its position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/filter/filter_compiler.h"
#include "tests/platform/db/filter/jobs_fixture.h"

namespace dk6::db::testing {
namespace {

struct ErrorCase {
  std::string filter;
  FilterErrorKind kind;
  std::vector<std::string> message_parts;
};

const char* KindName(FilterErrorKind kind) {
  switch (kind) {
    case FilterErrorKind::kSyntax:
      return "syntax";
    case FilterErrorKind::kUnknownField:
      return "unknown field";
    case FilterErrorKind::kUnknownFunction:
      return "unknown function";
    case FilterErrorKind::kTypeMismatch:
      return "type mismatch";
  }
  return "?";
}

void ExpectErrors(const std::vector<ErrorCase>& cases) {
  const std::vector<FieldInfo> fields = JobsFields();
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.filter);
    try {
      const CompiledFilter compiled = CompileFilter(c.filter, fields);
      ADD_FAILURE() << "compiled to " << compiled.where_sql;
    } catch (const FilterError& error) {
      EXPECT_STREQ(KindName(error.kind()), KindName(c.kind)) << error.what();
      const std::string message = error.what();
      for (const std::string& part : c.message_parts) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
  }
}

TEST(FilterErrors, UnknownNamesAreRefused) {
  ExpectErrors({
      // Names other parts of the system have been seen to build for fields
      // that do not exist: they must show up as errors, not select nothing.
      {"(status = \"W\") and (worktype =5)", FilterErrorKind::kUnknownField, {"\"worktype\"", "position 21"}},
      {" WorkType=5", FilterErrorKind::kUnknownField, {"\"WorkType\"", "position 2"}},
      {"(PartNo = 3) AND ( location=\"5\")", FilterErrorKind::kUnknownField, {"\"location\"", "position 20"}},
      // The record number column is the engine's, not a field.
      {"_RECNO > 0", FilterErrorKind::kUnknownField, {"\"_RECNO\"", "position 1"}},
      {"FOO(status) = \"W\"", FilterErrorKind::kUnknownFunction, {"\"FOO\"", "position 1"}},
      {"job = 1 AND randomblob(1000000000) = 1", FilterErrorKind::kUnknownFunction, {"\"randomblob\"", "position 13"}},
      {"(DTOC(d_end_dt,1) >= \"20181204\")", FilterErrorKind::kUnknownFunction, {"\"DTOC\"", "position 2"}},
  });
}

TEST(FilterErrors, MalformedFiltersAreSyntaxErrors) {
  ExpectErrors({
      {"status = \"W\" AND", FilterErrorKind::kSyntax, {"position 17", "the end of the filter"}},
      {"(status = \"W\"", FilterErrorKind::kSyntax, {"position 14", "expected \")\""}},
      {"status = \"W\")", FilterErrorKind::kSyntax, {"position 13", "\")\""}},
      {"status = \"W", FilterErrorKind::kSyntax, {"position 10", "no closing quote"}},
      {"status \"W\"", FilterErrorKind::kSyntax, {"position 8", "'\"W\"'"}},
      {"status = = \"W\"", FilterErrorKind::kSyntax, {"position 10", "\"=\""}},
      {"status = \"W\" = \"X\"", FilterErrorKind::kSyntax, {"position 14"}},
      {"AND status = \"W\"", FilterErrorKind::kSyntax, {"position 1", "\"AND\""}},
      {"status = \"W\" .XOR. job = 1", FilterErrorKind::kSyntax, {"position 14", "\".XOR\""}},
      {"status = \"W\" ; job = 1", FilterErrorKind::kSyntax, {"position 14", "\";\""}},
      {"job = 1e5", FilterErrorKind::kSyntax, {"position 8", "\"e5\""}},
      {"job = - status", FilterErrorKind::kSyntax, {"position 9", "expected a number"}},
      {"job = 1" + std::string(400, '0'), FilterErrorKind::kSyntax, {"position 7", "out of range"}},
      {"status = \xC3\xA9", FilterErrorKind::kSyntax, {"position 10", "\\xC3"}},
      {"status = \"W\"\x01", FilterErrorKind::kSyntax, {"position 13", "\"\\x01\""}},
      {"DTOS() = \"\"", FilterErrorKind::kSyntax, {"DTOS takes 1 argument"}},
      {"LEFT(subject) = \"S\"", FilterErrorKind::kSyntax, {"LEFT takes 2 arguments"}},
      {"SUBSTR(subject, 1, 2, 3) = \"S\"", FilterErrorKind::kSyntax, {"SUBSTR takes 2 to 3 arguments"}},
      {"LEFT(subject, length) = \"S\"", FilterErrorKind::kSyntax, {"whole number", "\"length\""}},
      {"SUBSTR(subject, -1) = \"S\"", FilterErrorKind::kSyntax, {"whole number", "\"-1\""}},
      {"LEFT(subject, 1.5) = \"S\"", FilterErrorKind::kSyntax, {"whole number"}},
      {"STR(job, 0) = \"1\"", FilterErrorKind::kSyntax, {"whole number from 1 to 255"}},
  });
}

TEST(FilterErrors, ValuesOfTheWrongTypeAreMismatches) {
  ExpectErrors({
      {"job = \"abc\"", FilterErrorKind::kTypeMismatch, {"position 5", "'\"abc\"'", "not a number"}},
      {"partno = \"\"", FilterErrorKind::kTypeMismatch, {"not a number"}},
      {"d_end_dt = \"2018-12-04\"", FilterErrorKind::kTypeMismatch, {"not a date"}},
      {"d_end_dt = \"02/30/2018\"", FilterErrorKind::kTypeMismatch, {"not a date"}},
      {"d_end_dt = 20181204", FilterErrorKind::kTypeMismatch, {"\"20181204\""}},
      {"status = .T.", FilterErrorKind::kTypeMismatch, {"Char", "Logical"}},
      {"job = status", FilterErrorKind::kTypeMismatch, {"\"job\" (Numeric)", "\"status\" (Char)"}},
      {"DTOS(status) = \"x\"", FilterErrorKind::kTypeMismatch, {"DTOS needs a Date value"}},
      {"UPPER(job) = \"1\"", FilterErrorKind::kTypeMismatch, {"UPPER needs a Char value"}},
      {"job", FilterErrorKind::kTypeMismatch, {"not a condition"}},
      {"status = \"W\" AND subject", FilterErrorKind::kTypeMismatch, {"\"subject\" is Char, not a condition"}},
      {"0 OR 1=1", FilterErrorKind::kTypeMismatch, {"position 1", "\"0\""}},
      {"NULL = NULL", FilterErrorKind::kTypeMismatch, {"NULL"}},
      {"EMPTY(NULL)", FilterErrorKind::kTypeMismatch, {"NULL"}},
  });
}

}  // namespace
}  // namespace dk6::db::testing
