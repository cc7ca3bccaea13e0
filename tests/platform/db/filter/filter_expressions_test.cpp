// Every filter the server and the console build, run against fixture tables:
// each must compile and select exactly the listed rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/util/text.h"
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

// The time term of a work-pool item for the cut-off 12/04/2018 10:00:00, in
// the exact form the configuration builds it.
std::string TimeTerm(const std::string& date_op, const std::string& time_op) {
  return " ((DTOS(d_end_dt) " + date_op + "  \"20181204\" ) OR ((DTOS(d_end_dt) = \"20181204\") AND (d_end_tm " +
         time_op + " \"10:00:00\" )))";
}

TEST(FilterExpressions, ServerJobQueueFilters) {
  const auto jobs = MakeJobsTable();
  ExpectRows(
      *jobs, "JOB",
      {
          {"status = \"W\"", {101, 102, 103, 109, 110}},
          {"(status = \"W\")  AND (routedID = \"7\")", {102}},
          {"(status = \"U\")  AND (tranid = \"007\")", {105}},
          {"(status = \"U\")  AND (tranid = \"7\")", {}},
          {"(status = \"S\") AND (tranid =\"7\")", {106}},
          {"status = \"I\"", {104}},
          {"(status = \"I\") OR (status = \"U\")", {104, 105}},
          {"((status = \"I\") OR (status = \"U\")) AND (TranID = \"7\")", {104}},
          // Queue fetch without a pool: routed to nobody or to the caller.
          {"(status = \"W\") and ((routedID = \"\") or (routedID = \"7\"))", {101, 102, 103, 110}},
          {"(status = \"W\") and (partno =3) and ((routedID = \"\") or (routedID = \"7\"))", {101, 102, 110}},
          {"(status = \"W\") and (partno =3) and (priority <> \"2\") and ((routedID = \"\") or (routedID = "
           "\"7\"))",
           {101, 110}},
          {"(status = \"W\") and (partno =3) and (priority = \"2\") and ((routedID = \"\") or (routedID = "
           "\"7\"))",
           {102}},
          {"(status = \"W\") and (partno =3) and (wt =5) and ((routedID = \"\") or (routedID = \"7\"))", {101, 110}},
          // Skipped jobs appended to the queue filter.
          {"(status = \"W\") and (partno =3) and ((routedID = \"\") or (routedID = \"7\")) and (job <> 101) "
           "and (job <> 110)",
           {102}},
          // Queue fetch with pool filters; the routed job 102 passes whatever the pool says.
          {"(status = \"W\") and (((dept = \"12\" OR dept = \"14\") and (routedID == NULL)) or (routedID = "
           "\"7\"))",
           {101, 102, 103, 110}},
          {"(status = \"W\") and ((((partno = 3) AND  (priority <= \"1\")) and (routedID == NULL)) or "
           "(routedID = \"7\"))",
           {101, 102, 110}},
          {"(status = \"W\") and ((((partno = 2)) and (routedID = \"\")) or (routedID = \"7\"))", {102, 103}},
          {"(Status = \"W\") and ((routedID = \"\") or (routedID = \"7\"))", {101, 102, 103, 110}},
          {"status = \"W\" AND author = \"12\" AND subject = \"Smith\" AND partno = 3 AND WT = 5", {101}},
          {"author = \"12\" AND partno = 3 AND status <> \"C\" AND status <> \"D\" AND job < 112",
           {101, 102, 105, 108, 110}},
          {"job = 107", {107}},
      });
}

TEST(FilterExpressions, WorkPoolItemAndLevelFilters) {
  const auto jobs = MakeJobsTable();
  ExpectRows(*jobs, "JOB",
             {
                 {"((partno = 3) AND ((wt = 5) OR (wt = 7)))", {101, 102, 105, 108, 109, 110, 112, 113, 114}},
                 {"(((partno = 3) AND ((wt = 5) OR (wt = 7))) OR (partno = 2))",
                  {101, 102, 103, 105, 107, 108, 109, 110, 111, 112, 113, 114}},
                 {"(dept = \"12\")", {101, 103, 105, 108, 109, 110, 112, 113, 114}},
                 {"((dept = \"12\") OR (dept = \"14\"))", {101, 102, 103, 105, 107, 108, 109, 110, 111, 112, 113, 114}},
                 {"((partno = 3) AND  (priority <= \"1\"))", {101, 105, 108, 109, 110, 112, 113, 114}},
                 {"(author = \"1234\")", {104, 109}},
                 {"(loc=\"5\")", {101, 103, 107}},
                 {" (org = \"ABC\")", {101, 103}},
                 {" (org = \"\")", {102, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114}},
                 // The time term for each comparison (a strict date half, so the
                 // two halves select one range); an empty date sorts below every date.
                 {TimeTerm(">", ">"), {104, 107, 109}},
                 {TimeTerm(">", ">="), {102, 104, 107, 109}},
                 {TimeTerm("<", "<"), {101, 103, 105, 106, 108, 110, 111, 112, 113, 114}},
                 {TimeTerm("<", "<="), {101, 102, 103, 105, 106, 108, 110, 111, 112, 113, 114}},
                 {"((partno = 3) AND  (priority <= \"1\") AND" + TimeTerm(">", ">=") + ")", {109}},
                 // The console's view of a pool level.
                 {"(status = \"W\") and ((dept = \"12\") OR (dept = \"14\"))", {101, 102, 103, 109, 110}},
             });
}

TEST(FilterExpressions, ConsoleJobViewsSearchesAndExports) {
  const auto jobs = MakeJobsTable();
  const std::string all_waiting = "((Status = \"W\") OR (Status = \"I\") OR (Status = \"U\") OR (Status = \"H\"))";
  ExpectRows(
      *jobs, "JOB",
      {
          {all_waiting, {101, 102, 103, 104, 105, 109, 110, 111}},
          {"Status = \"C\"", {112}},
          {"Status = \"D\"", {113}},
          {"Status = \"X\"", {108}},
          {"Status = \"N\"", {114}},
          {"Status = \"H\"", {111}},
          {"Status = \"T\"", {107}},
          {"Status = \"W\" AND routedID <> \"\"", {102, 109}},
          {"(PartNo = 3) AND (Status = \"W\" AND routedID <> \"\")", {102, 109}},
          {"PartNo = 3", {101, 102, 104, 105, 108, 109, 110, 112, 113, 114}},
          {"(PartNo = 3) AND (Status = \"W\" AND ((Author=\"12\") AND ( length>=600)))", {101}},
          {"status = \"Z\"", {}},
          {"PartNo = 3 AND  (Status = \"X\")", {108}},
          {"PartNo = 3 AND  " + all_waiting, {101, 102, 104, 105, 109, 110}},
          {"(partno = 3) AND (DTOS(D_START_DT) >= \"20181204\")", {101, 102, 104, 109}},
          // Batch export.
          {"((PartNo = 3) AND (Status = \"W\")) AND ((Author= \"12\") OR (Author= \"1234\"))", {101, 102, 109, 110}},
          {"((PartNo = 3) AND (Status = \"W\")) AND ((Author<> \"12\") AND (Author<> \"5\"))", {109}},
          {"(PartNo = 3) AND ( Priority<=\"1\" AND  dept=\"12\")", {101, 105, 108, 109, 110, 112, 113, 114}},
          {"((PartNo = 3) AND (Status = \"W\")) AND(DTOS(D_END_DT) >= \"20181203\") AND (DTOS( D_END_DT) <= "
           "\"20181204\")",
           {101, 102, 109}},
          {"(DTOS(D_END_DT) = \"20181204\")", {101, 102, 107, 109}},
          // Job search terms.
          {"(job>=102) AND (job<=105)", {102, 103, 104, 105}},
          {"(prevjob>=101)", {102}},
          {"(wt=2)", {103, 107, 111}},
          {"(priority=\"2\")", {102, 106, 111}},
          {"(PatientID=\"0042\")", {101}},
          {"(Subject=\"Smith\") AND (TranID=\"8\")", {107}},
          {"(RoutedID=\"12\")", {107, 109}},
          {"(DTOS(d_end_dt)>=\"20181204\")", {101, 102, 104, 107, 109}},
          {"(DTOS(t_end_dt)>=\"20181201\") AND (DTOS(t_end_dt)<=\"20181206\")", {107, 108}},
          {"(turntime>=26)", {107, 108}},
          {"(goalmet=\"Y\")", {102, 107}},
          {"(goalmet<>\"?\")", {102, 103, 107, 108}},
          {"(org=\"ABC\")", {101, 103}},
          // Job report.
          {"(Status <> \"T\") AND (Status <> \"X\") and (Status <> \"D\") AND (Status <> \"C\")",
           {101, 102, 103, 104, 105, 106, 109, 110, 111, 114}},
      });
}

TEST(FilterExpressions, AuthorPatientAndUserTables) {
  FilterTestTable authors("DK6AUTHORS", {{"ID", FieldType::kNumeric, 12, 0},
                                         {"PARTNO", FieldType::kNumeric, 4, 0},
                                         {"NAME", FieldType::kChar, 30, 0},
                                         {"CMDTABLE", FieldType::kChar, 50, 0},
                                         {"PASSWORD", FieldType::kChar, 10, 0}});
  using I = int64_t;
  const std::string scrambled = ScrambleString("1234");  // bytes above 0x7F
  authors.Insert({I{12}, I{3}, "Smith, John", "MAP1", scrambled});
  authors.Insert({I{13}, I{3}, "Smithers", "", ""});
  authors.Insert({I{55}, I{3}, "Jones", "MAP1", ""});
  authors.Insert({I{55}, I{2}, "Smi%Th", "", ""});
  authors.Insert({I{7}, I{0}, "Transcriber Seven", "TMAP", ""});
  authors.Insert({I{12}, I{2}, "smith lower", "", ""});
  ExpectRows(authors, "_RECNO",
             {
                 {"ID = 55", {3, 4}},
                 {"ID = 55 and PartNo > 0", {3, 4}},
                 {"ID = 55 and PartNo = 3", {3}},
                 {"ID = 7 and PartNo = 0", {5}},
                 {"PartNo = -999999", {}},
                 {"(PartNo = 3) AND ((ID = 12) OR (ID = 13))", {1, 2}},
                 {"(PartNo = 3) AND ((ID <> 12) AND (ID <> 13))", {3}},
                 {"PartNo >= 0", {1, 2, 3, 4, 5, 6}},
                 {"PartNo > 0", {1, 2, 3, 4, 6}},
                 {"(PartNo = 3) AND (ID =55)", {3}},
                 {"(PartNo = 3) AND (NAME = \"Smi*\")", {1, 2}},
                 {"NAME = \"Smi*\"", {1, 2, 4}},
                 {"CmdTable = \"MAP1\"", {1, 3}},
                 {"ID = \"12\"", {1, 6}},
                 {"Password = \"" + scrambled + "\"", {1}},
             });

  FilterTestTable patients("DK6MP", {{"PARTITION", FieldType::kChar, 4, 0},
                                     {"ORDERNO", FieldType::kChar, 20, 0},
                                     {"PATIENTID", FieldType::kChar, 20, 0},
                                     {"JOBID", FieldType::kChar, 8, 0},
                                     {"AUTHORID", FieldType::kChar, 10, 0}});
  patients.Insert({"3", "A100", "0042", "123", "12"});
  patients.Insert({"3", "A101", "0042", "1230", "12"});
  patients.Insert({"30", "A100", "0043", "", "5"});
  patients.Insert({"3", "A100", "0044", "123", "5"});
  ExpectRows(patients, "_RECNO",
             {
                 {"(OrderNo = \"A100\") AND (Partition = \"3\")", {1, 4}},
                 {"(partition = \"3\")", {1, 2, 4}},
                 {"(JobID=123)", {1, 4}},
                 {"(JobID=123) AND (OrderNo=\"A100\") AND (PatientID=\"0042\") AND (AuthorID=\"12\")", {1}},
             });

  FilterTestTable users("DK6USER", {{"ID", FieldType::kChar, 12, 0}, {"NAME", FieldType::kChar, 30, 0}});
  users.Insert({"ADMIN", "Administrator"});
  users.Insert({"", "Nobody"});
  users.Insert({"NURSE", "Night Nurse"});
  ExpectRows(users, "_RECNO", {{"ID = \"ADMIN\"", {1}}, {"ID <> \"\"", {1, 3}}});
}

}  // namespace
}  // namespace dk6::db::testing
