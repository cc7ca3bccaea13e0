// Opening a table: creation, self-repair, and refusal of files that are not
// ours.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "foundation/util/daily_log.h"
#include "tests/foundation/tables/test_tables.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::JobsInOrder;
using testing::MakeJobs;
using testing::TempFolder;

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

int OpenError(testing::TestTable& table, const std::string& folder) {
  try {
    table.OpenTable(folder);
  } catch (const EADSDatabaseError& e) {
    return e.code();
  }
  return 0;
}

TEST(TableOpenTest, OpeningInAnEmptyFolderCreatesTheDeclaredTableAndItsIndexes) {
  TempFolder home;
  const std::string folder = home / "DB";  // created by Setup
  auto jobs = MakeJobs();
  jobs->OpenTable(folder);
  EXPECT_EQ(jobs->TableName(), "DK6JOBS.ADT");
  EXPECT_EQ(jobs->Folder(), folder + "/");
  EXPECT_TRUE(jobs->Active());
  EXPECT_TRUE(jobs->IsEmpty());
  EXPECT_EQ(jobs->IndexName(), "PRIMARY");
  EXPECT_EQ(jobs->IndexNames(), (std::vector<std::string>{"PRIMARY", "DKJOBS2", "DKJOBS5", "DKJOBS7"}));
  ASSERT_EQ(jobs->FieldCount(), 10);
  EXPECT_EQ(jobs->Fields(7).FieldName(), "ROUTEDID");
  EXPECT_EQ(jobs->Fields(8).Size(), 7);
  EXPECT_EQ(jobs->Fields(8).Decimals(), 2);
  EXPECT_EQ(jobs->Fields(4).DataType(), db::FieldType::kDate);
  EXPECT_EQ(jobs->after_open_calls, 1);
  EXPECT_EQ(testing::AllNames(folder),
            (std::vector<std::string>{"DK6JOBS.sqlite", "DK6JOBS.sqlite-shm", "DK6JOBS.sqlite-wal"}));

  for (int job : {30, 10, 20}) testing::AddJob(*jobs, job);
  jobs->CloseTable();
  jobs->OpenTable(folder);
  EXPECT_EQ(jobs->FieldByName("job").AsInteger(), 10);  // first record in PRIMARY order
  EXPECT_TRUE(jobs->Bof());
}

TEST(TableOpenTest, TableWithoutIndexesOpensInRecordOrder) {
  TempFolder folder;
  auto system = testing::MakeSystem();
  system->OpenTable(folder.path());
  for (int job : {5, 3, 9}) {
    system->Append();
    system->FieldByName("LastJob").SetAsInteger(job);
    system->Post();
  }
  system->CloseTable();
  system->OpenTable(folder.path());
  EXPECT_EQ(system->IndexName(), "");
  EXPECT_EQ(system->FieldByName("lastjob").AsInteger(), 5);
  system->SetIndexName("PRIMARY");  // no indexes: nothing to choose
  system->Last();
  EXPECT_EQ(system->FieldByName("LastJob").AsInteger(), 9);
}

TEST(TableOpenTest, MissingIndexesAreRebuiltOnOpen) {
  TempFolder folder;
  auto jobs = MakeJobs();
  jobs->OpenTable(folder.path());
  for (int job : {3, 1, 2}) testing::AddJob(*jobs, job, "1", "W", "", "");
  jobs->CloseTable();
  RawSql(folder / "DK6JOBS.sqlite", "DROP INDEX \"DKJOBS2\"; DROP INDEX \"PRIMARY\";");

  jobs->OpenTable(folder.path());
  EXPECT_EQ(jobs->IndexNames(), (std::vector<std::string>{"PRIMARY", "DKJOBS2", "DKJOBS5", "DKJOBS7"}));
  EXPECT_EQ(JobsInOrder(*jobs), (std::vector<int>{1, 2, 3}));
}

TEST(TableOpenTest, EmptyTableFileIsMadeIntoTheTable) {
  TempFolder folder;
  folder.Write("DK6JOBS.sqlite", "");
  auto jobs = MakeJobs();
  jobs->OpenTable(folder.path());
  EXPECT_EQ(jobs->FieldCount(), 10);
  EXPECT_EQ(jobs->IndexNames().size(), 4u);
}

TEST(TableOpenTest, ReadOnlyTableFileIsMadeWritableAndOpens) {
  TempFolder folder;
  auto jobs = MakeJobs();
  jobs->OpenTable(folder.path());
  testing::AddJob(*jobs, 1);
  jobs->CloseTable();
  ASSERT_EQ(chmod((folder / "DK6JOBS.sqlite").c_str(), 0444), 0);

  jobs->OpenTable(folder.path());
  EXPECT_NE(testing::ModeOf(folder / "DK6JOBS.sqlite") & S_IWUSR, 0u);
  testing::AddJob(*jobs, 2);
  EXPECT_EQ(jobs->RecordCount(), 2);
}

TEST(TableOpenTest, ForeignAndDamagedFilesRaiseAndAreNeverOverwritten) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    int code;
  };
  const Case cases[] = {
      {"old engine's table file", [](const std::string& path) { testing::WriteText(path, std::string(3000, '\x03')); },
       db::kNotOurFile},
      {"database of another program",
       [](const std::string& path) {
         RawSql(path, "CREATE TABLE DK6JOBS(JOB INTEGER); INSERT INTO DK6JOBS VALUES(1);");
       },
       db::kNotOurFile},
      {"damaged table",
       [](const std::string& path) {
         {
           auto jobs = MakeJobs();
           jobs->OpenTable(path.substr(0, path.rfind('/')));
           for (int job = 1; job <= 40; ++job) {
             jobs->Append();
             jobs->FieldByName("job").SetAsInteger(job);
             jobs->FieldByName("m1").SetAsString(std::string(240, 'm'));
             jobs->Post();
           }
         }
         std::string bytes = testing::ReadText(path);
         for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13);
         testing::WriteText(path, bytes);
       },
       db::kCorrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string path = folder / "DK6JOBS.sqlite";
    c.make(path);
    const std::string before = testing::ReadText(path);
    auto jobs = MakeJobs();
    EXPECT_EQ(OpenError(*jobs, folder.path()), c.code);
    EXPECT_FALSE(jobs->Active());
    EXPECT_EQ(testing::ReadText(path), before);
  }
}

TEST(TableOpenTest, AutoStructureFixRebuildsAnOlderLayoutKeepingRecordsAndNumbers) {
  TempFolder folder;
  SetLogDir(folder / "Logs");
  auto old_authors = std::make_unique<testing::TestTable>(
      "DK6AUTHORS", std::vector<testing::FieldDecl>{{"ID", 'N', 12}, {"Name", 'C', 30}},
      std::vector<testing::IndexDecl>{{"PRIMARY", "ID"}});
  old_authors->OpenTable(folder.path());
  for (int id : {17, 4}) {
    old_authors->Append();
    old_authors->FieldByName("ID").SetAsInteger(id);
    old_authors->FieldByName("Name").SetAsString("Author " + std::to_string(id));
    old_authors->Post();
  }
  old_authors->CloseTable();

  auto authors = std::make_unique<testing::TestTable>(
      "DK6AUTHORS", std::vector<testing::FieldDecl>{{"ID", 'N', 12}, {"Name", 'C', 30}, {"Attending", 'C', 1}},
      std::vector<testing::IndexDecl>{{"PRIMARY", "ID"}, {"DKAuthors2", "Name"}});
  authors->OpenTable(folder.path());  // without the flag the old layout stays
  EXPECT_EQ(authors->FieldCount(), 2);
  EXPECT_FALSE(authors->VerifyStructure());
  EXPECT_TRUE(authors->VerifyIndexes());  // a missing index is rebuilt on every open

  gAutoStructureFix = true;
  authors->OpenTable(folder.path());
  gAutoStructureFix = false;
  EXPECT_TRUE(authors->VerifyOnOpen());
  EXPECT_TRUE(authors->VerifyStructure());
  EXPECT_TRUE(authors->VerifyIndexes());
  ASSERT_EQ(authors->FieldCount(), 3);
  EXPECT_EQ(authors->FieldByName("id").AsInteger(), 4);
  EXPECT_EQ(authors->GetBookmark(), 2);
  EXPECT_EQ(authors->FieldByName("name").AsString(), "Author 4");
  EXPECT_EQ(authors->FieldByName("attending").AsString(), "");
  authors->Next();
  EXPECT_EQ(authors->GetBookmark(), 1);
  EXPECT_EQ(authors->RecordCount(), 2);

  const std::string logs = folder / "Logs";
  const std::string log = testing::ReadText(logs + "/" + testing::AllNames(logs).at(0));
  EXPECT_NE(log.find("^ADS^" + folder / "DK6AUTHORS.ADT^Restructured"), std::string::npos) << log;
  SetLogDir("");
}

TEST(TableOpenTest, TablesOfOneFolderAreIndependentFiles) {
  TempFolder folder;
  auto jobs = MakeJobs();
  auto system = testing::MakeSystem();
  jobs->OpenTable(folder.path());
  system->OpenTable(folder.path());
  testing::AddJob(*jobs, 1);
  EXPECT_EQ(system->RecordCount(), 0);
  EXPECT_EQ(jobs->RecordCount(), 1);
}

}  // namespace
}  // namespace dk6
