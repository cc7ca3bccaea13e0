// A new model and InitDefaults: every field at its blank value, except the
// few that a reset keeps.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/config/system_model.h"
#include "tests/foundation/config/config_fixtures.h"

namespace dk6 {
namespace {

TEST(SystemDefaults, ANewModelIsBlankAndNotLoaded) {
  auto system = std::make_unique<TSystem>();
  EXPECT_EQ(system->StatusText, "NOT LOADED");
  EXPECT_FALSE(system->Loaded);
  EXPECT_EQ(system->PURGING_DAYS, "None");
  EXPECT_EQ(system->CHANNEL_NO_AUDIO_WARNING, 30);
  EXPECT_EQ(system->CHANNEL_NO_AUDIO_ERROR, 5);
  EXPECT_EQ(system->AUTHORLEN, 10);
  EXPECT_EQ(system->INPUT_GAIN, 1);
  EXPECT_TRUE(system->USE_STUN);
  EXPECT_EQ(system->RTP_START, 17400);
  EXPECT_EQ(system->RTP_END, 17800);
  EXPECT_EQ(system->RTP_INACTIVITY, 600);
  EXPECT_EQ(system->DTMF_METHOD, 1);
  EXPECT_EQ(system->STUN_ADDRESS, "");
  EXPECT_EQ(system->FileAge, 0);
  for (const PartRecord& part : system->Partitions) ASSERT_TRUE(part == PartRecord{});
  for (const WorkRecord& work : system->WorkTypes) ASSERT_TRUE(work == WorkRecord{});
  for (const PBXRecord& pbx : system->PBXs) ASSERT_FALSE(pbx.InUse);
  const ExportRecord& rule = system->Exports[0];
  EXPECT_EQ(rule.PARTNO, -3);
  EXPECT_EQ(rule.X_WORKTYPES, UnusedList<41>());
  EXPECT_EQ(rule.X_DEPTS, UnusedList<31>());
  EXPECT_TRUE(system->Imports[0].DirectoryOK);
  EXPECT_EQ(system->WorkPoolItems[200].LOCATION, UnusedList<21>());
}

TEST(SystemDefaults, InitDefaultsResetsEverythingButTheSaveStampAndItemLimits) {
  auto system = testing::FullSystem();
  system->TIMESTAMP = "05/04/2018 15:30:12";
  system->SaveTime = 43224.5;
  system->StatusText = "OK";
  system->Loaded = true;
  system->FileName = "/x/DK6.XML";
  system->FileAge = 12345;
  system->Partitions[0].InUse = true;
  system->WorkPools[4].Filters[1] = "(partno = 3)";
  system->Imports[2].DirectoryOK = false;
  system->Imports[2].Dwell = 30;
  system->InitDefaults();

  auto blank = std::make_unique<TSystem>();
  blank->TIMESTAMP = "05/04/2018 15:30:12";
  blank->SaveTime = 43224.5;
  for (size_t i = 0; i < kWorkPoolItemSlots; ++i) {
    blank->WorkPoolItems[i].PRIORITY = static_cast<int>(i) * 100 + 2;
    blank->WorkPoolItems[i].TIME = static_cast<int>(i) * 100 + 3;
  }
  EXPECT_TRUE(static_cast<const TSystemSettings&>(*system) == static_cast<const TSystemSettings&>(*blank));
  testing::ExpectSameSlots(system->Partitions, blank->Partitions, "Partitions");
  testing::ExpectSameSlots(system->WorkTypes, blank->WorkTypes, "WorkTypes");
  testing::ExpectSameSlots(system->Imports, blank->Imports, "Imports");
  testing::ExpectSameSlots(system->Exports, blank->Exports, "Exports");
  testing::ExpectSameSlots(system->Ports, blank->Ports, "Ports");
  testing::ExpectSameSlots(system->WorkPools, blank->WorkPools, "WorkPools");
  testing::ExpectSameSlots(system->WorkPoolItems, blank->WorkPoolItems, "WorkPoolItems");
  testing::ExpectSameSlots(system->PBXs, blank->PBXs, "PBXs");
}

TEST(SystemDefaults, TheBlankNoAudioLimitIsTheSilenceTimeOutOfTheMoment) {
  {
    testing::SilenceTimeout silence(12);
    EXPECT_EQ(CurrentSilenceTimeout(), 12);
    auto system = std::make_unique<TSystem>();
    EXPECT_EQ(system->CHANNEL_NO_AUDIO_ERROR, 12);
  }
  EXPECT_EQ(CurrentSilenceTimeout(), 5);
}

TEST(SystemDefaults, DTMFMethodNames) {
  EXPECT_EQ(DTMFMethodName(0), "DTMF IN AUDIO");
  EXPECT_EQ(DTMFMethodName(1), "DTMF IN SIP INFO");
  EXPECT_EQ(DTMFMethodName(2), "DTMF IN RTP");
  EXPECT_EQ(DTMFMethodName(3), "Unknown DTMF Method[3]");
  EXPECT_EQ(DTMFMethodName(-1), "Unknown DTMF Method[-1]");
}

TEST(SystemDefaults, FixedTextsAreCutWhenStored) {
  WorkRecord work;
  work.DEPT = "CARDIOLOGY";
  EXPECT_EQ(work.DEPT, "CARDIOLO");
  work.SUBJFIELD = "";
  EXPECT_TRUE(work.SUBJFIELD.empty());
  std::string long_text(300, 'x');
  work.DESC = long_text;
  EXPECT_EQ(work.DESC.view(), long_text.substr(0, 25));
}

}  // namespace
}  // namespace dk6
