// Base names of exported job files.
#include "foundation/global/export_names.h"

#include <gtest/gtest.h>

#include <string>

namespace dk6 {
namespace {

JobRec ExampleJob() {
  JobRec job;
  job.JOBID = 1234;
  job.SITEID = "7";
  job.AUTHORID = "55";
  job.STARTDT = "12/04/2018";
  job.STARTTM = "09:05:30";
  return job;
}

TEST(JobExportName, JoinsTheJobsPartsWithDashes) {
  struct Case {
    const char* name;
    void (*change)(JobRec&);
    const char* expected;
  };
  const Case cases[] = {
      {"no transcription author: padded site, location 000, author", [](JobRec&) {},
       "1234-007-000-55-120418-090530"},
      {"transcription author: site as it is", [](JobRec& j) { j.TRANSAUTHOR = "TA9"; }, "1234-7-000-TA9-120418-090530"},
      {"blank transcription author counts as none", [](JobRec& j) { j.TRANSAUTHOR = "  "; },
       "1234-007-000-55-120418-090530"},
      {"long site is not cut", [](JobRec& j) { j.SITEID = "12345"; }, "1234-12345-000-55-120418-090530"},
      {"location", [](JobRec& j) { j.LOCATION = "ER"; }, "1234-007-ER-55-120418-090530"},
      // Picks that the stored text does not have are simply missing.
      {"short date and time", [](JobRec& j) { j.STARTDT = "12/0"; j.STARTTM = "9:5"; }, "1234-007-000-55-120-9_"},
      {"empty date and time", [](JobRec& j) { j.STARTDT.clear(); j.STARTTM.clear(); }, "1234-007-000-55--"},
      {"odd date", [](JobRec& j) { j.STARTDT = "1/2/2018"; }, "1234-007-000-55-1__2-090530"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobRec job = ExampleJob();
    c.change(job);
    EXPECT_EQ(JobExportName(job), c.expected);
  }
}

TEST(JobExportNameCH, JoinsTheCustomPartsWithDashes) {
  JobRec job = ExampleJob();
  job.WORKTYPE = 3;
  job.LOCATION = "ER";
  job.PATIENTID = "P77";
  job.DEPT = "RAD";
  job.LENGTH = 60;
  job.PRIORITY = "2";
  EXPECT_EQ(JobExportNameCH(job), "CH55-3-ER-P77-RAD-1234-60-120418-090530-2");

  JobRec empty;
  EXPECT_EQ(JobExportNameCH(empty), "CH-0----0-0---");
}

TEST(JobExportNames, OutsideValuesCannotReachAnotherFolder) {
  JobRec job = ExampleJob();
  job.SITEID = "..";
  job.LOCATION = "../../etc";
  job.AUTHORID = "a\\b";
  job.PATIENTID = "x/y\r\n";
  job.DEPT = ".";
  job.PRIORITY = "\x01";
  job.STARTDT = "..\\..\\..";
  EXPECT_EQ(JobExportName(job), "1234-0__-.._.._etc-a_b-____-090530");
  EXPECT_EQ(JobExportNameCH(job), "CHa_b-0-.._.._etc-x_y__-_-1234-0-____-090530-_");
  for (const std::string& name : {JobExportName(job), JobExportNameCH(job)}) {
    EXPECT_EQ(name.find_first_of("/\\\r\n"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace dk6
