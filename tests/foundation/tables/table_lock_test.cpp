// Record locks between two processes editing one job row.
#include <gtest/gtest.h>

#include "tests/foundation/tables/peer_process.h"
#include "tests/foundation/tables/test_tables.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::MakeJobs;
using testing::PeerChannel;
using testing::PeerProcess;
using testing::TempFolder;

// The peer's side: open the jobs table, lock job 17 by editing it, report
// "locked", then do what the test asks.
void EditJob17(const std::string& folder, PeerChannel& channel) {
  auto jobs = MakeJobs();
  jobs->OpenTable(folder);
  if (!jobs->SeekExact("17")) throw std::runtime_error("job 17 not found");
  jobs->Edit();
  jobs->FieldByName("status").SetAsString("T");
  jobs->FieldByName("m1").SetAsString("posted by the peer\r\n");
  channel.Send("locked");
  const std::string how = channel.Receive();
  if (how == "post") jobs->Post();
  if (how == "cancel") jobs->Cancel();
  if (how == "close") jobs->CloseTable();
  if (how == "destroy") jobs.reset();
  channel.Send("released");
  channel.Receive();  // stays alive, holding whatever it still holds
}

class TableLockTest : public ::testing::Test {
 protected:
  // The peer is forked first, then the table is created with job 17.
  void StartPeer(const std::string& folder) {
    peer_ = std::make_unique<PeerProcess>([folder](PeerChannel& channel) {
      if (channel.Receive() != "go") return;
      EditJob17(folder, channel);
    });
    jobs_ = MakeJobs();
    jobs_->OpenTable(folder);
    testing::AddJob(*jobs_, 17);
    jobs_->SetSleepFunction([this](std::chrono::milliseconds) {
      ++sleeps_;
      if (on_sleep_) on_sleep_();
    });
    peer_->Send("go");
    ASSERT_EQ(peer_->Receive(), "locked");
  }

  void TearDown() override {
    if (peer_) peer_->Kill();
  }

  TempFolder folder_;
  std::unique_ptr<PeerProcess> peer_;
  std::unique_ptr<testing::TestTable> jobs_;
  int sleeps_ = 0;
  std::function<void()> on_sleep_;
};

TEST_F(TableLockTest, EditWaitsForTheOtherProcessAndThenWorksOnItsPostedValues) {
  StartPeer(folder_.path());
  jobs_->SetRetryLimit(5);
  on_sleep_ = [this] {
    if (sleeps_ != 1) return;
    peer_->Send("post");
    EXPECT_EQ(peer_->Receive(), "released");
  };
  jobs_->Edit();
  EXPECT_EQ(sleeps_, 1);
  EXPECT_EQ(jobs_->State(), TDataSetState::dsEdit);
  EXPECT_EQ(jobs_->FieldByName("status").AsString(), "T");
  EXPECT_EQ(jobs_->FieldByName("m1").AsString(), "posted by the peer\r\n");
  jobs_->FieldByName("status").SetAsString("I");
  jobs_->Post();
  EXPECT_EQ(jobs_->FieldByName("m1").AsString(), "posted by the peer\r\n");
}

TEST_F(TableLockTest, EditGivesUpAfterTheRetryLimitNamingTheKey) {
  StartPeer(folder_.path());
  jobs_->SetRetryLimit(2);
  try {
    jobs_->Edit();
    ADD_FAILURE() << "edited a record locked by another process";
  } catch (const EADSDatabaseError& e) {
    EXPECT_STREQ(e.what(), "RLock: Unable to lock record for table: DK6JOBS.ADT after 2 seconds. Key=17");
    EXPECT_EQ(e.code(), 1);
  }
  EXPECT_EQ(sleeps_, 3);
  EXPECT_EQ(jobs_->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(jobs_->FieldByName("status").AsString(), "W");
}

TEST_F(TableLockTest, LockOfACrashedProcessIsIgnored) {
  StartPeer(folder_.path());
  peer_->Kill();
  peer_.reset();
  jobs_->Edit();
  EXPECT_EQ(sleeps_, 0);
  EXPECT_EQ(jobs_->FieldByName("status").AsString(), "W");  // the crashed edit was never posted
}

TEST_F(TableLockTest, LockIsReleasedByPostCancelCloseAndDestruction) {
  for (const char* how : {"post", "cancel", "close", "destroy"}) {
    SCOPED_TRACE(how);
    TempFolder folder;
    sleeps_ = 0;
    StartPeer(folder.path());
    peer_->Send(how);
    ASSERT_EQ(peer_->Receive(), "released");
    jobs_->Edit();  // the peer is still running
    EXPECT_EQ(sleeps_, 0);
    jobs_.reset();
    peer_->Kill();
  }
}

}  // namespace
}  // namespace dk6
