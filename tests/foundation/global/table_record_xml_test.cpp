// Table rows as XML and back.
#include "foundation/global/table_record_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/tables/table_classes.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::TempFolder;

// A value for every field of the jobs table that its type can hold: texts
// with XML specials, a leading blank, bytes above 0x7F and line ends inside.
std::string SampleValue(TField& field, int index) {
  switch (field.DataType()) {
    case db::FieldType::kDate:
      return index % 2 ? "02/29/2016" : "12/04/2018";
    case db::FieldType::kNumeric:
      return field.Decimals() > 0 ? "1234.75" : std::to_string(index + 1);
    default: {
      const std::string text = " <&>\"'\x80\xE9\xFF\r\n" + field.FieldName() + std::string(250, 'v');
      const std::string specials = "<&>\"'\xE9";
      if (field.Size() == 1) return std::string(1, specials[static_cast<size_t>(index) % specials.size()]);
      return text.substr(static_cast<size_t>(index) % 7, static_cast<size_t>(field.Size()));
    }
  }
}

std::vector<std::string> RowTexts(TZqaAdsTable& table) {
  std::vector<std::string> texts;
  for (int i = 0; i < table.FieldCount(); ++i) texts.push_back(table.Fields(i).AsString());
  return texts;
}

class RowXml : public ::testing::Test {
 protected:
  void SetUp() override { jobs_.OpenTable(0, folder_.path()); }
  TempFolder folder_;
  Jobs_Table jobs_;
};

TEST_F(RowXml, AFullJobsRowComesBackTheSame) {
  jobs_.Append();
  for (int i = 0; i < jobs_.FieldCount(); ++i) jobs_.Fields(i).SetAsString(SampleValue(jobs_.Fields(i), i));
  jobs_.Post();
  const std::vector<std::string> original = RowTexts(jobs_);
  for (const std::string& text : original) ASSERT_FALSE(text.empty());

  const std::string xml = TableRecordToXML(jobs_, "DKLN_XML");
  jobs_.Append();
  EXPECT_EQ(XMLToTableRecord(jobs_, xml), 57);
  jobs_.Post();
  EXPECT_EQ(RowTexts(jobs_), original);
  EXPECT_EQ(jobs_.RecordCount(), 2);
}

TEST_F(RowXml, OneLinePerFieldInFieldOrderUnderTheStoredNames) {
  jobs_.Append();
  jobs_.FieldByName("job").SetAsInteger(1234);
  jobs_.FieldByName("siteID").SetAsString("S&1");
  jobs_.FieldByName("d_start_dt").SetAsString("12/04/2018");
  jobs_.FieldByName("turntime").SetAsString("2.5");
  jobs_.Post();

  const std::string xml = TableRecordToXML(jobs_, "DKLN_XML");
  EXPECT_EQ(xml.rfind("<DKLN_XML>\r\n<JOB>1234</JOB>\r\n<PARTNO>0</PARTNO>\r\n<PRIORITY></PRIORITY>\r\n", 0), 0u)
      << xml;
  for (const char* line : {"\r\n<SITEID>S&amp;1</SITEID>\r\n", "\r\n<D_START_DT>12/04/2018</D_START_DT>\r\n",
                           "\r\n<D_END_DT></D_END_DT>\r\n", "\r\n<TURNTIME>2.5</TURNTIME>\r\n"}) {
    EXPECT_NE(xml.find(line), std::string::npos) << line;
  }
  EXPECT_TRUE(xml.ends_with("\r\n<TOTALLENGTH>0</TOTALLENGTH>\r\n</DKLN_XML>\r\n")) << xml;
  size_t lines = 0;
  for (size_t at = xml.find("\r\n"); at != std::string::npos; at = xml.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 57u + 2u);
}

TEST_F(RowXml, MissingOrEmptyElementsEmptyTheirFields) {
  jobs_.Append();
  jobs_.FieldByName("job").SetAsInteger(5);
  jobs_.FieldByName("author").SetAsString("OLD");
  jobs_.FieldByName("archived").SetAsString("01/01/2100");
  jobs_.FieldByName("length").SetAsInteger(30);

  // Lower-case tags are not the stored names.
  EXPECT_EQ(XMLToTableRecord(jobs_, "<X><JOB>6</JOB><LENGTH></LENGTH><author>NEW</author></X>"), 57);
  EXPECT_EQ(jobs_.FieldByName("job").AsString(), "6");
  EXPECT_EQ(jobs_.FieldByName("author").AsString(), "");
  EXPECT_EQ(jobs_.FieldByName("archived").AsString(), "");
  EXPECT_EQ(jobs_.FieldByName("length").AsString(), "0");
}

TEST_F(RowXml, AValueTheFieldCannotTakeRaises) {
  jobs_.Append();
  EXPECT_THROW(XMLToTableRecord(jobs_, "<X><D_START_DT>31/31/2018</D_START_DT></X>"), EADSDatabaseError);
  EXPECT_THROW(XMLToTableRecord(jobs_, "<X><JOB>many</JOB></X>"), EADSDatabaseError);
}

}  // namespace
}  // namespace dk6
