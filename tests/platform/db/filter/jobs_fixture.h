// A small jobs table in the storage forms of the table engine: waiting,
// routed and finished jobs of three partitions, with empty and non-empty
// dates around the cut-off moment 12/04/2018 10:00:00.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/db/filter/filter_test_table.h"

namespace dk6::db::testing {

inline std::vector<FieldInfo> JobsFields() {
  return {
      {"JOB", FieldType::kNumeric, 10, 0},     {"PARTNO", FieldType::kNumeric, 4, 0},
      {"PRIORITY", FieldType::kChar, 1, 0},    {"STATUS", FieldType::kChar, 1, 0},
      {"AUTHOR", FieldType::kChar, 10, 0},     {"D_START_DT", FieldType::kDate, 8, 0},
      {"D_END_DT", FieldType::kDate, 8, 0},    {"D_END_TM", FieldType::kChar, 10, 0},
      {"T_END_DT", FieldType::kDate, 8, 0},    {"LENGTH", FieldType::kNumeric, 6, 0},
      {"WT", FieldType::kNumeric, 5, 0},       {"SUBJECT", FieldType::kChar, 20, 0},
      {"TRANID", FieldType::kChar, 6, 0},      {"ROUTEDID", FieldType::kChar, 6, 0},
      {"PREVJOB", FieldType::kNumeric, 10, 0}, {"DEPT", FieldType::kChar, 15, 0},
      {"PATIENTID", FieldType::kChar, 20, 0},  {"GOALMET", FieldType::kChar, 1, 0},
      {"TURNTIME", FieldType::kNumeric, 7, 2}, {"LOC", FieldType::kChar, 20, 0},
      {"ORG", FieldType::kChar, 10, 0},
  };
}

inline std::unique_ptr<FilterTestTable> MakeJobsTable() {
  auto table = std::make_unique<FilterTestTable>("DK6JOBS", JobsFields());
  using V = std::vector<SqlValue>;
  using I = int64_t;
  // job partno pri status author d_start d_end d_end_tm t_end length wt subject tranID routedID prevjob dept
  // patientid goalmet turntime loc org
  const std::vector<V> rows = {
      {I{101},  I{3}, "1", "W",  "12", I{20181204}, I{20181204}, "09:59:59", I{0}, I{600}, I{5},
       "Smith", "",   "",  I{0}, "12", "0042",      "?",         0.0,        "5",  "ABC"},
      {I{102},  I{3}, "2", "W",    "12", I{20181204}, I{20181204}, "10:00:00", I{0}, I{599}, I{7},
       "Jones", "",   "7", I{101}, "14", "",          "Y",         1.5,        "17", ""},
      {I{103},  I{2}, "1", "W",  "5",  I{20181203}, I{20181203}, "23:00:00", I{0}, I{1200}, I{2},
       "Smith", "",   "",  I{0}, "12", "",          "N",         0.0,        "5",  "ABC"},
      {I{104}, I{3}, "3", "I",  "1234", I{20181205}, I{20181205}, "08:00:00", I{0}, I{60}, I{6},
       "",     "7",  "",  I{0}, "13",   "",          "?",         0.0,        "",   ""},
      {I{105}, I{3}, "1", "U", "12", I{0}, I{0}, "", I{0}, I{0}, I{5}, "", "007", "", I{0}, "12", "", "?", 0.0, "", ""},
      {I{106}, I{1}, "2", "S",  "5", I{20181201}, I{20181201}, "12:00:00", I{0}, I{30}, I{1},
       "",     "7",  "",  I{0}, "",  "",          "?",         0.0,        "",   ""},
      {I{107},  I{2}, "1",  "T",  "5",  I{20181204}, I{20181204}, "10:00:01", I{20181206}, I{300}, I{2},
       "Smith", "8",  "12", I{0}, "14", "",          "Y",         26.25,      "5",         ""},
      {I{108}, I{3}, "1", "X",  "12", I{20181130}, I{20181130}, "07:00:00", I{20181201}, I{120}, I{5},
       "",     "8",  "",  I{0}, "12", "",          "N",         30.0,       "",          ""},
      {I{109}, I{3}, "1",  "W",  "1234", I{20181204}, I{20181204}, "11:00:00", I{0}, I{90}, I{5},
       "",     "",   "12", I{0}, "12",   "",          "?",         0.0,        "",   ""},
      {I{110}, I{3}, "1", "W", "12", I{0}, I{0}, "", I{0}, I{45}, I{5}, "", "", "", I{0}, "12", "", "?", 0.0, "", ""},
      {I{111}, I{2}, "2", "H",  "5",  I{20181202}, I{20181202}, "09:00:00", I{0}, I{10}, I{2},
       "",     "",   "",  I{0}, "14", "",          "?",         0.0,        "",   ""},
      {I{112}, I{3}, "1", "C",  "12", I{20181202}, I{20181202}, "09:00:00", I{0}, I{10}, I{5},
       "",     "",   "",  I{0}, "12", "",          "?",         0.0,        "",   ""},
      {I{113}, I{3}, "1", "D",  "12", I{20181202}, I{20181202}, "09:00:00", I{0}, I{10}, I{5},
       "",     "",   "",  I{0}, "12", "",          "?",         0.0,        "",   ""},
      {I{114}, I{3}, "1", "N",  "12", I{20181202}, I{20181202}, "09:00:00", I{0}, I{10}, I{5},
       "",     "",   "",  I{0}, "12", "",          "?",         0.0,        "",   ""},
  };
  for (const V& row : rows) table->Insert(row);
  return table;
}

}  // namespace dk6::db::testing
