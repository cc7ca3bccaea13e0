// The cursor: orders, index choice, seeks, bookmarks and counts.
#include <gtest/gtest.h>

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

class TableCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    jobs_ = MakeJobs();
    jobs_->OpenTable(folder_.path());
  }

  // Queue rows: equal keys, empty dates and a later date.
  void AddQueue() {
    AddJob(*jobs_, 50, "2", "W", "12/05/2018", "09:00:00");  // recno 1
    AddJob(*jobs_, 40, "2", "W", "12/04/2018", "10:00:00");  // recno 2
    AddJob(*jobs_, 60, "2", "W", "", "");                    // recno 3: empty date
    AddJob(*jobs_, 30, "1", "W", "12/06/2018", "08:00:00");  // recno 4: higher priority
    AddJob(*jobs_, 40, "2", "W", "12/04/2018", "10:00:00");  // recno 5: same key as recno 2
    AddJob(*jobs_, 10, "2", "T", "", "");                    // recno 6
  }

  TempFolder folder_;
  std::unique_ptr<testing::TestTable> jobs_;
};

TEST_F(TableCursorTest, IndexOrderBreaksTiesByRecordNumberAndPutsEmptyDatesFirst) {
  AddQueue();
  jobs_->SetIndexName("DKJobs2");
  EXPECT_EQ(JobsInOrder(*jobs_), (std::vector<int>{30, 10, 60, 40, 40, 50}));
  std::vector<TBookmark> twins;
  for (jobs_->First(); !jobs_->Eof(); jobs_->Next()) {
    if (jobs_->FieldByName("job").AsInteger() == 40) twins.push_back(jobs_->GetBookmark());
  }
  EXPECT_EQ(twins, (std::vector<TBookmark>{2, 5}));
  EXPECT_EQ(jobs_->SnapshotRecnos(), (std::vector<TBookmark>{4, 6, 3, 2, 5, 1}));

  std::vector<int> backwards;
  for (jobs_->Last(); !jobs_->Bof(); jobs_->Prior()) backwards.push_back(jobs_->FieldByName("job").AsInteger());
  EXPECT_EQ(backwards, (std::vector<int>{50, 40, 40, 60, 10, 30}));
}

TEST_F(TableCursorTest, EofAndBofAtTheEndsKeepTheCursorOnTheEndRecord) {
  AddQueue();
  jobs_->First();
  EXPECT_TRUE(jobs_->Bof());
  EXPECT_FALSE(jobs_->Eof());
  jobs_->Prior();
  EXPECT_TRUE(jobs_->Bof());
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 10);
  jobs_->Last();
  EXPECT_TRUE(jobs_->Eof());
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 60);
  jobs_->Next();
  EXPECT_TRUE(jobs_->Eof());
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 60);
  jobs_->Prior();
  EXPECT_FALSE(jobs_->Eof());
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 50);

  auto empty = testing::MakeSystem();
  empty->OpenTable(folder_.path());
  EXPECT_TRUE(empty->IsEmpty());
  EXPECT_TRUE(empty->Eof() && empty->Bof());
  empty->Next();
  EXPECT_TRUE(empty->Eof());
  EXPECT_EQ(empty->FieldByName("Status").AsString(), "");
}

TEST_F(TableCursorTest, SetIndexNameChoosesByNameAndAlwaysStartsAtTheFirstRecord) {
  AddQueue();
  struct Case {
    std::string name;
    std::string index;
    std::vector<int> order;
  };
  const Case cases[] = {
      {"dkjobs2", "DKJOBS2", {30, 10, 60, 40, 40, 50}},
      {"", "PRIMARY", {10, 30, 40, 40, 50, 60}},
      {" natural ", "", {50, 40, 60, 30, 40, 10}},
      {"  DKJobs5 ", "DKJOBS5", {10, 30, 40, 40, 50, 60}},  // archived all empty: job decides
      {"DKJobs7", "DKJOBS7", {10, 50, 40, 60, 30, 40}},     // status "T" first, then record order
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jobs_->Last();
    jobs_->SetIndexName(c.name);
    EXPECT_EQ(jobs_->IndexName(), c.index);
    EXPECT_TRUE(jobs_->Bof());
    EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), c.order.front());
    EXPECT_EQ(JobsInOrder(*jobs_), c.order);
  }
  EXPECT_EQ(jobs_->CurrentIndexName(), "DKJOBS7");
  EXPECT_EQ(MessageOf([&] { jobs_->SetIndexName("DKJobs99"); }),
            "SetIndexName: Table " + folder_.path() + "/DK6JOBS.ADT does not have an index named: DKJOBS99");
  EXPECT_EQ(jobs_->IndexName(), "DKJOBS7");
  EXPECT_EQ(jobs_->GetIndexOrder("dkjobs5"), 2);
  EXPECT_EQ(MessageOf([&] { jobs_->GetIndexOrder("x"); }), "GetIndexOrder: Indexname not found in IndexDefs: x");
}

TEST_F(TableCursorTest, SeeksFindExactAndNearestKeysAndRestOnTheLastRecordWhenNothingFollows) {
  AddQueue();
  EXPECT_TRUE(jobs_->SeekExact("40"));
  EXPECT_EQ(jobs_->GetBookmark(), 2);
  EXPECT_FALSE(jobs_->SeekExact("45"));
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 60);  // the last record
  EXPECT_FALSE(jobs_->Eof());
  EXPECT_FALSE(jobs_->SeekNearest("45"));
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 50);  // the next key
  EXPECT_TRUE(jobs_->SeekNearest("30"));
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 30);
  EXPECT_FALSE(jobs_->SeekNearest("99"));
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 60);

  // Compound keys: the current key reads back as a seek key, and typed
  // seeks take one value per leading segment.
  jobs_->SetIndexName("DKJobs2");
  ASSERT_TRUE(jobs_->FindKey({"2", "12/05/2018"}));
  EXPECT_EQ(jobs_->GetBookmark(), 1);
  EXPECT_TRUE(jobs_->FindKey({"2", "12/04/2018", "10:00:00", "40"}));
  EXPECT_EQ(jobs_->GetBookmark(), 2);
  EXPECT_TRUE(jobs_->SeekExact("220181204"));
  EXPECT_EQ(jobs_->GetBookmark(), 2);
  EXPECT_TRUE(jobs_->SeekExact("2        "));  // priority 2 with an empty date
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 10);
  EXPECT_FALSE(jobs_->FindNearest({"2", "12/04/2018", "11:00:00"}));
  EXPECT_EQ(jobs_->GetBookmark(), 1);
  EXPECT_EQ(jobs_->GetCurrentKey(), "50");  // always the PRIMARY key

  jobs_->SetIndexName("NATURAL");
  EXPECT_NE(MessageOf([&] { jobs_->SeekExact("1"); }), "");
}

TEST_F(TableCursorTest, GetCurrentKeyRoundTripsThroughSeekExact) {
  auto patients = std::make_unique<testing::TestTable>(
      "DK6MP", std::vector<testing::FieldDecl>{{"Partition", 'C', 4}, {"OrderNo", 'C', 20}, {"Created", 'D', 8}},
      std::vector<testing::IndexDecl>{{"PRIMARY", "Partition;OrderNo"}, {"DKMP7", "Created"}});
  patients->OpenTable(folder_.path());
  for (auto [partition, order] : {std::pair{"3", "ORD1"}, {"12", "A"}, {"3", "ORD10"}}) {
    patients->Append();
    patients->FieldByName("Partition").SetAsString(partition);
    patients->FieldByName("OrderNo").SetAsString(order);
    patients->Post();
  }
  patients->SetIndexName("PRIMARY");
  for (patients->First(); !patients->Eof(); patients->Next()) {
    const TBookmark here = patients->GetBookmark();
    const std::string key = patients->GetCurrentKey();
    SCOPED_TRACE(key);
    patients->Last();
    EXPECT_TRUE(patients->SeekExact(key));
    EXPECT_EQ(patients->GetBookmark(), here);
  }
  EXPECT_TRUE(patients->FindKey({"3", "ORD1"}));
  EXPECT_EQ(patients->GetCurrentKey(), "3   ORD1");
  EXPECT_TRUE(patients->SeekExact("3"));  // leading segment only
  EXPECT_EQ(patients->FieldByName("OrderNo").AsString(), "ORD1");
}

TEST_F(TableCursorTest, BookmarksSurviveMovesAndReopeningButNotDeletion) {
  AddQueue();
  jobs_->SetIndexName("DKJobs2");
  jobs_->SeekExact("1");
  jobs_->SaveBookmark();
  jobs_->Last();
  jobs_->GotoSavedBookmark();
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 30);

  jobs_->Next();
  jobs_->CloseKeepPosition();
  EXPECT_FALSE(jobs_->Active());
  jobs_->ReopenTable();
  EXPECT_EQ(jobs_->IndexName(), "DKJOBS2");
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 10);
  EXPECT_EQ(jobs_->after_reopen_calls, 1);
  jobs_->Next();
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 60);  // the index order goes on

  jobs_->GotoBookmark(4);
  jobs_->SaveBookmark();
  jobs_->DeleteRec();
  EXPECT_EQ(MessageOf([&] { jobs_->GotoSavedBookmark(); }), "Could not go to bookmark for table DK6JOBS.ADT");
}

TEST_F(TableCursorTest, RecordCountIgnoresTheFilterUnlessAskedTo) {
  AddQueue();
  jobs_->SetFilter("status = \"T\"");
  jobs_->SetFiltered(true);
  EXPECT_EQ(jobs_->RecordCount(), 6);
  jobs_->SetCountRespectsFilter(true);
  EXPECT_EQ(jobs_->RecordCount(), 1);
  jobs_->SetFiltered(false);
  EXPECT_EQ(jobs_->RecordCount(), 6);
}

TEST_F(TableCursorTest, MovesSeeWhatOtherObjectsHavePosted) {
  auto other = MakeJobs();
  other->OpenTable(folder_.path());
  AddJob(*jobs_, 1);
  other->First();
  EXPECT_EQ(other->FieldByName("job").AsInteger(), 1);
  AddJob(*jobs_, 2);
  other->Next();
  EXPECT_FALSE(other->Eof());
  EXPECT_EQ(other->FieldByName("job").AsInteger(), 2);

  jobs_->First();
  jobs_->Edit();
  jobs_->FieldByName("status").SetAsString("T");
  jobs_->Post();
  other->Prior();
  EXPECT_EQ(other->FieldByName("status").AsString(), "T");
  jobs_->First();
  jobs_->Delete();
  other->Refresh();  // its record is gone: it moves on
  EXPECT_EQ(other->FieldByName("job").AsInteger(), 2);
}

}  // namespace
}  // namespace dk6
