// Writing records: field values, edit and post, appends that wait, and the
// class's own checks.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/foundation/tables/test_tables.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::AddJob;
using testing::JobsInOrder;
using testing::MakeJobs;
using testing::TempFolder;

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

int CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EADSDatabaseError& e) {
    return e.code();
  }
  return 0;
}

class TableEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    jobs_ = MakeJobs();
    jobs_->OpenTable(folder_.path());
    jobs_->SetSleepFunction([this](std::chrono::milliseconds wait) {
      EXPECT_EQ(wait.count(), 1000);
      ++sleeps_;
      if (on_sleep_) on_sleep_();
    });
  }

  TField& Field(const std::string& name) { return jobs_->FieldByName(name); }

  TempFolder folder_;
  std::unique_ptr<testing::TestTable> jobs_;
  int sleeps_ = 0;
  std::function<void()> on_sleep_;
};

TEST_F(TableEditTest, FieldValuesAreCutCheckedAndReadBackAsStored) {
  jobs_->Append();
  Field("job").SetAsInteger(1);
  Field("author").SetAsString("ABCDEFGHIJKLMNOP");
  Field("m1").SetAsString("10/01/18 12:00:00 dictated\r\n");
  Field("routedID").SetAsString("\xb8\xc7\xa7\x9b\xc0\xfe");
  Field("turntime").SetAsFloat(1.456);
  Field("due_dt").SetAsDateTime(EncodeDateTime({2018, 12, 4, 23, 59}));
  EXPECT_EQ(CodeOf([&] { Field("job").SetAsString("12345678901"); }), db::kOverflow);
  EXPECT_EQ(CodeOf([&] { Field("turntime").SetAsString("12345.5"); }), db::kOverflow);
  EXPECT_EQ(CodeOf([&] { Field("archived").SetAsString("13/13/2018"); }), db::kTypeMismatch);
  EXPECT_EQ(CodeOf([&] { Field("job").SetAsString("twelve"); }), db::kTypeMismatch);
  EXPECT_EQ(Field("job").AsInteger(), 1);  // a refused value changes nothing
  jobs_->Post();
  jobs_->CloseTable();
  jobs_->OpenTable(folder_.path());

  EXPECT_EQ(Field("AUTHOR").AsString(), "ABCDEFGHIJ");
  EXPECT_EQ(Field("m1").AsString(), "10/01/18 12:00:00 dictated\r\n");
  EXPECT_EQ(Field("routedid").AsString(), "\xb8\xc7\xa7\x9b\xc0\xfe");
  EXPECT_EQ(Field("turntime").AsString(), "1.46");
  EXPECT_EQ(Field("turntime").AsFloat(), 1.46);
  EXPECT_EQ(Field("due_dt").AsString(), "12/04/2018");
  EXPECT_EQ(Field("due_dt").AsDateTime(), EncodeDateTime({2018, 12, 4}));
  EXPECT_EQ(Field("archived").AsString(), "");
  EXPECT_EQ(Field("archived").AsDateTime(), 0.0);
  EXPECT_TRUE(Field("archived").IsEmpty());
  EXPECT_EQ(Field("status").AsString(), "");
  EXPECT_EQ(Field("job").AsString(), "1");
  EXPECT_EQ(Field("job").AsInt64(), 1);
  EXPECT_EQ(CodeOf([&] { Field("author").AsInteger(); }), db::kTypeMismatch);
  EXPECT_EQ(jobs_->FindField("nosuch"), nullptr);
  EXPECT_EQ(MessageOf([&] { jobs_->FieldByName("worktype"); }),
            "Field 'worktype' not found in table " + folder_ / "DK6JOBS.ADT");

  jobs_->Edit();
  Field("due_dt").Clear();
  Field("author").SetAsString("");
  jobs_->Post();
  EXPECT_EQ(Field("due_dt").AsString(), "");
  EXPECT_TRUE(Field("author").IsEmpty());
}

TEST_F(TableEditTest, EditReadsTheRecordAgainSoCountersBuildOnTheLastPost) {
  AddJob(*jobs_, 1);
  auto other = MakeJobs();
  other->OpenTable(folder_.path());
  jobs_->First();                // this cursor saw length 0 ...
  for (int i = 0; i < 2; ++i) {  // ... and then another object counted twice
    other->Edit();
    other->FieldByName("turntime").SetAsFloat(other->FieldByName("turntime").AsFloat() + 1);
    other->Post();
  }
  jobs_->Edit();
  Field("turntime").SetAsFloat(Field("turntime").AsFloat() + 1);
  jobs_->Post();
  EXPECT_EQ(Field("turntime").AsFloat(), 3.0);
}

TEST_F(TableEditTest, PostWritesOnlyTheFieldsThatWereChanged) {
  AddJob(*jobs_, 1);
  auto other = MakeJobs();
  other->OpenTable(folder_.path());
  jobs_->Edit();
  other->Edit();  // the same process: its own lock does not stop it
  other->FieldByName("m1").SetAsString("line\r\n");
  other->Post();
  Field("status").SetAsString("T");
  jobs_->Post();
  EXPECT_EQ(Field("status").AsString(), "T");
  EXPECT_EQ(Field("m1").AsString(), "line\r\n");
}

TEST_F(TableEditTest, PendingChangesArePostedByAMoveAndDroppedByCancelOrClose) {
  AddJob(*jobs_, 1);
  AddJob(*jobs_, 2);
  jobs_->First();
  jobs_->Edit();
  Field("status").SetAsString("T");
  jobs_->Next();  // posts first
  EXPECT_EQ(jobs_->State(), TDataSetState::dsBrowse);
  jobs_->Edit();
  Field("status").SetAsString("X");
  jobs_->Cancel();
  EXPECT_EQ(Field("status").AsString(), "W");
  jobs_->Edit();
  Field("status").SetAsString("Y");
  jobs_->CloseTable();
  jobs_->OpenTable(folder_.path());
  EXPECT_EQ(JobsInOrder(*jobs_), (std::vector<int>{1, 2}));
  jobs_->First();
  EXPECT_EQ(Field("status").AsString(), "T");
  jobs_->Next();
  EXPECT_EQ(Field("status").AsString(), "W");

  jobs_->Append();
  Field("job").SetAsInteger(3);
  jobs_->Cancel();
  jobs_->Insert();
  jobs_->Append();  // nothing set: nothing posted
  jobs_->Cancel();
  EXPECT_EQ(jobs_->RecordCount(), 2);
}

TEST_F(TableEditTest, DeleteMovesToTheNextRecordAndEditOnAnEmptyTableInserts) {
  for (int job : {1, 2, 3}) AddJob(*jobs_, job);
  jobs_->SeekExact("2");
  jobs_->DeleteRec();
  EXPECT_EQ(Field("job").AsInteger(), 3);
  jobs_->Delete();
  EXPECT_EQ(Field("job").AsInteger(), 1);
  EXPECT_TRUE(jobs_->Eof());
  jobs_->DeleteRec();
  EXPECT_TRUE(jobs_->IsEmpty());
  jobs_->DeleteRec();  // nothing left: nothing done
  EXPECT_EQ(MessageOf([&] { jobs_->Delete(); }), "Cannot perform this operation on an empty dataset");

  jobs_->Edit();
  EXPECT_EQ(jobs_->State(), TDataSetState::dsInsert);
  Field("job").SetAsInteger(9);
  jobs_->PostRec();
  EXPECT_EQ(JobsInOrder(*jobs_), (std::vector<int>{9}));
}

TEST_F(TableEditTest, EditOfARecordDeletedMeanwhileRaisesAtOnce) {
  AddJob(*jobs_, 1);
  auto other = MakeJobs();
  other->OpenTable(folder_.path());
  other->Delete();
  EXPECT_EQ(CodeOf([&] { jobs_->Edit(); }), db::kRecordDeleted);
  EXPECT_EQ(sleeps_, 0);
  EXPECT_EQ(jobs_->State(), TDataSetState::dsBrowse);
}

class BusyTable {
 public:
  explicit BusyTable(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  }
  ~BusyTable() { Release(); }
  void Release() {
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST_F(TableEditTest, AppendWaitsWhileAnotherWriterHoldsTheTableAndThenGivesUp) {
  jobs_->SetBusyTimeout(5);
  jobs_->OpenTable(folder_.path());
  jobs_->SetRetryLimit(2);
  {
    BusyTable busy(folder_ / "DK6JOBS.sqlite");
    on_sleep_ = [&] {
      if (sleeps_ == 2) busy.Release();
    };
    jobs_->AppendRec();
    Field("job").SetAsInteger(7);
    jobs_->PostRec();
    EXPECT_EQ(sleeps_, 2);
    EXPECT_EQ(Field("job").AsInteger(), 7);
  }
  sleeps_ = 0;
  on_sleep_ = nullptr;
  BusyTable busy(folder_ / "DK6JOBS.sqlite");
  jobs_->AppendRec();
  Field("job").SetAsInteger(8);
  EXPECT_EQ(MessageOf([&] { jobs_->PostRec(); }), "Unable to do Append for table: DK6JOBS.ADT after 2 seconds");
  EXPECT_EQ(sleeps_, 3);
  EXPECT_EQ(jobs_->State(), TDataSetState::dsInsert);  // the record is still there to post
  busy.Release();
  jobs_->Post();
  EXPECT_EQ(JobsInOrder(*jobs_), (std::vector<int>{7, 8}));
}

TEST_F(TableEditTest, FailuresOtherThanBusyAreNotRetried) {
  testing::TestTable users("DK6USER", {{"ID", 'C', 12}, {"Name", 'C', 30}}, {{"PRIMARY", "ID", ixUnique}});
  users.OpenTable(folder_.path());
  users.SetSleepFunction([this](std::chrono::milliseconds) { ++sleeps_; });
  users.AppendRec();
  users.FieldByName("ID").SetAsString("ADMIN");
  users.PostRec();
  users.AppendRec();
  users.FieldByName("ID").SetAsString("ADMIN");
  EXPECT_EQ(CodeOf([&] { users.PostRec(); }), db::kDuplicateKey);
  EXPECT_EQ(sleeps_, 0);
  users.Cancel();
  EXPECT_EQ(users.RecordCount(), 1);
}

TEST_F(TableEditTest, ChecksOfTheClassRaiseTheirOwnMessages) {
  const std::string table = folder_ / "DK6JOBS.ADT";
  struct Case {
    std::function<void()> action;
    std::string message;
  };
  testing::TestTable never_set_up("DK6X", {}, {});
  const Case cases[] = {
      {[&] { jobs_->PostRec(); }, "Dataset not in edit mode. Routine=POSTREC Table=" + table},
      {[&] { Field("status").SetAsString("T"); },
       "Dataset not in edit mode. Routine=SETASSTRING Field=STATUS Table=" + table},
      {[&] { jobs_->CheckEditMode("UpdateJob", "tranId"); },
       "Dataset not in edit mode. Routine=UPDATEJOB Field=TRANID Table=" + table},
      {[&] { jobs_->AddField("partno", 'N', 0, 0); }, "Field definition cannot have a length of zero.  Field=partno"},
      {[&] { never_set_up.CheckOpen("Edit"); }, "Cannot perform this operation (Edit) on a closed dataset (TestTable)"},
      {[&] {
         jobs_->CloseTable();
         jobs_->Edit();
       },
       "Cannot perform this operation (Edit) on a closed dataset (" + table + ")"},
  };
  const size_t definitions = jobs_->FieldDefinitions().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      c.action();
      ADD_FAILURE() << "no error";
    } catch (const EADSDatabaseError& e) {
      EXPECT_EQ(e.what(), c.message);
      EXPECT_EQ(e.code(), 1);
    }
  }
  EXPECT_EQ(jobs_->FieldDefinitions().size(), definitions);  // the refused field was not added
}

TEST_F(TableEditTest, DeclarationsProduceTheDefinitionText) {
  testing::TestTable table("T", {}, {});
  table.AddField("job", 'N', 10, 0);
  table.AddField("Name", 'c', 30);
  table.AddField("Odd", 'X', 4);
  EXPECT_EQ(table.FieldDefString(), "JOB,Numeric,10,0;NAME,Char,30,0;ODD,,4,0");
  table.AddIndex("DKJobs2", "Priority;due_dt", "", ixUnique);
  ASSERT_EQ(table.WantedIndexes().size(), 1u);
  EXPECT_EQ(table.WantedIndexes()[0].name, "DKJOBS2");
  EXPECT_EQ(table.WantedIndexes()[0].expression, "PRIORITY;DUE_DT");
  EXPECT_EQ(table.WantedIndexes()[0].options, ixUnique | ixExpression);
}

}  // namespace
}  // namespace dk6
