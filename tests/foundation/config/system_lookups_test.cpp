// The model's lookups over partitions, work types and imports.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/config/system_model.h"

namespace dk6 {
namespace {

PartRecord Partition(int seed) {
  PartRecord part;
  part.InUse = true;
  part.TRANSSITE = "Site" + std::to_string(seed);
  part.PAT_LEN = seed + 1;
  part.AUTHORLEN = seed + 2;
  part.SUBJLEN = seed + 3;
  part.WTLEN = seed + 4;
  part.MIN_SUBJ = seed + 5;
  part.PROGRESS_MAX = seed + 6;
  part.PROMPT_WELCOME = true;
  part.ATTENDING_VERIFY = true;
  part.ALLOW_SKIP = true;
  part.ORG = "Org" + std::to_string(seed);
  part.P_PROMPT_1 = seed + 11;
  part.P_PROMPT_2 = seed + 12;
  part.P_PROMPT_3 = seed + 13;
  return part;
}

WorkRecord Work(int partno, int code, std::string_view desc) {
  WorkRecord work;
  work.InUse = true;
  work.PARTNO = partno;
  work.CODE = code;
  work.DESC = desc;
  return work;
}

// Partitions 1, 2, 498 and 499 in use; 3 configured but not in use.
std::unique_ptr<TSystem> Model() {
  auto s = std::make_unique<TSystem>();
  s->TRANSITE = "SystemSite";
  s->Partitions[1] = Partition(10);
  s->Partitions[2] = Partition(20);
  s->Partitions[2].TRANSSITE = "";
  s->Partitions[2].PROMPT_WELCOME = false;
  s->Partitions[3] = Partition(30);
  s->Partitions[3].InUse = false;
  s->Partitions[498] = Partition(40);
  s->Partitions[499] = Partition(50);
  return s;
}

TEST(PartitionLookups, GettersReadPartitionsBelowTheLastOne) {
  auto s = Model();
  using Getter = std::function<std::string(const TSystem&, int)>;
  auto n = [](auto member) {
    return Getter([member](const TSystem& sys, int p) { return std::to_string((sys.*member)(p)); });
  };
  struct Case {
    const char* name;
    Getter get;
    int p;
    std::string expected;
  };
  Getter site = [](const TSystem& sys, int p) { return sys.GetPartitionTransSite(p); };
  Getter org = [](const TSystem& sys, int p) { return sys.GetPartitionOrg(p); };
  const Case cases[] = {
      {"site", site, 1, "Site10"},
      {"site of partition 0 reads partition 1", site, 0, "Site10"},
      {"site of a negative partition reads partition 1", site, -4, "Site10"},
      {"empty site of a partition in use", site, 2, ""},
      {"site of an unused partition", site, 3, "SystemSite"},
      {"site of partition 498", site, 498, "Site40"},
      {"site of partition 499", site, 499, "SystemSite"},
      {"site beyond the slots", site, 5000, "SystemSite"},
      {"patient length", n(&TSystem::GetPartitionPatLen), 1, "11"},
      {"patient length fallback", n(&TSystem::GetPartitionPatLen), 3, "0"},
      {"author length", n(&TSystem::GetPartitionAuthorLen), 0, "12"},
      {"author length fallback", n(&TSystem::GetPartitionAuthorLen), 499, "10"},
      {"subject length", n(&TSystem::GetPartitionSubjLen), 498, "43"},
      {"subject length of partition 0", n(&TSystem::GetPartitionSubjLen), 0, "13"},
      {"subject length of partition 499", n(&TSystem::GetPartitionSubjLen), 499, "20"},
      {"work-type length", n(&TSystem::GetPartitionWTLen), 2, "24"},
      {"work-type length fallback", n(&TSystem::GetPartitionWTLen), 499, "3"},
      {"minimum subject", n(&TSystem::GetPartitionMinSubj), 1, "15"},
      {"minimum subject fallback", n(&TSystem::GetPartitionMinSubj), -1000, "15"},
      {"in-progress limit", n(&TSystem::GetPartitionProgressMax), 498, "46"},
      {"in-progress limit fallback", n(&TSystem::GetPartitionProgressMax), 3, "0"},
      {"welcome prompt", n(&TSystem::PartitionPromptWelcome), 1, "1"},
      {"welcome prompt of partition 0", n(&TSystem::PartitionPromptWelcome), 0, "0"},
      {"welcome prompt switched off", n(&TSystem::PartitionPromptWelcome), 2, "0"},
      {"welcome prompt of partition 499", n(&TSystem::PartitionPromptWelcome), 499, "0"},
      {"attending verify", n(&TSystem::PartitionAttendingVerify), 498, "1"},
      {"attending verify of an unused partition", n(&TSystem::PartitionAttendingVerify), 3, "0"},
      {"skip allowed", n(&TSystem::PartitionAllowSkip), 1, "1"},
      {"skip of partition 0", n(&TSystem::PartitionAllowSkip), 0, "0"},
      {"organisation", org, 2, "Org20"},
      {"organisation of partition 0", org, 0, ""},
      {"organisation of partition 499", org, 499, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.get(*s, c.p), c.expected) << c.name;
}

TEST(PartitionLookups, ScansOverAllPartitionsIncludeTheLastOne) {
  auto s = Model();
  EXPECT_FALSE(s->AnyPartitionUsesMPI());
  EXPECT_FALSE(s->AnyPartitionCreatesDCF());
  s->Partitions[3].USE_MPI = true;  // not in use
  s->Partitions[3].CREATE_DCF = true;
  EXPECT_FALSE(s->AnyPartitionUsesMPI());
  EXPECT_FALSE(s->AnyPartitionCreatesDCF());
  s->Partitions[499].USE_MPI = true;
  s->Partitions[499].CREATE_DCF = true;
  EXPECT_TRUE(s->AnyPartitionUsesMPI());
  EXPECT_TRUE(s->AnyPartitionCreatesDCF());

  EXPECT_EQ(s->GetPromptSetting(499, 0, false, 1), 61);
  EXPECT_EQ(s->GetPromptSetting(1, 0, false, 3), 23);
  EXPECT_EQ(s->GetPromptSetting(1, 0, false, 4), 0);
  EXPECT_EQ(s->GetPromptSetting(0, 0, false, 1), 0);
  EXPECT_EQ(s->GetPromptSetting(3, 0, false, 1), 0);
}

TEST(PartitionLookups, FindByOrganisationAndSiteComparesTrimmedTexts) {
  auto s = Model();
  s->Partitions[4] = Partition(10);  // same org and site as 1, higher number
  s->Partitions[2].ORG = "  Shared ";
  s->Partitions[2].TRANSSITE = "Main";
  s->Partitions[3].ORG = "Unused";
  s->Partitions[498].ORG = "";
  s->Partitions[499].ORG = "Last";
  struct Case {
    const char* org;
    const char* site;
    int by_both;
    int by_org;
    int by_site;
  };
  const Case cases[] = {
      {"Org10", "Site10", 1, 1, 1},  {" Org10 ", " Site10", 1, 1, 1}, {"org10", "site10", 0, 0, 0},
      {"Shared", "Main", 2, 2, 2},   {"Shared", "Site10", 0, 2, 1},    {"Unused", "Site30", 0, 0, 0},
      {"Last", "Site50", 499, 499, 499}, {"   ", "Site10", 0, 0, 1},   {"Org10", "", 0, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s->FindPartitionByOrgSite(c.org, c.site), c.by_both) << c.org << "/" << c.site;
    EXPECT_EQ(s->FindPartitionByOrg(c.org), c.by_org) << c.org;
    EXPECT_EQ(s->FindPartitionBySite(c.site), c.by_site) << c.site;
  }
}

// Work types of partition 1: codes 7 (slot 1), 3 (slot 2), 9 (slot 4, a
// duplicate of code 7 in a later slot) and an unused slot with code 2.
std::unique_ptr<TSystem> WorkModel() {
  auto s = Model();
  s->WorkTypes[1] = Work(1, 7, "Letter");
  s->WorkTypes[1].TTGOAL = 24.5;
  s->WorkTypes[1].SUBJFIELD = "P";
  s->WorkTypes[1].TRANSFORM = "LTR";
  s->WorkTypes[1].DEPT = "  ";
  s->WorkTypes[1].SITEID = "";
  s->WorkTypes[1].SUBJLEN = 0;
  s->WorkTypes[1].W_PROMPT_2 = 72;
  s->WorkTypes[2] = Work(1, 3, "Report");
  s->WorkTypes[2].TRANSFORM = " RPT";
  s->WorkTypes[2].DEPT = "CARD";
  s->WorkTypes[2].SITEID = "WorkSite";
  s->WorkTypes[2].SUBJLEN = 6;
  s->WorkTypes[3] = Work(1, 2, "Unused");
  s->WorkTypes[3].InUse = false;
  s->WorkTypes[4] = Work(1, 7, "Second letter");
  s->WorkTypes[4].TTGOAL = 48;
  s->WorkTypes[5] = Work(2, 5, "Other partition");
  s->WorkTypes[6] = Work(499, 4, "Last partition");
  return s;
}

TEST(WorkTypeLookups, MatchPartitionAndCodeAndTakeTheFirstSlot) {
  auto s = WorkModel();
  EXPECT_TRUE(s->WorkTypeExists(1, 7));
  EXPECT_FALSE(s->WorkTypeExists(1, 2));  // not in use
  EXPECT_FALSE(s->WorkTypeExists(0, 7));
  WorkRecord found;
  ASSERT_TRUE(s->FindWorkType(1, 7, found));
  EXPECT_EQ(found.DESC, "Letter");
  EXPECT_FALSE(s->FindWorkType(2, 7, found));
  EXPECT_EQ(found.DESC, "Letter");  // untouched when none matches

  EXPECT_EQ(s->GetWorkTypeTTGoal(1, 7), 24.5);
  EXPECT_EQ(s->GetWorkTypeTTGoal(0, 7), 0);  // no partition 0 fallback here
  EXPECT_EQ(s->GetWorkTypeSubjField(0, 7), "P");
  EXPECT_EQ(s->GetWorkTypeSubjField(1, 99), "");
  EXPECT_EQ(s->GetWorkTypeTransform(-3, 3), " RPT");
  EXPECT_EQ(s->GetWorkTypeDept(1, 7), "");  // blank
  EXPECT_EQ(s->GetWorkTypeDept(0, 3), "CARD");
  EXPECT_EQ(s->GetWorkTypeSiteID(1, 7), "");  // an empty site of an existing work type wins
  EXPECT_EQ(s->GetWorkTypeSiteID(1, 3), "WorkSite");
  EXPECT_EQ(s->GetWorkTypeSiteID(1, 99), "Site10");
  EXPECT_EQ(s->GetWorkTypeSiteID(499, 99), "SystemSite");
  EXPECT_EQ(s->GetWorkTypeSubjLen(1, 7), 0);  // as does a length of 0
  EXPECT_EQ(s->GetWorkTypeSubjLen(0, 3), 6);
  EXPECT_EQ(s->GetWorkTypeSubjLen(1, 99), 13);
  EXPECT_EQ(s->GetWorkTypeSubjLen(499, 4), 0);
  EXPECT_EQ(s->GetWorkTypeSubjLen(499, 99), 20);
}

TEST(WorkTypeLookups, FindByDescription) {
  auto s = WorkModel();
  struct Case {
    int p;
    const char* text;
    int code;
  };
  const Case cases[] = {
      {1, "[Prompt User]", -1}, {1, "[Use Default]", 0}, {1, "[All]", -3},  {1, "[Invalid WorkType]", -2},
      {1, "[all]", -2},         {1, "LETTER", 7},        {1, "report", 3},  {1, " report", -2},
      {1, "Unused", -2},        {2, "Letter", -2},       {2, "OTHER PARTITION", 5}, {1, "Second Letter", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(s->FindWorkTypeByDesc(c.p, c.text), c.code) << c.p << " " << c.text;

  auto empty = std::make_unique<TSystem>();
  empty->WorkTypes[1] = Work(1, 8, "[All]");
  EXPECT_EQ(empty->FindWorkTypeByDesc(1, "[All]"), -3);
}

TEST(WorkTypeLookups, FromTransformFallsBackToThePartitionDefault) {
  auto s = WorkModel();
  s->Partitions[1].DEF_WORKTYPE = 0;
  s->Partitions[2].DEF_WORKTYPE = 6;
  s->Partitions[499].DEF_WORKTYPE = 6;
  struct Case {
    int p;
    const char* text;
    int code;
  };
  const Case cases[] = {
      {1, "ltr", 7},  {1, "  ltr  ", 7}, {0, "LTR", 7},   {1, "RPT", 1},  // stored " RPT" is not trimmed
      {1, "none", 1}, {2, "none", 6},    {3, "none", 1},  {499, "none", 1}, {2, "LTR", 6},
  };
  for (const Case& c : cases) EXPECT_EQ(s->WorkTypeFromTransform(c.p, c.text), c.code) << c.p << " " << c.text;

  EXPECT_EQ(s->WorkTypeFromTransform(2, "  "), 5);  // an empty text matches an empty form
}

TEST(WorkTypeLookups, ValidWorkTypeFallsBackToThePartitionsLowestCode) {
  auto s = WorkModel();
  // Partition 1 allows skipping; its lowest code is 3 although code 7 comes first.
  EXPECT_EQ(s->FirstWorkType(1, -1), 3);
  EXPECT_EQ(s->FirstWorkType(3, -1), -1);
  EXPECT_EQ(s->ValidWorkType(1, 0), 3);
  EXPECT_EQ(s->ValidWorkType(1, 42), 42);
  s->Partitions[2].ALLOW_SKIP = true;
  s->WorkTypes[5].InUse = false;
  EXPECT_EQ(s->ValidWorkType(2, 0), 0);  // no work type at all
  s->ANY_WORKTYPE = true;
  EXPECT_EQ(s->ValidWorkType(1, 42), 3);
  EXPECT_EQ(s->ValidWorkType(1, 7), 7);
  EXPECT_EQ(s->ValidWorkType(2, 42), 42);

  s->WorkTypes[8] = Work(1, 1000, "Out of range");
  s->WorkTypes[9] = Work(1, 0, "Zero");
  EXPECT_EQ(s->FirstWorkType(1, -1), 3);
}

TEST(WorkTypeLookups, PromptSettingsPerWorkTypeFollowTheValidWorkType) {
  auto s = WorkModel();
  s->WorkTypes[2].W_PROMPT_1 = 31;
  EXPECT_EQ(s->GetPromptSetting(1, 7, true, 2), 72);
  EXPECT_EQ(s->GetPromptSetting(1, 0, true, 1), 31);  // skipped: the lowest code 3
  EXPECT_EQ(s->GetPromptSetting(1, 7, true, 0), 0);
  EXPECT_EQ(s->GetPromptSetting(1, 99, true, 1), 0);
}

TEST(WorkTypeLookups, AddAndUpdate) {
  auto s = std::make_unique<TSystem>();
  s->WorkTypes[1] = Work(1, 1, "One");
  WorkRecord added = Work(1, 2, "Two");
  added.InUse = false;
  EXPECT_EQ(s->AddWorkType(added), 0);
  EXPECT_TRUE(s->WorkTypes[2].InUse);
  EXPECT_EQ(s->WorkTypes[2].DESC, "Two");

  WorkRecord update = Work(1, 2, "Renamed");
  update.TRANSFORM = "NEW";
  update.SITEID = "Site";
  update.SUBJLEN = 9;
  update.TTGOAL = 99;
  update.DEPT = "X";
  EXPECT_TRUE(s->UpdateWorkType(update));
  EXPECT_EQ(s->WorkTypes[2].DESC, "Renamed");
  EXPECT_EQ(s->WorkTypes[2].TRANSFORM, "NEW");
  EXPECT_EQ(s->WorkTypes[2].SITEID, "Site");
  EXPECT_EQ(s->WorkTypes[2].SUBJLEN, 9);
  EXPECT_EQ(s->WorkTypes[2].TTGOAL, 0);
  EXPECT_EQ(s->WorkTypes[2].DEPT, "");
  EXPECT_FALSE(s->UpdateWorkType(Work(2, 2, "Other partition")));

  for (int slot = 1; slot <= kMaxWorkType; ++slot) s->WorkTypes[slot] = Work(1, slot, "Full");
  auto before = std::make_unique<TSystem>(*s);
  EXPECT_EQ(s->AddWorkType(Work(1, 5000, "Too many")), -1);
  EXPECT_TRUE(*s == *before);
}

TEST(ImportLookups, MinimumFileSizeOfUsedDefinitionsOnly) {
  auto s = std::make_unique<TSystem>();
  s->Imports[0].InUse = true;
  s->Imports[0].MIN_FILE_SIZE = 500;
  s->Imports[20].InUse = true;
  s->Imports[20].MIN_FILE_SIZE = 700;
  s->Imports[5].MIN_FILE_SIZE = 900;
  EXPECT_EQ(s->GetImportMinFileSize(0), 500);
  EXPECT_EQ(s->GetImportMinFileSize(20), 700);
  EXPECT_EQ(s->GetImportMinFileSize(5), 0);
  EXPECT_EQ(s->GetImportMinFileSize(21), 0);
  EXPECT_EQ(s->GetImportMinFileSize(-1), 0);
}

}  // namespace
}  // namespace dk6
