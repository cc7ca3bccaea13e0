// Keyset moves over an index with a filter, where matches lie close
// together and where they lie further apart than one stretch of the index.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/db/table_store.h"
#include "tests/support/temp_folder.h"

namespace dk6::db {
namespace {

using testing::TempFolder;

class SqliteCursorTest : public ::testing::Test {
 protected:
  // 1000 rows; KEY descends as the record number grows, so index order and
  // record order disagree. Rows 6, 7 and 500 have FLAG "Y".
  void SetUp() override {
    store_ = OpenSqliteStore(folder_.path());
    store_->Create("T", "T.ADT", {{"KEY", FieldType::kNumeric, 6, 0}, {"FLAG", FieldType::kChar, 1, 0}});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store_->TablePath("T").c_str(), &db), SQLITE_OK);
    std::string sql = "BEGIN; CREATE INDEX \"BYKEY\" ON \"T\"(\"KEY\");";
    for (int recno = 1; recno <= 1000; ++recno) {
      const bool flagged = recno == 6 || recno == 7 || recno == 500;
      sql += "INSERT INTO \"T\" VALUES(" + std::to_string(recno) + "," + std::to_string(2000 - recno / 2) + ",'" +
             (flagged ? "Y" : "N") + "');";
    }
    sql += "COMMIT;";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    table_ = store_->Open("T", "T.ADT", OpenMode::kShared);
  }

  std::vector<RecNo> Forward(const View& view) {
    std::vector<RecNo> seen;
    for (auto record = table_->First(view); record; record = table_->Next(view, *record)) seen.push_back(record->recno);
    return seen;
  }

  std::vector<RecNo> Backward(const View& view) {
    std::vector<RecNo> seen;
    for (auto record = table_->Last(view); record; record = table_->Prior(view, *record)) seen.push_back(record->recno);
    return seen;
  }

  TempFolder folder_;
  std::unique_ptr<TableStore> store_;
  std::unique_ptr<TableConnection> table_;
};

TEST_F(SqliteCursorTest, FilteredMovesFindMatchesNearAndFarInKeyOrder) {
  const View flagged{{0}, "\"FLAG\" = ?1", {std::string("Y")}};
  // Keys: row 500 has 1750, some 500 rows after the first key; rows 6 and 7
  // share 1997 and follow by number, again some 500 rows further on.
  EXPECT_EQ(Forward(flagged), (std::vector<RecNo>{500, 6, 7}));
  EXPECT_EQ(Backward(flagged), (std::vector<RecNo>{7, 6, 500}));
  EXPECT_EQ(table_->RecNos(flagged), (std::vector<RecNo>{500, 6, 7}));
  EXPECT_EQ(table_->Count(flagged), 3);

  const View none{{0}, "\"FLAG\" = ?1", {std::string("Z")}};
  EXPECT_FALSE(table_->First(none));
  EXPECT_FALSE(table_->Last(none));
}

TEST_F(SqliteCursorTest, SeeksHonourTheFilterAndLeadingKeys) {
  const View all{{0}, "", {}};
  auto found = table_->Seek(all, {int64_t{1997}}, false);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->recno, 6);  // rows 6 and 7 share the key
  const View flagged{{0}, "\"FLAG\" = ?1", {std::string("Y")}};
  found = table_->Seek(flagged, {int64_t{1996}}, true);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->recno, 6);
  EXPECT_FALSE(table_->Seek(flagged, {int64_t{1998}}, false));
  found = table_->Seek(flagged, {int64_t{1000}}, true);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->recno, 500);
  EXPECT_FALSE(table_->Seek(flagged, {int64_t{1998}}, true));
}

TEST_F(SqliteCursorTest, RecordOrderFollowsRecordNumbers) {
  const View natural{{}, "\"FLAG\" = ?1", {std::string("Y")}};
  EXPECT_EQ(Forward(natural), (std::vector<RecNo>{6, 7, 500}));
  EXPECT_EQ(Backward(natural), (std::vector<RecNo>{500, 7, 6}));
  EXPECT_EQ(table_->RecNos({}).size(), 1000u);
}

}  // namespace
}  // namespace dk6::db
