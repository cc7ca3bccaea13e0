// Table files: creation, recognition of our files, and the refusal to touch
// anyone else's.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/db/database_error.h"
#include "platform/db/table_store.h"
#include "tests/support/temp_folder.h"

namespace dk6::db {
namespace {

using testing::TempFolder;

const std::vector<FieldInfo> kFields = {
    {"JOB", FieldType::kNumeric, 10, 0},
    {"STATUS", FieldType::kChar, 1, 0},
    {"TURNTIME", FieldType::kNumeric, 7, 2},
    {"D_END_DT", FieldType::kDate, 8, 0},
};

// Runs SQL on a file through a plain connection of its own.
void RawSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

int OpenError(TableStore& store, const std::string& base) {
  try {
    store.Open(base, "/db/" + base + ".ADT", OpenMode::kShared);
  } catch (const EADSDatabaseError& e) {
    EXPECT_EQ(e.table(), "/db/" + base + ".ADT");
    return e.code();
  }
  return 0;
}

TEST(SqliteStoreTest, CreatedTableOpensWithItsFieldsInOneFileNamedAfterIt) {
  TempFolder folder;
  auto store = OpenSqliteStore(folder.path());
  EXPECT_EQ(OpenError(*store, "DK6JOBS"), kTableMissing);
  store->Create("DK6JOBS", "DK6JOBS.ADT", kFields);
  EXPECT_EQ(store->TablePath("DK6JOBS"), folder / "DK6JOBS.sqlite");

  auto table = store->Open("DK6JOBS", "DK6JOBS.ADT", OpenMode::kShared);
  ASSERT_EQ(table->Fields().size(), kFields.size());
  for (size_t i = 0; i < kFields.size(); ++i) {
    EXPECT_EQ(table->Fields()[i].name, kFields[i].name);
    EXPECT_EQ(table->Fields()[i].type, kFields[i].type);
    EXPECT_EQ(table->Fields()[i].length, kFields[i].length);
    EXPECT_EQ(table->Fields()[i].decimals, kFields[i].decimals);
  }
  EXPECT_TRUE(table->Indexes().empty());
  table.reset();

  // A second create (another process was quicker) leaves the table as it is.
  store->Create("DK6JOBS", "DK6JOBS.ADT", {{"OTHER", FieldType::kChar, 3, 0}});
  EXPECT_EQ(store->Open("DK6JOBS", "DK6JOBS.ADT", OpenMode::kShared)->Fields().size(), kFields.size());
}

TEST(SqliteStoreTest, AnEmptyFileIsAMissingTableThatCanBeCreatedInPlace) {
  TempFolder folder;
  folder.Write("DK6CHAN.sqlite", "");
  auto store = OpenSqliteStore(folder.path());
  EXPECT_EQ(OpenError(*store, "DK6CHAN"), kTableMissing);
  store->Create("DK6CHAN", "DK6CHAN.ADT", kFields);
  EXPECT_EQ(OpenError(*store, "DK6CHAN"), 0);
}

TEST(SqliteStoreTest, FilesThatAreNotOursAreRefusedAndLeftUntouched) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"text", [](const std::string& path) { testing::WriteText(path, "not a table at all, just some text\r\n"); }},
      {"old table file", [](const std::string& path) { testing::WriteText(path, std::string(4096, '\x03')); }},
      {"another program's database",
       [](const std::string& path) {
         RawSql(path, "CREATE TABLE DK6USER(ID TEXT); INSERT INTO DK6USER VALUES('x');");
       }},
      {"database of another application",
       [](const std::string& path) { RawSql(path, "PRAGMA application_id = 7; CREATE TABLE DK6USER(ID TEXT);"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string path = folder / "DK6USER.sqlite";
    c.make(path);
    const std::string before = testing::ReadText(path);
    auto store = OpenSqliteStore(folder.path());
    EXPECT_EQ(OpenError(*store, "DK6USER"), kNotOurFile);
    try {
      store->Create("DK6USER", "DK6USER.ADT", kFields);
      ADD_FAILURE() << "created over a foreign file";
    } catch (const EADSDatabaseError& e) {
      EXPECT_EQ(e.code(), kNotOurFile);
    }
    EXPECT_EQ(testing::ReadText(path), before);
  }
}

TEST(SqliteStoreTest, DamagedTableFileRaisesCorruptAndIsLeftAsItIs) {
  TempFolder folder;
  auto store = OpenSqliteStore(folder.path());
  store->Create("DK6MP", "DK6MP.ADT", kFields);
  {
    auto table = store->Open("DK6MP", "DK6MP.ADT", OpenMode::kShared);
    for (int i = 0; i < 200; ++i) table->Append({int64_t{i}, std::string("W"), 1.5, int64_t{20181204}});
  }
  // Garbage over the table's pages, past the file header and the schema page.
  const std::string path = store->TablePath("DK6MP");
  std::string bytes = testing::ReadText(path);
  ASSERT_GT(bytes.size(), 3 * 4096u);
  for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 7));
  testing::WriteText(path, bytes);

  int code = 0;
  try {
    auto table = store->Open("DK6MP", "DK6MP.ADT", OpenMode::kShared);
    View record_order;
    table->First(record_order);
    table->Count(record_order);
  } catch (const EADSDatabaseError& e) {
    code = e.code();
  }
  EXPECT_EQ(code, kCorrupt);
  EXPECT_EQ(testing::ReadText(path), bytes);
}

TEST(SqliteStoreTest, ReadOnlyTableIsReportedAndCanBeMadeWritable) {
  TempFolder folder;
  auto store = OpenSqliteStore(folder.path());
  store->Create("DK6SYSTEM", "DK6SYSTEM.ADT", kFields);
  const std::string path = store->TablePath("DK6SYSTEM");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(OpenError(*store, "DK6SYSTEM"), kReadOnly);
  EXPECT_TRUE(store->ClearReadOnly("DK6SYSTEM"));
  EXPECT_FALSE(store->ClearReadOnly("DK6SYSTEM"));
  auto table = store->Open("DK6SYSTEM", "DK6SYSTEM.ADT", OpenMode::kShared);
  EXPECT_EQ(table->Append({int64_t{1}, std::string("R"), 0.0, int64_t{0}}), 1);
}

TEST(SqliteStoreTest, ValuesRoundTripByteForByte) {
  TempFolder folder;
  auto store = OpenSqliteStore(folder.path());
  const std::vector<FieldInfo> fields = {{"PASSWORD", FieldType::kChar, 10, 0}, {"M1", FieldType::kChar, 250, 0}};
  store->Create("DK6USER", "DK6USER.ADT", fields);
  auto table = store->Open("DK6USER", "DK6USER.ADT", OpenMode::kShared);
  const std::string scrambled("\xb8\xb8\xc7\xa7\xa4\x9b\xc0\x00\xfe", 9);
  const RecNo recno = table->Append({scrambled, std::string("line one\r\nline two\r\n")});
  auto record = table->Read(recno);
  ASSERT_TRUE(record);
  EXPECT_EQ(std::get<std::string>(record->values[0]), scrambled);
  EXPECT_EQ(std::get<std::string>(record->values[1]), "line one\r\nline two\r\n");
}

}  // namespace
}  // namespace dk6::db
