// Job fields read and written by cross-reference name.
#include "foundation/global/job_xref.h"

#include <gtest/gtest.h>

#include <string>

namespace dk6 {
namespace {

JobRec SampleJob() {
  JobRec job;
  job.AUTHORID = "55";
  job.DEPT = "RAD";
  job.LOCATION = "ER";
  job.SITEID = "S1";
  job.SUBJID = "SUBJ9";
  job.WORKTYPE = 12;
  job.PARTITION = 3;
  return job;
}

TEST(GetXRefUse, ReadsTheNamedFieldAsText) {
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"Author", "55"}, {"Dept", "RAD"},    {"Location", "ER"}, {"SiteID", "S1"},
      {"Subject", "SUBJ9"}, {"Work Type", "12"}, {"Partition", "3"},
  };
  for (const Case& c : cases) {
    std::string message = "untouched", value;
    GetXRefUse(SampleJob(), c.name, message, value);
    EXPECT_EQ(value, c.value) << c.name;
    EXPECT_EQ(message, "untouched") << c.name;
  }
  for (const char* name : {"author", "WorkType", "", "Patient"}) {
    std::string message, value = "stale";
    GetXRefUse(SampleJob(), name, message, value);
    EXPECT_EQ(value, "") << name;
    EXPECT_EQ(message, std::string("GetXRefUse: Invalid XREFUse:") + name);
  }
}

TEST(SetXRefDetermines, StoresTheValueIntoTheNamedField) {
  struct Case {
    const char* name;
    std::string value;
    void (*expect)(const JobRec&);
  };
  const std::string long_text(300, 'L');
  const Case cases[] = {
      {"Author", "77", [](const JobRec& j) { EXPECT_EQ(j.AUTHORID, "77"); }},
      {"Dept", "CARD", [](const JobRec& j) { EXPECT_EQ(j.DEPT, "CARD"); }},
      {"Location", long_text, [](const JobRec& j) { EXPECT_EQ(j.LOCATION, std::string(255, 'L')); }},
      {"SiteID", "", [](const JobRec& j) { EXPECT_EQ(j.SITEID, ""); }},
      {"Subject", "S", [](const JobRec& j) { EXPECT_EQ(j.SUBJID, "S"); }},
      {"Work Type", "40", [](const JobRec& j) { EXPECT_EQ(j.WORKTYPE, 40); }},
      {"Work Type", "forty", [](const JobRec& j) { EXPECT_EQ(j.WORKTYPE, 0); }},
      {"Partition", "7", [](const JobRec& j) { EXPECT_EQ(j.PARTITION, 7); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobRec job = SampleJob();
    std::string message = "untouched";
    SetXRefDetermines(job, c.value, c.name, message);
    c.expect(job);
    EXPECT_EQ(message, "untouched");
  }
}

TEST(SetXRefDetermines, RefusesAPartitionThatIsNoNumberAboveZeroAndUnknownNames) {
  for (const char* value : {"0", "-3", "abc", ""}) {
    JobRec job = SampleJob();
    std::string message;
    SetXRefDetermines(job, value, "Partition", message);
    EXPECT_EQ(message, std::string("SetXRefDetermines: Invalid Job.Partition [") + value + "]");
    EXPECT_EQ(job, SampleJob());
  }
  JobRec job = SampleJob();
  std::string message;
  SetXRefDetermines(job, "1", "Priority", message);
  EXPECT_EQ(message, "SetXRefDetermines: Invalid XRefDetermine:Priority");
  EXPECT_EQ(job, SampleJob());
}

}  // namespace
}  // namespace dk6
