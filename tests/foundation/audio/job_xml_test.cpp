#include "foundation/audio/job_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/foundation/audio/job_fixtures.h"

namespace dk6 {
namespace {

using namespace testing;

// The tags in the order every DKXML text has them.
const std::vector<std::string> kTagOrder = {
    "AUTHORID", "STATUS",  "SUBJID",    "JOBID",       "STARTTM",   "STARTDT",   "ENDTM",      "ENDDT",
    "PORT",     "PARTITION", "WORKTYPE", "SITEID",     "LENGTH",    "SUBJFIELD", "PORT_DESC",  "PREVJOBID",
    "TRANSFORM", "TRANSAUTHOR", "PRIORITY", "ORDERNO", "PATIENTID", "ASSOC",     "DEPT",       "LOCATION",
    "CHAN",     "CALLEE",  "CALLER",    "DESTADDR",    "VIAADDR",   "FROMIP",    "REC_FORMAT", "USER1",
    "USER2",    "USER3",   "USER4",     "USER5",       "USER6",     "USER7",     "USER8",      "USER9",
    "USER10",   "PTNAME",  "PATIENT_DOB", "ORDERDRNM", "MCKESSONCODE", "FACILITY", "EXAMCODE", "EXAMDESC",
    "ATTENDING", "TOTALLENGTH"};

// The value each element of the record below is written with.
std::string WrittenValue(std::string_view tag) {
  if (tag == "AUTHORID") return "12";
  if (tag == "JOBID") return "77";
  if (tag == "SUBJID") return "a&lt;b &amp; &apos;c&apos;";
  for (std::string_view number : {"PORT", "PARTITION", "WORKTYPE", "LENGTH", "PREVJOBID", "CHAN", "REC_FORMAT",
                                  "TOTALLENGTH"}) {
    if (tag == number) return "0";
  }
  return {};
}

TEST(BuildJobXMLString, WritesEveryElementInOrderEachOnItsOwnLine) {
  JobRec record;
  record.AUTHORID = "12";
  record.JOBID = 77;
  record.SUBJID = "a<b & 'c'";
  std::string expected = "<DKXML>";
  for (const std::string& tag : kTagOrder) {
    expected.append("<").append(tag).append(">").append(WrittenValue(tag)).append("</").append(tag).append(">\r\n");
  }
  expected += "</DKXML>";
  EXPECT_EQ(BuildJobXMLString(record), expected);
  EXPECT_NE(expected.find("<ASSOC></ASSOC>\r\n"), std::string::npos);
}

TEST(JobXml, EveryCarriedFieldRoundTrips) {
  const JobRec original = FullJobRecord();
  JobRec read;
  read.ReceivedTime = "kept";
  read.ReceivedDate = "kept too";
  read.ReceivedDateTime = 1.5;
  read.ExtraText = "cleared";
  read.RoutedID = "cleared";
  std::string message = "stale";
  ASSERT_TRUE(ParseJobXML(BuildJobXMLString(original), read, message)) << message;
  EXPECT_EQ(message, "");
  EXPECT_EQ(read, AsCarried(original, read));
  EXPECT_EQ(read.ReceivedTime, "kept");
  EXPECT_EQ(read.ExtraText, "");
}

TEST(JobXml, TextsAreCutToTheirCapacityExceptTheAssociatedJobs) {
  JobRec original;
  original.SUBJID = std::string(254, 's') + "&<";  // 256 characters before escaping
  original.ASSOC = std::string(1000, '9');
  const std::string text = BuildJobXMLString(original);
  EXPECT_NE(text.find("<SUBJID>" + std::string(254, 's') + "&amp;</SUBJID>"), std::string::npos);

  // A text from elsewhere may hold longer values: they are cut on reading.
  std::string message;
  JobRec read;
  ASSERT_TRUE(ParseJobXML("<DKXML><SUBJID>" + std::string(300, 'x') + "</SUBJID><ASSOC>" + std::string(1000, '9') +
                              "</ASSOC></DKXML>",
                          read, message));
  EXPECT_EQ(read.SUBJID, std::string(255, 'x'));
  EXPECT_EQ(read.ASSOC, std::string(1000, '9'));
}

TEST(ParseJobXML, MissingOrEmptyElementsTakeTheirDefaults) {
  struct Case {
    const char* name;
    std::string inner;
    std::string author, status, priority, start_time, start_date, end_time, end_date;
  };
  const std::vector<Case> cases = {
      {"nothing but a job", "<JOBID>5</JOBID>", "0", "U", "2", "00:00:00", "01/01/1900", "00:00:00", "01/01/1900"},
      {"empty elements", "<AUTHORID></AUTHORID><STATUS></STATUS><PRIORITY></PRIORITY><ENDTM></ENDTM>",
       "0", "U", "2", "00:00:00", "01/01/1900", "00:00:00", "01/01/1900"},
      {"end takes the start", "<STARTTM>10:11:12</STARTTM><STARTDT>02/03/2004</STARTDT>", "0", "U", "2",
       "10:11:12", "02/03/2004", "10:11:12", "02/03/2004"},
      {"all given",
       "<AUTHORID>9</AUTHORID><STATUS>D</STATUS><PRIORITY>0</PRIORITY><STARTTM>1</STARTTM><STARTDT>2</STARTDT>"
       "<ENDTM>3</ENDTM><ENDDT>4</ENDDT>",
       "9", "D", "0", "1", "2", "3", "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobRec read = FullJobRecord();
    std::string message;
    ASSERT_TRUE(ParseJobXML("<DKXML>" + c.inner + "</DKXML>", read, message)) << message;
    EXPECT_EQ(read.AUTHORID, c.author);
    EXPECT_EQ(read.STATUS, c.status);
    EXPECT_EQ(read.PRIORITY, c.priority);
    EXPECT_EQ(read.STARTTM, c.start_time);
    EXPECT_EQ(read.STARTDT, c.start_date);
    EXPECT_EQ(read.ENDTM, c.end_time);
    EXPECT_EQ(read.ENDDT, c.end_date);
    // Every other field is overwritten too: no value of the old record stays.
    EXPECT_EQ(read.SITEID, "");
    EXPECT_EQ(read.ASSOC, "");
    EXPECT_EQ(read.TOTALLENGTH, 0);
  }
}

TEST(ParseJobXML, ReadsTheFirstOccurrenceAndToleratesNoise) {
  JobRec read;
  std::string message;
  ASSERT_TRUE(ParseJobXML("junk<JOBID>1</JOBID><DKXML><JOBID>2</JOBID><PORT>x7</PORT><CHAN> 12</CHAN>"
                          "<LENGTH>$10</LENGTH></DKXML>trailing",
                          read, message));
  EXPECT_EQ(read.JOBID, 1);
  EXPECT_EQ(read.PORT, 0);
  EXPECT_EQ(read.CHAN, 12);
  EXPECT_EQ(read.LENGTH, 16);
}

TEST(ParseJobXML, RefusesATextWithoutARecord) {
  const std::vector<std::string> texts = {"", "<JOBID>1</JOBID>", "<DKXML></DKXML>", "</DKXML><DKXML>x",
                                          "<DKXML><JOBID>1</JOBID>", "<dkxml>x</dkxml>"};
  for (const std::string& text : texts) {
    JobRec read = FullJobRecord();
    std::string message;
    EXPECT_FALSE(ParseJobXML(text, read, message)) << text;
    EXPECT_EQ(message, "XML Error: Missing DKXML") << text;
    EXPECT_EQ(read, FullJobRecord()) << text;
  }
}

}  // namespace
}  // namespace dk6
