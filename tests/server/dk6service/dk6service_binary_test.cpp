// The real server program against a fresh home folder: start-up, status
// rows, a configuration reload, the refusals and the stop on SIGTERM.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/config/system_model.h"
#include "foundation/tables/table_classes.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace dk6 {
namespace {

using testing::ReadText;
using testing::TempFolder;
using namespace std::chrono_literals;

// Generous: sanitizer builds on two cores, and a machine whose network
// comes up late makes the server wait for an address.
constexpr auto kStartDeadline = 120s;
constexpr auto kStopDeadline = 90s;

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ServerProgram {
 public:
  explicit ServerProgram(const std::string& home) {
    std::vector<std::string> args{DK6SERVICE_PATH, "--home", home};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, DK6SERVICE_PATH, nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~ServerProgram() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Running() const { return pid_ > 0; }
  void Signal(int sig) { kill(pid_, sig); }
  // The exit status, or -1 when the program did not end in time.
  int WaitExit(std::chrono::seconds limit) {
    int status = 0;
    bool ended = WaitFor(
        [&] {
          if (exited_) return true;
          if (waitpid(pid_, &status, WNOHANG) == pid_) exited_ = true;
          return exited_;
        },
        limit);
    if (!ended) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

class Dk6ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home_ / "DB");
    for (const char* name : {"DK6.XML", "DK6.INI", "FuncXref.xml"})
      std::filesystem::copy_file(std::string(DK6_DEFAULT_DB) + "/" + name, home_ / ("DB/" + std::string(name)));
  }
  std::string Log(const std::string& name) { return ReadText(home_ / ("Logs/" + name)); }
  bool LogHas(const std::string& name, const std::string& text) { return Log(name).find(text) != std::string::npos; }

  TempFolder home_;
};

TEST_F(Dk6ServiceTest, StartsReloadsAndStopsOnSigterm) {
  ServerProgram server(home_.path());
  ASSERT_TRUE(server.Running());
  ASSERT_TRUE(WaitFor([&] { return LogHas("Main.log", "Dictalon Service: Running"); }, kStartDeadline))
      << Log("Main.log") << Log("Dictalon.Err");

  for (const char* folder : {"DB", "Backup", "Current", "Jobs", "Archive", "InComplete", "Changes", "Authors",
                             "Prompts", "Logs", "Public/Requests", "Public/Returns", "Public/AuthorImport/Done",
                             "Public/WorktypeImport/Done", "Public/Shared"})
    EXPECT_TRUE(std::filesystem::is_directory(home_ / folder)) << folder;
  for (const char* table : {"DK6JOBS", "DK6CHAN", "DK6AUTHORS", "DK6SYSTEM", "DK6MP", "DK6USER"})
    EXPECT_TRUE(std::filesystem::exists(home_ / ("DB/" + std::string(table) + ".sqlite"))) << table;
  EXPECT_TRUE(std::filesystem::exists(home_ / "Public/Shared/Dkln.XML"));
  std::string main_log = Log("Dictalon.log");
  EXPECT_NE(main_log.find("Creating DataModule"), std::string::npos);
  EXPECT_NE(main_log.find("DataStart: Increased Job Number to1100"), std::string::npos);

  // The heartbeat row: running, with the start time and the channel count.
  System_Table system;
  system.OpenTable(1, home_ / "DB");
  ASSERT_TRUE(WaitFor(
      [&] {
        system.First();
        return !system.IsEmpty() && system.FieldByName("Status").AsString().rfind("Running @ ", 0) == 0;
      },
      30s));
  EXPECT_EQ(system.FieldByName("Channels").AsInteger(), 100);
  EXPECT_EQ(system.FieldByName("LastJob").AsInteger(), 1100);
  EXPECT_FALSE(system.FieldByName("Start_Dt").AsString().empty());

  // The console saves an edited configuration and raises RefCount.
  std::string text, status;
  auto model = LoadSystemFile(home_ / "DB/DK6.XML", text, status);
  ASSERT_TRUE(model) << status;
  model->MAX_FATAL_ERRORS = 7;
  model->SaveWithBackup(home_ / "Backup", home_ / "DB", "DK6.XML");
  system.First();
  int32_t ref = system.FieldByName("RefCount").AsInteger();
  system.Edit();
  system.FieldByName("RefCount").SetAsInteger(ref + 1);
  system.Post();
  EXPECT_TRUE(WaitFor([&] { return LogHas("Dictalon.log", "UpdateSystemInfo - MaxFatalErrors: 7"); }, 30s))
      << Log("Dictalon.log");

  // A second signal during the stop changes nothing.
  server.Signal(SIGTERM);
  server.Signal(SIGTERM);
  EXPECT_EQ(server.WaitExit(kStopDeadline), 0);
  std::string service_log = Log("Main.log");
  EXPECT_EQ(Count(service_log, "ServiceStop event"), 1) << service_log;
  for (const char* line : {"Service Stopping Channels", "Service Stopping Threads", "Terminated Process Thread",
                           "Process Thread Stopped", "Service Stopped", "The Service received a STOP event",
                           ":Terminated"})
    EXPECT_NE(service_log.find(line), std::string::npos) << line;
  EXPECT_TRUE(LogHas("Dictalon.log", "DataModuleDestroy - DONE"));
  system.First();
  EXPECT_EQ(system.FieldByName("Status").AsString().rfind("Halted @ ", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(home_ / "Run/DK6Server.pid"));
}

TEST_F(Dk6ServiceTest, StopFileRefusesTheStart) {
  home_.Write("Bin/DictalonStop", "");
  ServerProgram server(home_.path());
  EXPECT_EQ(server.WaitExit(kStopDeadline), 1);
  EXPECT_TRUE(LogHas("Dictalon.Err", "Found DICTALON_STOP_FILE!, Aborting ServiceStart"));
  std::string service_log = Log("Main.log");
  EXPECT_NE(service_log.find("ServiceStart"), std::string::npos);
  EXPECT_EQ(service_log.find("DataStart"), std::string::npos) << service_log;
}

TEST_F(Dk6ServiceTest, DamagedConfigurationRefusesTheStart) {
  home_.Write("DB/DK6.XML", "<DICTALON><SYSTEM><SILENCE>5</SYS");
  ServerProgram server(home_.path());
  EXPECT_EQ(server.WaitExit(kStopDeadline), 1);
  EXPECT_TRUE(LogHas("Dictalon.Err", "Unable to load Dictalon.XML:")) << Log("Dictalon.Err");
  EXPECT_TRUE(LogHas("Main.log", "Dictalon Service: ERROR - DataStart"));
  EXPECT_FALSE(LogHas("Main.log", "Dictalon Service: Running"));
}

}  // namespace
}  // namespace dk6
