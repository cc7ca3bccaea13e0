// Work-pool filter texts, character for character, and how items of one
// pool and level are joined.
#include "foundation/config/work_pool_filter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config/system_model.h"

namespace dk6 {
namespace {

using namespace std::chrono_literals;

const TSystem::Clock::time_point kNow = std::chrono::sys_days{std::chrono::May / 4 / 2018} + 15h + 30min + 12s;

ItemRec Item(int pool, int level) {
  ItemRec item;
  item.InUse = true;
  item.WORKPOOL = pool;
  item.LEVEL = level;
  return item;
}

ItemRec PartitionItem(int pool, int level, int partno) {
  ItemRec item = Item(pool, level);
  item.PARTNO = partno;
  return item;
}

TEST(WorkPoolFilter, ItemTermsInTheirFixedForms) {
  ItemRec work_types = PartitionItem(4, 1, 3);
  work_types.USE_WORKTYPE = true;
  work_types.WP_WORKTYPES[0] = 5;
  work_types.WP_WORKTYPES[3] = 7;
  EXPECT_EQ(TSystem::WorkPoolItemFilter(work_types, kNow), "((partno = 3) AND ((wt = 5) OR (wt = 7)))");

  ItemRec one_dept = Item(4, 1);
  one_dept.USE_DEPT = true;
  one_dept.WP_DEPTS[2] = 12;
  EXPECT_EQ(TSystem::WorkPoolItemFilter(one_dept, kNow), "(dept = \"12\")");

  ItemRec no_dept = PartitionItem(4, 1, 3);
  no_dept.USE_DEPT = true;
  no_dept.WP_DEPTS[0] = 0;
  EXPECT_EQ(TSystem::WorkPoolItemFilter(no_dept, kNow), "(partno = 3)");

  ItemRec priority = PartitionItem(4, 1, 3);
  priority.USE_PRIORITY = true;
  priority.PRIORITY_COMP = "<=";
  priority.PRIORITY = 1;
  EXPECT_EQ(TSystem::WorkPoolItemFilter(priority, kNow), "((partno = 3) AND  (priority <= \"1\"))");

  ItemRec lone_org = Item(4, 1);
  lone_org.USE_ORG = true;
  EXPECT_EQ(TSystem::WorkPoolItemFilter(lone_org, kNow), " (org = \"\")");

  // Lists whose switch is off and partitions of 0 or less add nothing.
  ItemRec nothing = PartitionItem(4, 1, 0);
  nothing.WP_DEPTS[0] = 12;
  nothing.ORG = "ABC";
  EXPECT_EQ(TSystem::WorkPoolItemFilter(nothing, kNow), "");
}

TEST(WorkPoolFilter, EveryTermInItsOrder) {
  ItemRec item = PartitionItem(1, 1, 3);
  item.USE_LOCATION = true;
  item.LOCATION = {7, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  item.USE_ORG = true;
  item.ORG = "ABC";
  item.USE_TIME = true;
  item.TIME_COMP = "<";
  item.TIME = 2;
  item.USE_PRIORITY = true;
  item.PRIORITY_COMP = "=";
  item.PRIORITY = 0;
  item.USE_AUTHOR = true;
  item.WP_AUTHORS[15] = 1234;
  item.USE_WORKTYPE = true;
  item.WP_WORKTYPES[0] = 5;
  item.USE_DEPT = true;
  item.WP_DEPTS[0] = 1;
  item.WP_DEPTS[1] = 2;
  std::string time = WorkPoolTimeTerm("<", ToDateTime(kNow - 2h));
  EXPECT_EQ(TSystem::WorkPoolItemFilter(item, kNow),
            "((partno = 3) AND ((dept = \"1\") OR (dept = \"2\")) AND (wt = 5) AND (author = \"1234\") AND "
            " (priority = \"0\") AND " +
                time + " AND ((loc=\"7\") OR (loc=\"8\")) AND  (org = \"ABC\"))");
}

TEST(WorkPoolFilter, TimeTermComparesDateThenTimeInOneDirection) {
  const TDateTime cutoff = EncodeDateTime({2018, 5, 4, 13, 30, 12, 0});
  auto term = [](const char* date_op, const char* time_op) {
    return std::string(" ((DTOS(d_end_dt) ") + date_op + "  \"20180504\" ) OR ((DTOS(d_end_dt) = \"20180504\") AND " +
           "(d_end_tm " + time_op + " \"13:30:12\" )))";
  };
  struct Case {
    const char* comp;
    std::string expected;
  };
  const Case cases[] = {
      {"<", term("<", "<")},   {"<=", term("<", "<=")}, {">", term(">", ">")},  {">=", term(">", ">=")},
      {" >", term(">", ">")},  {"", term("<", "<=")},   {"=", term("<", "<=")}, {"<>", term("<", "<=")},
      {"\")", term("<", "<=")},
  };
  for (const Case& c : cases) EXPECT_EQ(WorkPoolTimeTerm(c.comp, cutoff), c.expected) << "[" << c.comp << "]";
}

TEST(WorkPoolFilter, OnlyKnownOperatorsAndNoQuotesReachTheFilter) {
  struct Case {
    const char* comp;
    const char* op;
  };
  const Case cases[] = {
      {"=", "="},   {"<>", "<>"}, {"<", "<"},   {"<=", "<="}, {">", ">"},   {">=", ">="},
      {" >", ">"},  {"", "<="},   {"!=", "<="}, {"=<", "<="}, {"\")", "<="}, {"or", "<="},
  };
  for (const Case& c : cases) {
    ItemRec item = Item(1, 1);
    item.USE_PRIORITY = true;
    item.PRIORITY_COMP = c.comp;
    item.PRIORITY = 2;
    EXPECT_EQ(TSystem::WorkPoolItemFilter(item, kNow), std::string(" (priority ") + c.op + " \"2\")")
        << "[" << c.comp << "]";
  }

  ItemRec org = Item(1, 1);
  org.USE_ORG = true;
  org.ORG = "A\"B\") OR (\"1\" = \"1";
  EXPECT_EQ(TSystem::WorkPoolItemFilter(org, kNow), " (org = \"AB) OR (1 = 1\")");
}

TEST(WorkPoolFilter, TheCutOffCountsBackFromTheMomentGiven) {
  auto system = std::make_unique<TSystem>();
  system->WorkPools[2].InUse = true;
  ItemRec& item = system->WorkPoolItems[0] = Item(2, 1);
  item.USE_TIME = true;
  item.TIME_COMP = ">=";
  item.TIME = 26;

  system->BuildWorkPoolFilters(kNow);
  std::string at_load = system->WorkPools[2].Filters[1];
  EXPECT_EQ(at_load, WorkPoolTimeTerm(">=", ToDateTime(kNow - 26h)));
  system->BuildWorkPoolFilters(kNow + 24h);
  EXPECT_EQ(system->WorkPools[2].Filters[1], WorkPoolTimeTerm(">=", ToDateTime(kNow - 2h)));
  EXPECT_EQ(system->WorkPoolLevelFilter(2, 1, kNow), at_load);

  // Any number of hours a file may hold gives a term, never an overflow.
  for (int hours : {INT_MAX, INT_MIN, -5, 0}) {
    item.TIME = hours;
    EXPECT_NE(system->WorkPoolLevelFilter(2, 1, kNow).find("DTOS(d_end_dt)"), std::string::npos) << hours;
  }
}

TEST(WorkPoolFilter, ItemsOfALevelAreJoinedInSlotOrderSkippingEmptyOnes) {
  auto system = std::make_unique<TSystem>();
  system->WorkPools[4].InUse = true;
  ItemRec first = PartitionItem(4, 1, 3);
  first.USE_WORKTYPE = true;
  first.WP_WORKTYPES[0] = 5;
  first.WP_WORKTYPES[1] = 7;
  system->WorkPoolItems[0] = first;
  system->WorkPoolItems[3] = PartitionItem(4, 1, 2);
  EXPECT_EQ(system->WorkPoolLevelFilter(4, 1, kNow),
            "(((partno = 3) AND ((wt = 5) OR (wt = 7))) OR (partno = 2))");

  struct Case {
    const char* name;
    std::vector<int> partnos;  // one item each, in slot order; 0 gives an empty item
    const char* filter;
  };
  const Case cases[] = {
      {"no item", {}, ""},
      {"one empty item", {0}, ""},
      {"empty items around one", {0, 2, 0}, "(partno = 2)"},
      {"an empty item first", {0, 2, 5}, "((partno = 2) OR (partno = 5))"},
      {"an empty item between", {2, 0, 5}, "((partno = 2) OR (partno = 5))"},
      {"an empty item last", {2, 5, 0}, "((partno = 2) OR (partno = 5))"},
  };
  for (const Case& c : cases) {
    auto s = std::make_unique<TSystem>();
    s->WorkPools[6].InUse = true;
    for (size_t i = 0; i < c.partnos.size(); ++i) s->WorkPoolItems[i * 2] = PartitionItem(6, 3, c.partnos[i]);
    EXPECT_EQ(s->WorkPoolLevelFilter(6, 3, kNow), c.filter) << c.name;
  }
}

TEST(WorkPoolFilter, BuildFillsThirteenLevelsOfEveryPoolInUse) {
  auto system = std::make_unique<TSystem>();
  system->WorkPools[4].InUse = true;
  system->WorkPools[9].InUse = true;
  system->WorkPoolItems[0] = PartitionItem(4, 0, 1);
  system->WorkPoolItems[1] = PartitionItem(4, 12, 2);
  system->WorkPoolItems[2] = PartitionItem(4, 13, 3);   // no such level
  system->WorkPoolItems[3] = PartitionItem(5, 1, 4);    // pool not in use
  system->WorkPoolItems[4] = PartitionItem(4, 5, 5);
  system->WorkPoolItems[4].InUse = false;
  system->WorkPools[5].Filters[1] = "stale";

  system->BuildWorkPoolFilters(kNow);
  std::array<std::string, kWorkPoolLevels> expected{};
  expected[0] = "(partno = 1)";
  expected[12] = "(partno = 2)";
  EXPECT_EQ(system->WorkPools[4].Filters, expected);
  EXPECT_EQ(system->WorkPools[9].Filters, (std::array<std::string, kWorkPoolLevels>{}));
  EXPECT_EQ(system->WorkPools[5].Filters, (std::array<std::string, kWorkPoolLevels>{}));
}

}  // namespace
}  // namespace dk6
