// The table layer beside hand-written SQLite on a jobs table of 1,000,000
// rows: a seek by job number, a walk of 1,000 waiting jobs in queue order,
// and 10,000 appends each posted on its own.
//
// The table is built once in DK6_BENCH_DIR (default: a folder under /tmp)
// and kept there, so later runs start at once. The hand-written side uses
// its own connection with the same journal and sync settings.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/tables/table_classes.h"

namespace dk6 {
namespace {

constexpr int kRows = 1'000'000;
constexpr int kWalk = 1'000;
constexpr int kAppends = 10'000;

std::string BenchFolder() {
  const char* dir = std::getenv("DK6_BENCH_DIR");
  return dir ? dir : "/tmp/dk6-table-bench";
}

void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

class Sql {
 public:
  explicit Sql(const std::string& path) {
    Check(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), db_, "open");
    Exec("PRAGMA journal_mode = WAL");
    Exec("PRAGMA synchronous = FULL");
    sqlite3_busy_timeout(db_, 1000);
  }
  ~Sql() { sqlite3_close_v2(db_); }
  void Exec(const char* sql) { Check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_, sql); }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr), db_, sql);
    return stmt;
  }
  sqlite3* db() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Reads every column of the current row, as the layer does for a record.
int64_t ReadRow(sqlite3_stmt* stmt) {
  int64_t sum = 0;
  for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
    switch (sqlite3_column_type(stmt, i)) {
      case SQLITE_INTEGER: sum += sqlite3_column_int64(stmt, i); break;
      case SQLITE_FLOAT: sum += static_cast<int64_t>(sqlite3_column_double(stmt, i)); break;
      default: sum += std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i)).size();
    }
  }
  return sum;
}

std::string TablePath() { return BenchFolder() + "/DK6JOBS.sqlite"; }

// Builds the table through the layer (so it has our layout and indexes) and
// fills it in one transaction; every tenth job is waiting.
void EnsureTable() {
  static bool ready = false;
  if (ready) return;
  std::filesystem::create_directories(BenchFolder());
  {
    Jobs_Table jobs;
    jobs.OpenTable(0, BenchFolder());
    if (jobs.RecordCount() >= kRows) {
      ready = true;
      return;
    }
  }
  Sql sql(TablePath());
  sql.Exec("DELETE FROM DK6JOBS");
  sql.Exec("BEGIN");
  sqlite3_stmt* insert = sql.Prepare(
      "INSERT INTO DK6JOBS(JOB, PARTNO, PRIORITY, STATUS, AUTHOR, D_END_DT, D_END_TM, DUE_DT, DUE_TM, WT, DEPT, M1) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
  std::mt19937 random(7);
  for (int job = 1; job <= kRows; ++job) {
    const int day = 1 + static_cast<int>(random() % 28);
    const std::string priority = std::to_string(1 + random() % 9);
    const std::string status = job % 10 == 0 ? "W" : "T";
    const std::string author = std::to_string(1000 + random() % 500);
    const std::string time = "10:" + std::to_string(10 + random() % 50) + ":00";
    const std::string memo = "12/01/24 10:00:00 dictated";
    sqlite3_bind_int64(insert, 1, job);
    sqlite3_bind_int64(insert, 2, 1 + job % 5);
    sqlite3_bind_text(insert, 3, priority.data(), static_cast<int>(priority.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, status.data(), 1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, author.data(), static_cast<int>(author.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 6, 20241100 + day);
    sqlite3_bind_text(insert, 7, time.data(), static_cast<int>(time.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 8, 20241200 + day);
    sqlite3_bind_text(insert, 9, time.data(), static_cast<int>(time.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 10, 1 + job % 30);
    sqlite3_bind_text(insert, 11, "RAD", 3, SQLITE_STATIC);
    sqlite3_bind_text(insert, 12, memo.data(), static_cast<int>(memo.size()), SQLITE_TRANSIENT);
    Check(sqlite3_step(insert), sql.db(), "insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sql.Exec("COMMIT");
  sql.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
  ready = true;
}

int RandomJob(std::mt19937& random) { return 1 + static_cast<int>(random() % kRows); }

void BM_SeekByJob_Layer(benchmark::State& state) {
  EnsureTable();
  Jobs_Table jobs;
  jobs.OpenTable(0, BenchFolder());
  std::mt19937 random(1);
  for (auto _ : state) {
    if (!jobs.SeekExact(std::to_string(RandomJob(random)))) state.SkipWithError("job not found");
    benchmark::DoNotOptimize(jobs.FieldByName("STATUS").AsString());
  }
}

void BM_SeekByJob_Sql(benchmark::State& state) {
  EnsureTable();
  Sql sql(TablePath());
  sqlite3_stmt* seek = sql.Prepare("SELECT * FROM DK6JOBS WHERE JOB = ?1 ORDER BY JOB, _RECNO LIMIT 1");
  std::mt19937 random(1);
  for (auto _ : state) {
    sqlite3_bind_int64(seek, 1, RandomJob(random));
    if (sqlite3_step(seek) != SQLITE_ROW) state.SkipWithError("job not found");
    benchmark::DoNotOptimize(ReadRow(seek));
    sqlite3_reset(seek);
  }
  sqlite3_finalize(seek);
}

void BM_QueueWalk_Layer(benchmark::State& state) {
  EnsureTable();
  Jobs_Table jobs;
  jobs.OpenTable(0, BenchFolder());
  jobs.SetIndexName("DKJobs2");
  jobs.SetFilter("status = \"W\"");
  jobs.SetFiltered(true);
  for (auto _ : state) {
    int64_t sum = 0;
    jobs.First();
    for (int i = 0; i < kWalk && !jobs.Eof(); ++i, jobs.Next()) sum += jobs.FieldByName("JOB").AsInt64();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kWalk);
}

// The same walk by hand: one statement stepping through the rows.
void BM_QueueWalk_SqlStream(benchmark::State& state) {
  EnsureTable();
  Sql sql(TablePath());
  sqlite3_stmt* walk = sql.Prepare(
      "SELECT * FROM DK6JOBS WHERE STATUS = 'W' ORDER BY PRIORITY, DUE_DT, DUE_TM, JOB, _RECNO LIMIT 1000");
  for (auto _ : state) {
    int64_t sum = 0;
    while (sqlite3_step(walk) == SQLITE_ROW) sum += ReadRow(walk);
    sqlite3_reset(walk);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(walk);
  state.SetItemsProcessed(state.iterations() * kWalk);
}

void BM_AppendPost_Layer(benchmark::State& state) {
  EnsureTable();
  Jobs_Table jobs;
  jobs.OpenTable(0, BenchFolder());
  int job = 2 * kRows;
  for (auto _ : state) {
    for (int i = 0; i < kAppends; ++i) {
      jobs.Append();
      jobs.FieldByName("JOB").SetAsInteger(++job);
      jobs.FieldByName("STATUS").SetAsString("N");
      jobs.FieldByName("PRIORITY").SetAsString("5");
      jobs.FieldByName("AUTHOR").SetAsString("1234");
      jobs.FieldByName("D_END_DT").SetAsString("12/12/2026");
      jobs.FieldByName("D_END_TM").SetAsString("10:00:00");
      jobs.Post();
    }
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}

void BM_AppendPost_Sql(benchmark::State& state) {
  EnsureTable();
  Sql sql(TablePath());
  sqlite3_stmt* insert = sql.Prepare(
      "INSERT INTO DK6JOBS(JOB, STATUS, PRIORITY, AUTHOR, D_END_DT, D_END_TM) VALUES(?1, 'N', '5', '1234', 20261212, "
      "'10:00:00')");
  int64_t job = 3 * kRows;
  for (auto _ : state) {
    for (int i = 0; i < kAppends; ++i) {
      sqlite3_bind_int64(insert, 1, ++job);
      Check(sqlite3_step(insert), sql.db(), "insert");
      sqlite3_reset(insert);
    }
  }
  sqlite3_finalize(insert);
  state.SetItemsProcessed(state.iterations() * kAppends);
}

BENCHMARK(BM_SeekByJob_Layer);
BENCHMARK(BM_SeekByJob_Sql);
BENCHMARK(BM_QueueWalk_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueWalk_SqlStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendPost_Layer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AppendPost_Sql)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace dk6
