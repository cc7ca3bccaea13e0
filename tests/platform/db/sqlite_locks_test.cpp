// Record locks across processes: a live owner blocks, an ended one does not,
// and a pid that now names another process does not inherit old locks.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/database_error.h"
#include "platform/db/process_identity.h"
#include "platform/db/table_store.h"
#include "tests/support/temp_folder.h"

namespace dk6::db {
namespace {

using testing::TempFolder;

// A child process that only waits to be told to end; it never touches a
// database, so nothing of the parent's SQLite state matters to it.
class IdleProcess {
 public:
  IdleProcess() {
    if (pipe(pipe_) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(pipe_[1]);
      char c;
      while (read(pipe_[0], &c, 1) < 0) {
      }
      _exit(0);
    }
    close(pipe_[0]);
  }
  ~IdleProcess() { End(); }
  void End() {
    if (pid_ <= 0) return;
    close(pipe_[1]);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }

 private:
  int pipe_[2];
  pid_t pid_ = -1;
};

class SqliteLocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = OpenSqliteStore(folder_.path(), {50});
    store_->Create("DK6JOBS", "DK6JOBS.ADT", {{"JOB", FieldType::kNumeric, 10, 0}});
    table_ = store_->Open("DK6JOBS", "DK6JOBS.ADT", OpenMode::kShared);
    recno_ = table_->Append({int64_t{1}});
  }

  // Writes a lock row as another process would have left it.
  void PlantLock(RecNo recno, int64_t pid, int64_t start) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store_->TablePath("DK6JOBS").c_str(), &db), SQLITE_OK);
    const std::string sql = "INSERT OR REPLACE INTO _LOCKS VALUES(" + std::to_string(recno) + "," +
                            std::to_string(pid) + "," + std::to_string(start) + ",0)";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  TempFolder folder_;
  std::unique_ptr<TableStore> store_;
  std::unique_ptr<TableConnection> table_;
  RecNo recno_ = 0;
};

TEST_F(SqliteLocksTest, LockOfALiveProcessHoldsUntilItEnds) {
  IdleProcess other;
  const auto start = ProcessStartTime(other.pid());
  ASSERT_TRUE(start);
  PlantLock(recno_, other.pid(), *start);
  EXPECT_EQ(table_->Lock(recno_), LockOutcome::kHeldByOther);
  try {
    table_->Delete(recno_);
    ADD_FAILURE() << "deleted a record locked by another process";
  } catch (const EADSDatabaseError& e) {
    EXPECT_EQ(e.code(), kRecordLocked);
  }
  other.End();
  EXPECT_EQ(table_->Lock(recno_), LockOutcome::kLocked);
}

TEST_F(SqliteLocksTest, LockRowOfAReusedPidIsStale) {
  const ProcessIdentity self = CurrentProcess();
  PlantLock(recno_, self.pid, self.start - 1);  // this pid, but an earlier process
  EXPECT_EQ(table_->Lock(recno_), LockOutcome::kLocked);
  PlantLock(recno_, 999999999, 1);  // no such process
  EXPECT_EQ(table_->Lock(recno_), LockOutcome::kLocked);
}

TEST_F(SqliteLocksTest, LocksBelongToTheProcessAndGoWithPostOrUnlock) {
  auto second = store_->Open("DK6JOBS", "DK6JOBS.ADT", OpenMode::kShared);
  EXPECT_EQ(table_->Lock(recno_), LockOutcome::kLocked);
  EXPECT_EQ(second->Lock(recno_), LockOutcome::kLocked);  // same process: no wait on itself

  IdleProcess other;
  const auto start = ProcessStartTime(other.pid());
  table_->Update(recno_, {{0, int64_t{5}}}, true);
  PlantLock(recno_, other.pid(), *start);
  table_->Unlock(recno_);  // another process's lock is not ours to drop
  EXPECT_EQ(table_->Lock(recno_), LockOutcome::kHeldByOther);
  EXPECT_EQ(std::get<int64_t>(table_->Read(recno_)->values[0]), 5);
}

TEST_F(SqliteLocksTest, LockingARecordThatIsGoneRaises) {
  table_->Delete(recno_);
  try {
    table_->Lock(recno_);
    ADD_FAILURE() << "locked a deleted record";
  } catch (const EADSDatabaseError& e) {
    EXPECT_EQ(e.code(), kRecordDeleted);
  }
}

TEST_F(SqliteLocksTest, WriterWaitingLongerThanTheBusyTimeoutGetsBusy) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(store_->TablePath("DK6JOBS").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  for (auto attempt :
       std::vector<std::function<void()>>{[&] { table_->Append({int64_t{2}}); }, [&] { table_->Lock(recno_); },
                                          [&] {
                                            table_->Update(recno_, {{0, int64_t{3}}}, false);
                                          }}) {
    try {
      attempt();
      ADD_FAILURE() << "wrote while another connection holds the write lock";
    } catch (const EADSDatabaseError& e) {
      EXPECT_EQ(e.code(), kBusy);
      EXPECT_TRUE(e.IsTransient());
    }
  }
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(table_->Append({int64_t{2}}), recno_ + 1);
}

}  // namespace
}  // namespace dk6::db
