// Work-pool filters run against a real jobs table select the jobs the pool's
// items describe, and nothing else.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "foundation/config/system_model.h"
#include "foundation/tables/table_classes.h"
#include "foundation/util/date_time.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using std::chrono::hours;

struct Job {
  int job;
  int partno;
  const char* dept;
  int wt;
  const char* author;
  const char* priority;
  int hours_ago;  // dictation end
  const char* loc;
  const char* org;
};

ItemRec Item(int pool, int level) {
  ItemRec item;
  item.InUse = true;
  item.WORKPOOL = pool;
  item.LEVEL = level;
  return item;
}

class WorkPoolRows : public ::testing::Test {
 protected:
  void SetUp() override {
    jobs_.OpenTable(0, folder_.path());
    const Job rows[] = {
        {1, 3, "12", 7, "1001", "1", 2, "5", "NORTH"},   {2, 3, "14", 7, "1002", "2", 30, "5", "SOUTH"},
        {3, 3, "14", 8, "1002", "3", 30, "6", "SOUTH"},  {4, 4, "12", 8, "1001", "1", 50, "6", "NORTH"},
        {5, 4, "99", 7, "1003", "9", 1, "7", "EAST"},    {6, 3, "12", 9, "1003", "5", 100, "7", "O\"R"},
    };
    for (const Job& r : rows) {
      const TDateTime end = ToDateTime(now_ - hours(r.hours_ago));
      jobs_.Append();
      jobs_.FieldByName("job").SetAsInteger(r.job);
      jobs_.FieldByName("partno").SetAsInteger(r.partno);
      jobs_.FieldByName("dept").SetAsString(r.dept);
      jobs_.FieldByName("wt").SetAsInteger(r.wt);
      jobs_.FieldByName("author").SetAsString(r.author);
      jobs_.FieldByName("priority").SetAsString(r.priority);
      jobs_.FieldByName("d_end_dt").SetAsString(DateText(end));
      jobs_.FieldByName("d_end_tm").SetAsString(TimeText(end));
      jobs_.FieldByName("loc").SetAsString(r.loc);
      jobs_.FieldByName("org").SetAsString(r.org);
      jobs_.FieldByName("status").SetAsString("W");
      jobs_.Post();
    }
  }

  std::set<int> Selected(const std::string& filter) {
    jobs_.SetFilter(filter);
    jobs_.SetFiltered(true);
    std::set<int> selected;
    for (jobs_.First(); !jobs_.Eof(); jobs_.Next()) selected.insert(jobs_.FieldByName("job").AsInteger());
    return selected;
  }

  testing::TempFolder folder_;
  Jobs_Table jobs_;
  const TSystem::Clock::time_point now_ = TSystem::Clock::now();
  TSystem system_;
};

TEST_F(WorkPoolRows, ItemsOfOneLevelAreJoinedByOr) {
  ItemRec by_dept = Item(1, 0);
  by_dept.PARTNO = 3;
  by_dept.USE_DEPT = true;
  by_dept.WP_DEPTS[0] = 12;
  by_dept.WP_DEPTS[1] = 14;
  by_dept.USE_PRIORITY = true;
  by_dept.PRIORITY_COMP = "<=";
  by_dept.PRIORITY = 2;
  ItemRec by_author = Item(1, 0);
  by_author.USE_AUTHOR = true;
  by_author.WP_AUTHORS[0] = 1001;
  by_author.USE_ORG = true;
  by_author.ORG = "NORTH";
  ItemRec empty = Item(1, 0);  // no conditions: adds nothing
  system_.WorkPoolItems[0] = by_dept;
  system_.WorkPoolItems[1] = empty;
  system_.WorkPoolItems[2] = by_author;

  EXPECT_EQ(Selected(system_.WorkPoolLevelFilter(1, 0, now_)), (std::set<int>{1, 2, 4}));
}

TEST_F(WorkPoolRows, TimeTermsCountBackFromTheMomentGiven) {
  ItemRec older = Item(2, 1);
  older.USE_TIME = true;
  older.TIME_COMP = "<";
  older.TIME = 24;  // dictated more than a day before the fetch
  older.USE_WORKTYPE = true;
  older.WP_WORKTYPES[0] = 7;
  older.WP_WORKTYPES[1] = 8;
  system_.WorkPoolItems[5] = older;

  EXPECT_EQ(Selected(system_.WorkPoolLevelFilter(2, 1, now_)), (std::set<int>{2, 3, 4}));
  // Two days later the recent jobs have aged into the pool too.
  EXPECT_EQ(Selected(system_.WorkPoolLevelFilter(2, 1, now_ + hours(48))), (std::set<int>{1, 2, 3, 4, 5}));

  ItemRec recent = older;
  recent.TIME_COMP = ">=";
  system_.WorkPoolItems[5] = recent;
  EXPECT_EQ(Selected(system_.WorkPoolLevelFilter(2, 1, now_)), (std::set<int>{1, 5}));
}

TEST_F(WorkPoolRows, LocationsPrioritiesAndOrganisationsFromTheConfigurationCannotWidenTheFilter) {
  ItemRec item = Item(3, 0);
  item.USE_LOCATION = true;
  item.LOCATION[0] = 7;
  item.USE_PRIORITY = true;
  item.PRIORITY_COMP = "\") OR (\"1\"=\"1";  // not an operator: read as "<="
  item.PRIORITY = 5;
  system_.WorkPoolItems[7] = item;
  EXPECT_EQ(Selected(system_.WorkPoolLevelFilter(3, 0, now_)), (std::set<int>{6}));

  item.USE_PRIORITY = false;
  item.USE_ORG = true;
  item.ORG = "O\"R\") OR (\"1\"=\"1";  // quotes are dropped, so it stays one text
  system_.WorkPoolItems[7] = item;
  EXPECT_TRUE(Selected(system_.WorkPoolLevelFilter(3, 0, now_)).empty());
}

}  // namespace
}  // namespace dk6
