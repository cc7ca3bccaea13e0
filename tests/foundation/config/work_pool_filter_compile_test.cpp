// Every work-pool filter text the builder produces, alone and inside the job
// fetch's own expression, compiles in the table engine's filter language.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config/system_model.h"
#include "platform/db/filter/filter_compiler.h"
#include "tests/foundation/config/config_fixtures.h"

namespace dk6 {
namespace {

using db::FieldInfo;
using db::FieldType;

// The jobs-table fields that work-pool filters and the job fetch name.
const std::vector<FieldInfo> kJobsFields = {
    {"PARTNO", FieldType::kNumeric, 4, 0},  {"PRIORITY", FieldType::kChar, 1, 0},
    {"STATUS", FieldType::kChar, 1, 0},     {"AUTHOR", FieldType::kChar, 10, 0},
    {"D_END_DT", FieldType::kDate, 8, 0},   {"D_END_TM", FieldType::kChar, 10, 0},
    {"WT", FieldType::kNumeric, 5, 0},      {"ROUTEDID", FieldType::kChar, 6, 0},
    {"DEPT", FieldType::kChar, 15, 0},      {"LOC", FieldType::kChar, 20, 0},
    {"ORG", FieldType::kChar, 10, 0},
};

// Items covering every term, every operator and hostile texts, spread over
// the levels of a few pools, with empty items among them.
std::unique_ptr<TSystem> VariedPools() {
  auto s = std::make_unique<TSystem>();
  const char* const comps[] = {"=", "<>", "<", "<=", ">", ">=", "", "\")", "or", " >"};
  for (int pool = 1; pool <= 3; ++pool) s->WorkPools[pool].InUse = true;
  for (size_t slot = 0; slot < kWorkPoolItemSlots; ++slot) {
    int seed = static_cast<int>(slot);
    ItemRec& item = s->WorkPoolItems[slot];
    testing::FillItem(item, seed, slot % 17);
    item.WORKPOOL = 1 + seed % 3;
    item.LEVEL = seed % kWorkPoolLevels;
    item.PARTNO = seed % 4 == 0 ? 0 : seed;
    item.USE_DEPT = seed % 2 == 0;
    item.USE_WORKTYPE = seed % 3 == 0;
    item.USE_AUTHOR = seed % 5 == 0;
    item.USE_LOCATION = seed % 7 == 0;
    item.PRIORITY_COMP = comps[slot % std::size(comps)];
    item.TIME_COMP = comps[(slot / 3) % std::size(comps)];
    item.ORG = seed % 11 == 0 ? "Q\"uote\") OR (\"1\"=\"1" : "ORG" + std::to_string(seed);
    if (seed % 10 == 3) {  // an item without any condition
      item.PARTNO = -2;
      item.USE_DEPT = item.USE_WORKTYPE = item.USE_AUTHOR = item.USE_PRIORITY = item.USE_TIME = false;
      item.USE_LOCATION = item.USE_ORG = false;
    }
  }
  return s;
}

TEST(WorkPoolFilterCompile, EveryBuiltFilterCompilesAloneAndInsideTheJobFetch) {
  auto system = VariedPools();
  system->BuildWorkPoolFilters(std::chrono::system_clock::now());
  int compiled = 0;
  for (int pool = 1; pool <= 3; ++pool) {
    for (const std::string& filter : system->WorkPools[pool].Filters) {
      if (filter.empty()) continue;
      std::string fetch = "(status = \"W\") and ((" + filter + " and (routedID == NULL)) or (routedID = \"7\"))";
      EXPECT_NO_THROW(db::CompileFilter(filter, kJobsFields)) << filter;
      EXPECT_NO_THROW(db::CompileFilter(fetch, kJobsFields)) << fetch;
      ++compiled;
    }
  }
  EXPECT_EQ(compiled, 3 * kWorkPoolLevels);
}

}  // namespace
}  // namespace dk6
