// Index rebuilds, restructures and copies of a table.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/db/database_error.h"
#include "platform/db/table_store.h"
#include "tests/support/temp_folder.h"

namespace dk6::db {
namespace {

using testing::TempFolder;

const std::vector<FieldInfo> kOldLayout = {
    {"ID", FieldType::kNumeric, 12, 0},
    {"NAME", FieldType::kChar, 30, 0},
    {"COMMENTS", FieldType::kChar, 250, 0},
};
// Comments shortened, a field added, ID widened.
const std::vector<FieldInfo> kNewLayout = {
    {"ID", FieldType::kNumeric, 14, 0},
    {"NAME", FieldType::kChar, 30, 0},
    {"COMMENTS", FieldType::kChar, 5, 0},
    {"ATTENDING", FieldType::kChar, 1, 0},
};
const std::vector<IndexDefinition> kIndexes = {{"PRIMARY", {"ID"}, false}, {"DKAUTHORS2", {"NAME"}, false}};

std::string Text(const Record& record, size_t field) { return std::get<std::string>(record.values.at(field)); }

class SqliteStructureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = OpenSqliteStore(folder_.path(), {5000});
    store_->Create("DK6AUTHORS", "DK6AUTHORS.ADT", kOldLayout);
  }

  std::unique_ptr<TableConnection> Open(OpenMode mode = OpenMode::kShared) {
    return store_->Open("DK6AUTHORS", "DK6AUTHORS.ADT", mode);
  }

  TempFolder folder_;
  std::unique_ptr<TableStore> store_;
};

TEST_F(SqliteStructureTest, RestructureKeepsRecordsTheirNumbersAndTheNumbering) {
  {
    auto table = Open();
    table->Append({int64_t{7}, std::string("Smith"), std::string("long comment")});
    table->Append({int64_t{3}, std::string("Jones"), std::string("x")});
    const RecNo last = table->Append({int64_t{9}, std::string("Gone"), std::string()});
    table->Delete(last);  // its number must not come back after the rebuild
  }
  {
    auto exclusive = Open(OpenMode::kExclusive);
    exclusive->Restructure(kNewLayout, kIndexes);
    exclusive->Commit();
  }
  auto table = Open();
  ASSERT_EQ(table->Fields().size(), kNewLayout.size());
  EXPECT_EQ(table->Fields()[0].length, 14);
  const View by_name{{1}, "", {}};
  auto first = table->First(by_name);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->recno, 2);
  EXPECT_EQ(Text(*first, 1), "Jones");
  auto second = table->Next(by_name, *first);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->recno, 1);
  EXPECT_EQ(std::get<int64_t>(second->values[0]), 7);
  EXPECT_EQ(Text(*second, 2), "long");  // cut to the new length, trailing blank gone
  EXPECT_EQ(Text(*second, 3), "");
  EXPECT_FALSE(table->Next(by_name, *second));
  EXPECT_EQ(table->Indexes().size(), 2u);
  EXPECT_EQ(table->Append({int64_t{1}, std::string("New"), std::string(), std::string("Y")}), 4);
}

TEST_F(SqliteStructureTest, RestructureThatCannotCarryAValueChangesNothing) {
  Open()->Append({int64_t{123456}, std::string("Wide"), std::string()});
  std::vector<FieldInfo> narrow = kOldLayout;
  narrow[0].length = 4;
  {
    auto exclusive = Open(OpenMode::kExclusive);
    try {
      exclusive->Restructure(narrow, kIndexes);
      ADD_FAILURE() << "a number that does not fit was carried";
    } catch (const EADSDatabaseError& e) {
      EXPECT_EQ(e.code(), kOverflow);
      EXPECT_NE(std::string(e.what()).find("record 1"), std::string::npos) << e.what();
    }
  }  // closed without commit
  auto table = Open();
  EXPECT_EQ(table->Fields()[0].length, 12);
  EXPECT_EQ(std::get<int64_t>(table->Read(1)->values[0]), 123456);
}

TEST_F(SqliteStructureTest, WriterOfAnotherProcessWaitsForTheRestructureAndItsRecordSurvives) {
  // The writer is forked before this process opens a connection. It opens
  // the table in the old layout, then appends while the restructure holds
  // the table: the append waits and lands in the new layout.
  int to_writer[2];
  int from_writer[2];
  ASSERT_EQ(pipe(to_writer), 0);
  ASSERT_EQ(pipe(from_writer), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    int status = 0;
    try {
      auto store = OpenSqliteStore(folder_.path(), {20000});
      auto table = store->Open("DK6AUTHORS", "DK6AUTHORS.ADT", OpenMode::kShared);
      char c = 'o';
      if (write(from_writer[1], &c, 1) != 1 || read(to_writer[0], &c, 1) != 1) _exit(2);
      table->Append({int64_t{42}, std::string("Writer"), std::string("during")});
    } catch (const std::exception&) {
      status = 1;
    }
    if (write(from_writer[1], "d", 1) != 1) status = 3;
    _exit(status);
  }
  char c;
  ASSERT_EQ(read(from_writer[0], &c, 1), 1);  // the writer has the old layout open
  {
    auto exclusive = Open(OpenMode::kExclusive);
    ASSERT_EQ(write(to_writer[1], "g", 1), 1);
    exclusive->Restructure(kNewLayout, kIndexes);
    exclusive->Commit();
  }
  ASSERT_EQ(read(from_writer[0], &c, 1), 1);
  int status = 0;
  waitpid(writer, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int fd : {to_writer[0], to_writer[1], from_writer[0], from_writer[1]}) close(fd);

  auto table = Open();
  EXPECT_EQ(table->Fields().size(), kNewLayout.size());
  EXPECT_EQ(table->Count({}), 1);
  auto found = table->Seek({{0}, "", {}}, {int64_t{42}}, false);
  ASSERT_TRUE(found);
  EXPECT_EQ(Text(*found, 2), "durin");  // cut to the new layout's length
  EXPECT_EQ(Text(*found, 3), "");
}

TEST_F(SqliteStructureTest, ExclusiveOpenThatWaitsForAnotherRestructureWorksOnItsLayout) {
  // Another program adds a field and fills it while it holds the write lock;
  // an exclusive open waiting for that lock must work on the layout it gets,
  // or its own restructure would empty the new field.
  Open()->Append({int64_t{1}, std::string("Smith"), std::string()});
  sqlite3* peer = nullptr;
  ASSERT_EQ(sqlite3_open(store_->TablePath("DK6AUTHORS").c_str(), &peer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(peer,
                         "BEGIN IMMEDIATE;"
                         "ALTER TABLE DK6AUTHORS ADD COLUMN \"ATTENDING\" CHAR(1) NOT NULL DEFAULT '';"
                         "UPDATE DK6AUTHORS SET \"ATTENDING\" = 'Y';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::thread committer([peer] {
    // Long enough for the open below to be waiting for the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(peer, "COMMIT", nullptr, nullptr, nullptr);
  });
  std::vector<FieldInfo> layout = kOldLayout;
  layout.push_back({"ATTENDING", FieldType::kChar, 1, 0});
  try {
    auto exclusive = Open(OpenMode::kExclusive);
    EXPECT_EQ(exclusive->Fields().size(), layout.size());
    exclusive->Restructure(layout, kIndexes);
    exclusive->Commit();
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  committer.join();
  sqlite3_close(peer);
  EXPECT_EQ(Text(*Open()->Read(1), 3), "Y");
}

TEST_F(SqliteStructureTest, RebuildReplacesIndexesAndRepairsDamagedOnes) {
  auto table = Open();
  for (int i = 0; i < 20; ++i) table->Append({int64_t{i}, std::string(1, static_cast<char>('A' + i)), std::string()});
  {
    auto exclusive = Open(OpenMode::kExclusive);
    exclusive->RebuildIndexes(kIndexes);
    exclusive->Commit();
  }
  // Swap the two indexes' storage: each now holds the other's entries.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store_->TablePath("DK6AUTHORS").c_str(), &db), SQLITE_OK);
    const char* swap =
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_master SET rootpage = (SELECT sum(rootpage) FROM sqlite_master WHERE type = 'index') - rootpage "
        "WHERE type = 'index';";
    ASSERT_EQ(sqlite3_exec(db, swap, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  table = Open();
  try {
    table->Delete(3);
    ADD_FAILURE() << "the damage went unnoticed";
  } catch (const EADSDatabaseError& e) {
    EXPECT_EQ(e.code(), kIndexDamaged) << e.what();
  }
  {
    auto exclusive = Open(OpenMode::kExclusive);
    exclusive->RebuildIndexes({{"PRIMARY", {"ID"}, false}, {"DKAUTHORS3", {"name", "id"}, true}});
    exclusive->Commit();
  }
  table->Delete(3);
  const auto indexes = table->Indexes();
  ASSERT_EQ(indexes.size(), 2u);
  EXPECT_EQ(indexes[1].name, "DKAUTHORS3");
  EXPECT_EQ(indexes[1].fields, (std::vector<std::string>{"NAME", "ID"}));
  EXPECT_TRUE(indexes[1].unique);
  EXPECT_EQ(table->Count({}), 19);
}

TEST_F(SqliteStructureTest, StructureChangesNeedAnExclusiveTable) {
  auto shared = Open();
  auto exclusive = Open(OpenMode::kExclusive);
  try {
    shared->RebuildIndexes(kIndexes);
    ADD_FAILURE();
  } catch (const EADSDatabaseError& e) {
    EXPECT_EQ(e.code(), kEngineError);
  }
  // A second exclusive open waits for the first and then gives up.
  auto quick = OpenSqliteStore(folder_.path(), {10});
  try {
    quick->Open("DK6AUTHORS", "DK6AUTHORS.ADT", OpenMode::kExclusive);
    ADD_FAILURE();
  } catch (const EADSDatabaseError& e) {
    EXPECT_EQ(e.code(), kBusy);
  }
  try {
    exclusive->RebuildIndexes({{"BAD", {"NOSUCHFIELD"}, false}});
    ADD_FAILURE();
  } catch (const EADSDatabaseError& e) {
    EXPECT_EQ(e.code(), kUnknownField);
  }
}

TEST_F(SqliteStructureTest, CopyToWritesTheVisibleRecordsIntoAStandaloneTable) {
  auto table = Open();
  table->Append({int64_t{1}, std::string("Keep"), std::string()});
  table->Append({int64_t{2}, std::string("Drop"), std::string()});
  table->Append({int64_t{3}, std::string("Keep"), std::string("\xe9t\xe9")});
  {
    auto exclusive = Open(OpenMode::kExclusive);
    exclusive->RebuildIndexes(kIndexes);
    exclusive->Commit();
  }
  const std::string target = folder_ / "DK6AUTHORS_BACKUP.sqlite";
  testing::WriteText(target, "an older copy");
  table->CopyTo(target, {{}, "\"NAME\" = ?1", {std::string("Keep")}});

  auto copy = store_->Open("DK6AUTHORS_BACKUP", "DK6AUTHORS_BACKUP.ADT", OpenMode::kShared);
  EXPECT_EQ(copy->RecNos({}), (std::vector<RecNo>{1, 3}));
  EXPECT_EQ(Text(*copy->Read(3), 2), "\xe9t\xe9");
  EXPECT_EQ(copy->Indexes().size(), 2u);
  EXPECT_EQ(testing::AllNames(folder_.path()),
            (std::vector<std::string>{"DK6AUTHORS.sqlite", "DK6AUTHORS.sqlite-shm", "DK6AUTHORS.sqlite-wal",
                                      "DK6AUTHORS_BACKUP.sqlite", "DK6AUTHORS_BACKUP.sqlite-shm",
                                      "DK6AUTHORS_BACKUP.sqlite-wal"}));
}

}  // namespace
}  // namespace dk6::db
