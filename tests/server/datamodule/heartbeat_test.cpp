// The heartbeat and the other writers of the system row.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "foundation/util/date_time.h"
#include "tests/server/datamodule/data_module_fixture.h"

namespace dk6 {
namespace {

using testing::DataModuleTest;

class HeartbeatTest : public DataModuleTest {
 protected:
  HeartbeatTest() {
    OpenSystemTable();
    reader_ = Reader<System_Table>();
  }

  TField& Row(const std::string& field) {
    reader_->First();
    return reader_->FieldByName(field);
  }
  std::string Text(const std::string& field) { return Row(field).AsString(); }
  int32_t Number(const std::string& field) { return Row(field).AsInteger(); }

  // Marks the row as the console would change it; a write replaces the mark.
  void Mark() {
    reader_->First();
    reader_->Edit();
    reader_->FieldByName("Status").SetAsString("mark");
    reader_->Post();
  }
  bool Written() { return Text("Status") != "mark"; }

  std::unique_ptr<System_Table> reader_;
};

TEST_F(HeartbeatTest, FirstPassInsertsTheRowAndLaterPassesKeepOneRow) {
  EXPECT_TRUE(reader_->IsEmpty());
  ASSERT_TRUE(dm().UpdateSystemStatus());
  EXPECT_EQ(reader_->RecordCount(), 1);
  EXPECT_EQ(Text("Status"), "Running @ 03/05/2024 14:07:09");
  EXPECT_EQ(Text("LastErr"), "No Errors");
  EXPECT_EQ(Text("LastErrTm"), "00:00:00");
  EXPECT_EQ(Text("LastWarn"), "No Warnings");
  EXPECT_EQ(Number("LastJob"), 1000);
  clock_.Advance(5000);
  ASSERT_TRUE(dm().UpdateSystemStatus());
  EXPECT_EQ(reader_->RecordCount(), 1);
  EXPECT_EQ(Text("Status"), "Running @ 03/05/2024 14:07:14");
}

TEST_F(HeartbeatTest, AnUnchangedRowIsRewrittenOnlyAfterFourSeconds) {
  struct Case {
    int64_t after_ms;
    bool written;
  };
  const Case cases[] = {
      {1000, false}, {4000, false}, {4001, true}, {4500, true},
      {0, true},  // a tick that stood still
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after_ms);
    clock_.Advance(10'000);
    ASSERT_TRUE(dm().UpdateSystemStatus());
    Mark();
    clock_.Advance(c.after_ms);
    ASSERT_TRUE(dm().UpdateSystemStatus());
    EXPECT_EQ(Written(), c.written);
  }
}

TEST_F(HeartbeatTest, AnyCountedChangeIsWrittenAtTheNextPass) {
  dm().MaxChannel = 9;
  struct Case {
    const char* name;
    std::function<void(TDataModule1&)> change;
    bool written;
  };
  const Case cases[] = {
      {"error", [](TDataModule1& m) { m.AddError("disk gone"); }, true},
      {"warning", [](TDataModule1& m) { m.AddWarning("slow"); }, true},
      {"counted job", [](TDataModule1& m) { m.CountDictJob(); }, true},
      {"forced", [](TDataModule1& m) { m.ForceStatusUpdate(); }, true},
      {"SIP text", [](TDataModule1& m) { m.SetSIPStatus(3, "Registered"); }, true},
      {"SIP account 10", [](TDataModule1& m) { m.SetSIPStatus(10, "ignored"); }, false},
      {"SIP account -1", [](TDataModule1& m) { m.SetSIPStatus(-1, "ignored"); }, false},
      {"job number claimed",
       [](TDataModule1& m) {
         std::lock_guard lock(m.StatusLock);
         ++m.NextJobNumber;
       },
       true},
      {"channel active",
       [](TDataModule1& m) {
         std::lock_guard lock(m.StatusLock);
         m.ChannelActive[9] = 1;
       },
       true},
      {"channel idle again",
       [](TDataModule1& m) {
         std::lock_guard lock(m.StatusLock);
         m.ChannelActive[9] = 0;
       },
       true},
      {"above the highest channel",
       [](TDataModule1& m) {
         std::lock_guard lock(m.StatusLock);
         m.ChannelActive[10] = 1;
       },
       false},
      {"nothing", [](TDataModule1&) {}, false},
  };
  ASSERT_TRUE(dm().UpdateSystemStatus());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clock_.Advance(10'000);
    ASSERT_TRUE(dm().UpdateSystemStatus());
    Mark();
    clock_.Advance(1000);
    c.change(dm());
    ASSERT_TRUE(dm().UpdateSystemStatus());
    EXPECT_EQ(Written(), c.written);
  }
}

TEST_F(HeartbeatTest, RowCarriesTheCountsTextsAndCounters) {
  dm().MaxChannel = 99;
  ASSERT_TRUE(dm().UpdateSystemStatus());
  const std::string long_error(250, 'e');
  dm().AddError("first");
  dm().AddError(long_error);
  dm().AddWarning("careful");
  dm().CountDictJob();
  dm().CountDictJob();
  dm().CountTranJob();
  dm().CountImportJob();
  dm().CountExportJob();
  dm().SetSIPStatus(0, "Registered 100@pbx");
  dm().SetSIPStatus(9, "Failed");
  dm().FatalError("no audio");
  {
    std::lock_guard lock(dm().StatusLock);
    dm().NextJobNumber = 4321;
    dm().ChannelActive[0] = dm().ChannelActive[42] = dm().ChannelActive[99] = 1;
    dm().ChannelActive[100] = 1;  // never a channel
    dm().PCSessions[7] = "WS7";
  }
  clock_.Advance(1000);
  ASSERT_TRUE(dm().UpdateSystemStatus());

  EXPECT_EQ(Number("Errors"), 3);  // the fatal error counts too
  EXPECT_EQ(Text("LastErr"), "Fatal Error: no audio");
  EXPECT_EQ(Text("LastErrTm"), "03/05/2024 14:07:09");
  EXPECT_EQ(Number("Warnings"), 1);
  EXPECT_EQ(Text("LastWarn"), "careful");
  EXPECT_EQ(Number("DictJobs"), 2);
  EXPECT_EQ(Number("DToday"), 2);
  EXPECT_EQ(Number("TranJobs"), 1);
  EXPECT_EQ(Number("TToday"), 1);
  EXPECT_EQ(Number("ImportJobs"), 1);
  EXPECT_EQ(Number("IToday"), 1);
  EXPECT_EQ(Number("ExportJobs"), 1);
  EXPECT_EQ(Number("EToday"), 1);
  EXPECT_EQ(Text("SIP0"), "Registered 100@pbx");
  EXPECT_EQ(Text("SIP5"), "");
  EXPECT_EQ(Text("SIP9"), "Failed");
  EXPECT_EQ(Number("PavoToday"), 1);
  EXPECT_EQ(Number("LastJob"), 4321);
  EXPECT_EQ(Number("Active"), 3);
  EXPECT_EQ(Number("ActivePC"), 1);

  // A long error text is cut to the 199 characters the row shows.
  dm().AddError(long_error);
  clock_.Advance(1000);
  ASSERT_TRUE(dm().UpdateSystemStatus());
  EXPECT_EQ(Text("LastErr"), long_error.substr(0, 199));
  EXPECT_EQ(Number("Errors"), 4);

  dm().ResetDailyCounts();
  clock_.Advance(1000);
  ASSERT_TRUE(dm().UpdateSystemStatus());
  EXPECT_EQ(Number("DToday"), 0);
  EXPECT_EQ(Number("PavoToday"), 0);
  EXPECT_EQ(Number("DictJobs"), 2);
}

TEST_F(HeartbeatTest, CountsWiderThanTheirFieldsShowTheLargestValue) {
  {
    std::lock_guard lock(dm().StatusLock);
    dm().DictJobs = 10'000'000;  // Numeric(7)
    dm().NextJobNumber = 123'456'789;  // Numeric(8)
  }
  ASSERT_TRUE(dm().UpdateSystemStatus());
  EXPECT_EQ(Number("DictJobs"), 9'999'999);
  EXPECT_EQ(Number("LastJob"), 99'999'999);
  // The heartbeat goes on writing afterwards.
  dm().AddWarning("later");
  clock_.Advance(1000);
  ASSERT_TRUE(dm().UpdateSystemStatus());
  EXPECT_EQ(Text("LastWarn"), "later");
}

TEST_F(HeartbeatTest, ServerStatusChannelsAndStartTime) {
  dm().SetStartTime();
  EXPECT_EQ(reader_->RecordCount(), 1);
  EXPECT_EQ(Text("Start_Dt"), "03/05/2024");
  EXPECT_EQ(Text("Start_Tm"), "14:07:09");
  dm().SetChannelCount(100);
  EXPECT_EQ(Number("Channels"), 100);

  {
    std::lock_guard lock(dm().StatusLock);
    dm().ChannelActive[0] = 1;
  }
  dm().MaxChannel = 0;
  ASSERT_TRUE(dm().UpdateSystemStatus());
  EXPECT_EQ(Number("Active"), 1);
  clock_.Advance(2000);
  dm().SetServerStatus("Halted");
  EXPECT_EQ(Text("Status"), "Halted @ 03/05/2024 14:07:11");
  EXPECT_EQ(Number("Active"), 0);
  EXPECT_EQ(Text("LastErr"), "No Errors");

  dm().FatalStop = true;
  dm().SetServerStatus("Halted");
  EXPECT_EQ(Text("LastErr"), "Max Fatal Errors Exceeded: Reboot Server!!!");
  EXPECT_EQ(reader_->RecordCount(), 1);
  EXPECT_EQ(Number("Channels"), 100);
}

TEST_F(HeartbeatTest, ChannelCountThatDoesNotFitIsRecorded) {
  dm().SetChannelCount(5000);
  std::lock_guard lock(dm().ErrorTextLock);
  EXPECT_EQ(dm().LastErrorText.rfind("Channels:", 0), 0u) << dm().LastErrorText;
}

TEST_F(HeartbeatTest, LastJobIsZeroWithoutARow) {
  EXPECT_EQ(dm().GetLastJob(), 0);
  {
    std::lock_guard lock(dm().StatusLock);
    dm().NextJobNumber = 6100;
  }
  ASSERT_TRUE(dm().UpdateSystemStatus());
  EXPECT_EQ(dm().GetLastJob(), 6100);
}

TEST_F(HeartbeatTest, BumpRefCountInsertsTwoThenAddsOne) {
  dm().BumpRefCount();
  EXPECT_EQ(reader_->RecordCount(), 1);
  EXPECT_EQ(Number("RefCount"), 2);
  dm().BumpRefCount();
  EXPECT_EQ(Number("RefCount"), 3);

  // The console raised it meanwhile: its raise is kept.
  reader_->First();
  reader_->Edit();
  reader_->FieldByName("RefCount").SetAsInteger(40);
  reader_->Post();
  dm().BumpRefCount();
  EXPECT_EQ(Number("RefCount"), 41);
  EXPECT_EQ(reader_->RecordCount(), 1);
}

TEST_F(DataModuleTest, StatusOperationsWithoutTheTableDoNotRaise) {
  EXPECT_FALSE(dm().UpdateSystemStatus());
  EXPECT_EQ(dm().GetLastJob(), 0);
  dm().SetServerStatus("Halted");
  dm().SetStartTime();
  EXPECT_THROW(dm().BumpRefCount(), std::exception);
  std::lock_guard lock(dm().ErrorTextLock);
  EXPECT_EQ(dm().LastErrorText.rfind("SetStartTime:", 0), 0u) << dm().LastErrorText;
}

}  // namespace
}  // namespace dk6
