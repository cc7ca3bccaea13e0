// Filters on the cursor: loops that change the rows they walk, searches with
// the filter text, and filters that must be refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/foundation/tables/test_tables.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::AddJob;
using testing::JobsInOrder;
using testing::MakeJobs;
using testing::TempFolder;

class TableFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    jobs_ = MakeJobs();
    jobs_->OpenTable(folder_.path());
    AddJob(*jobs_, 1, "2", "W");
    AddJob(*jobs_, 2, "2", "T");
    AddJob(*jobs_, 3, "1", "W");
    AddJob(*jobs_, 4, "2", "W");
    AddJob(*jobs_, 5, "0", "A");
    AddJob(*jobs_, 6, "2", "W");
  }

  void SetStatus(const std::string& status) {
    jobs_->Edit();
    jobs_->FieldByName("status").SetAsString(status);
    jobs_->Post();
  }

  TempFolder folder_;
  std::unique_ptr<testing::TestTable> jobs_;
};

TEST_F(TableFilterTest, LoopThatEditsEachRowOutOfTheFilterVisitsEveryRowOnce) {
  // Once in an index the edit leaves alone, once in the index on the very
  // field the loop changes.
  for (const char* index : {"DKJobs2", "DKJobs7"}) {
    SCOPED_TRACE(index);
    jobs_->SetFiltered(false);
    for (jobs_->First(); !jobs_->Eof(); jobs_->Next()) {
      if (jobs_->FieldByName("status").AsString() == "I") SetStatus("W");
    }
    jobs_->SetIndexName(index);
    jobs_->SetFilter("status = \"W\"");
    jobs_->SetFiltered(true);
    std::vector<int> visited;
    for (jobs_->First(); !jobs_->Eof() && visited.size() < 10; jobs_->Next()) {
      visited.push_back(jobs_->FieldByName("job").AsInteger());
      SetStatus("I");
    }
    std::sort(visited.begin(), visited.end());
    EXPECT_EQ(visited, (std::vector<int>{1, 3, 4, 6}));
    jobs_->First();
    EXPECT_TRUE(jobs_->IsEmpty());
  }
}

TEST_F(TableFilterTest, NextBookmarkPriorEditGotoBookmarkGoesOnFromTheSavedRow) {
  jobs_->SetIndexName("PRIMARY");
  jobs_->SetFilter("status = \"W\"");
  jobs_->SetFiltered(true);
  EXPECT_EQ(JobsInOrder(*jobs_), (std::vector<int>{1, 3, 4, 6}));
  jobs_->First();
  jobs_->Next();  // job 3
  std::vector<int> done;
  while (!jobs_->Eof()) {
    jobs_->Next();
    const bool more = !jobs_->Eof();
    const TBookmark next = jobs_->GetBookmark();
    if (more) jobs_->Prior();
    done.push_back(jobs_->FieldByName("job").AsInteger());
    SetStatus("T");  // leaves the filter
    if (!more) break;
    jobs_->GotoBookmark(next);
  }
  EXPECT_EQ(done, (std::vector<int>{3, 4, 6}));
  EXPECT_EQ(JobsInOrder(*jobs_), (std::vector<int>{1}));
}

TEST_F(TableFilterTest, FindSearchesWithTheFilterTextWithoutFilteringTheCursor) {
  jobs_->SetFilter("status = \"W\" and priority = \"2\"");
  EXPECT_FALSE(jobs_->Filtered());
  ASSERT_TRUE(jobs_->FindFirst());
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 1);
  ASSERT_TRUE(jobs_->FindNext());
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 4);
  jobs_->Prior();
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 3);  // the cursor itself is unfiltered
  ASSERT_TRUE(jobs_->FindLast());
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 6);
  EXPECT_FALSE(jobs_->FindNext());
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 6);
  ASSERT_TRUE(jobs_->FindPrior());
  EXPECT_EQ(jobs_->FieldByName("job").AsInteger(), 4);
  EXPECT_EQ(JobsInOrder(*jobs_).size(), 6u);
}

TEST_F(TableFilterTest, SeeksAndCopiesHonourTheFilter) {
  jobs_->SetFilter("status <> \"W\"");
  jobs_->SetFiltered(true);
  EXPECT_FALSE(jobs_->SeekExact("3"));
  EXPECT_TRUE(jobs_->SeekExact("5"));
  jobs_->CopyToFile(folder_ / "DK6JOBS_BACKUP.sqlite");

  testing::TestTable copy("DK6JOBS_BACKUP", MakeJobs()->declared_fields(), {{"PRIMARY", "job"}});
  copy.OpenTable(folder_.path());
  EXPECT_EQ(JobsInOrder(copy), (std::vector<int>{2, 5}));
  EXPECT_EQ(copy.RecordCount(), 2);
}

TEST_F(TableFilterTest, BadFiltersRaiseAndLeaveTheCursorAsItWas) {
  jobs_->SetFilter("status = \"W\"");
  jobs_->SetFiltered(true);
  struct Case {
    std::string filter;
    int code;
  };
  const Case cases[] = {
      {"(worktype = 3)", db::kUnknownField},
      {"status = ", db::kFilterSyntax},
      {"\"x\"); DROP TABLE DK6JOBS; --", db::kFilterSyntax},
      {"job = \"abc\"", db::kTypeMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    try {
      jobs_->SetFilter(c.filter);
      ADD_FAILURE() << "accepted";
    } catch (const EADSDatabaseError& e) {
      EXPECT_EQ(e.code(), c.code) << e.what();
      EXPECT_EQ(e.table(), folder_ / "DK6JOBS.ADT");
    }
    EXPECT_EQ(jobs_->Filter(), "status = \"W\"");
    EXPECT_EQ(JobsInOrder(*jobs_), (std::vector<int>{1, 3, 4, 6}));
  }
  jobs_->SetFiltered(false);
  jobs_->SetFilter("nosuchfield = 1");  // checked when it is switched on
  EXPECT_THROW(jobs_->SetFiltered(true), EADSDatabaseError);
  EXPECT_FALSE(jobs_->Filtered());
  EXPECT_THROW(jobs_->FindFirst(), EADSDatabaseError);
  EXPECT_EQ(jobs_->RecordCount(), 6);
}

}  // namespace
}  // namespace dk6
