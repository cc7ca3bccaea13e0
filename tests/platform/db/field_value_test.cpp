#include "platform/db/field_value.h"

#include <gtest/gtest.h>

#include "platform/db/database_error.h"

namespace dk6::db {
namespace {

FieldInfo Char(int length) { return {"NAME", FieldType::kChar, length, 0}; }
FieldInfo Numeric(int length, int decimals) { return {"AMOUNT", FieldType::kNumeric, length, decimals}; }
FieldInfo Date() { return {"DUE_DT", FieldType::kDate, 8, 0}; }

int ErrorCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const EADSDatabaseError& e) {
    return e.code();
  }
  return 0;
}

TEST(FieldValueTest, TextIsStoredAndReadBackInTheFieldsForm) {
  struct Case {
    FieldInfo field;
    std::string written;
    std::string read;
  };
  const Case cases[] = {
      {Char(5), "abcdefgh", "abcde"},          // cut to the length
      {Char(10), "  ab  ", "  ab"},            // only trailing blanks go
      {Char(10), "a\r\nb\r\n", "a\r\nb\r\n"},  // memo lines keep their line ends
      {Char(4), "\xff\x80\x01z", "\xff\x80\x01z"},
      {Char(3), "ab ", "ab"},
      {Numeric(6, 0), " 30 ", "30"},
      {Numeric(6, 0), "-12", "-12"},
      {Numeric(6, 0), "12.5", "13"},
      {Numeric(7, 2), "1.5", "1.5"},
      {Numeric(7, 2), "12.345", "12.35"},  // rounded on the digits as typed
      {Numeric(7, 2), "-0.001", "0"},
      {Numeric(7, 2), "9999.99", "9999.99"},
      {Numeric(4, 0), "", "0"},
      {Numeric(6, 0), "1E3", "1000"},
      {Date(), "12/04/2018", "12/04/2018"},
      {Date(), "1/2/1900", "01/02/1900"},
      {Date(), "20181204", "12/04/2018"},
      {Date(), "02/29/2000", "02/29/2000"},
      {Date(), "", ""},
      {Date(), "   ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(ValueText(c.field, ValueFromText(c.field, c.written)), c.read);
  }
}

TEST(FieldValueTest, ValuesThatDoNotFitOrAreNoNumberOrDateRaise) {
  struct Case {
    FieldInfo field;
    std::string written;
    int code;
  };
  const Case cases[] = {
      {Numeric(4, 0), "10000", kOverflow},
      {Numeric(4, 0), "-1000", kOverflow},
      {Numeric(4, 0), "9999", 0},
      {Numeric(4, 0), "-999", 0},
      {Numeric(7, 2), "10000", kOverflow},
      {Numeric(7, 2), "9999.995", kOverflow},
      {Numeric(7, 2), "-999.99", 0},
      {Numeric(7, 2), "-1000", kOverflow},
      {Numeric(6, 0), "12abc", kTypeMismatch},
      {Numeric(6, 0), "1 2", kTypeMismatch},
      {Date(), "02/30/2018", kTypeMismatch},
      {Date(), "13/01/2018", kTypeMismatch},
      {Date(), "12/4/18", kTypeMismatch},
      {Date(), "12/04/2018 10:00", kTypeMismatch},
      {Date(), "2018-12-04", kTypeMismatch},
      {Date(), "02/29/1900", kTypeMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(ErrorCode([&] { ValueFromText(c.field, c.written); }), c.code);
  }
  EXPECT_EQ(ErrorCode([&] { ValueFromInteger(Numeric(10, 0), 12345678901); }), kOverflow);
  EXPECT_EQ(ErrorCode([&] { ValueFromFloat(Numeric(7, 2), 1e300); }), kOverflow);
}

TEST(FieldValueTest, EmptyDateReadsAsEmptyTextAndZeroDateTime) {
  const SqlValue empty = ValueFromText(Date(), "");
  EXPECT_EQ(std::get<int64_t>(empty), 0);
  EXPECT_TRUE(IsEmptyValue(Date(), empty));
  EXPECT_EQ(ValueText(Date(), empty), "");
  EXPECT_EQ(ValueDateTime(Date(), empty), 0.0);
}

TEST(FieldValueTest, DatesConvertBetweenTDateTimeAndText) {
  const TDateTime dec4 = EncodeDateTime({2018, 12, 4, 15, 30});
  const SqlValue stored = ValueFromDateTime(Date(), dec4);
  EXPECT_EQ(std::get<int64_t>(stored), 20181204);
  EXPECT_EQ(ValueDateTime(Date(), stored), EncodeDateTime({2018, 12, 4}));
  EXPECT_EQ(ValueText(Char(10), ValueFromDateTime(Char(10), dec4)), "12/04/2018");
  EXPECT_EQ(ValueDateTime(Char(10), SqlValue{std::string("1/1/1900")}), EncodeDateTime({1900, 1, 1}));
  EXPECT_EQ(ErrorCode([&] { ValueDateTime(Char(10), SqlValue{std::string("soon")}); }), kTypeMismatch);
}

TEST(FieldValueTest, NumbersReadFromTextFieldsMustBeNumbers) {
  EXPECT_EQ(ValueInteger(Char(8), SqlValue{std::string("  123")}), 123);
  EXPECT_EQ(ValueInteger(Char(8), SqlValue{std::string()}), 0);
  EXPECT_EQ(ErrorCode([&] { ValueInteger(Char(8), SqlValue{std::string("12x")}); }), kTypeMismatch);
  EXPECT_EQ(ValueFloat(Numeric(7, 2), ValueFromText(Numeric(7, 2), "2.25")), 2.25);
  EXPECT_EQ(ValueInteger(Numeric(12, 0), ValueFromText(Numeric(12, 0), "999999999999")), 999999999999);
}

TEST(FieldValueTest, ValuesMoveIntoAnotherLayoutByTheirMeaning) {
  EXPECT_EQ(std::get<std::string>(ConvertValue(Char(10), SqlValue{std::string("abcdef")}, Char(3))), "abc");
  EXPECT_EQ(std::get<int64_t>(ConvertValue(Char(10), SqlValue{std::string("42")}, Numeric(4, 0))), 42);
  EXPECT_EQ(std::get<double>(ConvertValue(Numeric(6, 0), SqlValue{int64_t{7}}, Numeric(7, 2))), 7.0);
  EXPECT_EQ(ErrorCode([&] { ConvertValue(Numeric(7, 2), SqlValue{1234.5}, Numeric(3, 0)); }), kOverflow);
  EXPECT_EQ(std::get<std::string>(ConvertValue(Date(), SqlValue{int64_t{20181204}}, Char(10))), "12/04/2018");
}

TEST(FieldValueTest, KeyTextPadsAllButTheLastSegmentAndReadsBack) {
  const std::vector<FieldInfo> partition_order = {Char(4), Char(20)};
  const std::vector<SqlValue> key = {std::string("3"), std::string("ORD1")};
  EXPECT_EQ(KeyText(partition_order, key), "3   ORD1");
  EXPECT_EQ(KeyValues(partition_order, "3   ORD1"), key);
  EXPECT_EQ(KeyValues(partition_order, "3"), std::vector<SqlValue>{std::string("3")});

  const std::vector<FieldInfo> queue = {Char(1), Date(), Numeric(10, 0)};
  const std::vector<SqlValue> queued = {std::string("2"), int64_t{0}, int64_t{1234}};
  EXPECT_EQ(KeyText(queue, queued), "2        1234");
  EXPECT_EQ(KeyValues(queue, KeyText(queue, queued)), queued);
  const std::vector<SqlValue> dated = {std::string("1"), int64_t{20181204}, int64_t{7}};
  EXPECT_EQ(KeyValues(queue, KeyText(queue, dated)), dated);

  const std::vector<FieldInfo> job = {Numeric(10, 0)};
  EXPECT_EQ(KeyText(job, {int64_t{1234}}), "1234");
  EXPECT_EQ(KeyValues(job, " 1234"), std::vector<SqlValue>{int64_t{1234}});
}

}  // namespace
}  // namespace dk6::db
