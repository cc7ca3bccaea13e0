// The log writers: the cap of the import-waiting log, the requests and user
// logs, and whole lines when many threads write and trim one file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "server/datamodule/log_file.h"
#include "tests/server/datamodule/data_module_fixture.h"

namespace dk6 {
namespace {

using testing::AllNames;
using testing::DataModuleTest;
using testing::HasLine;
using testing::LogLines;

// Recognisable bytes: each position shows where it came from.
std::string Pattern(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return text;
}

TEST_F(DataModuleTest, ImportWaitingLogIsCutToHalfItsCapBeforeTheWrite) {
  struct Case {
    size_t size_before;
    size_t kept;
  };
  const Case cases[] = {
      {400'000, 400'000},  // at the cap: kept whole
      {400'001, 200'000},  // over it: the last 200,000 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size_before);
    const std::string old_text = Pattern(c.size_before);
    home_.Write("Logs/ImportWaiting.log", old_text);
    dm().WriteImportWaitingLog("waiting for J123.wav");
    const std::string now = Log("ImportWaiting.log");
    ASSERT_EQ(now.size(), c.kept + 20 + std::string("waiting for J123.wav\r\n").size());
    EXPECT_EQ(now.substr(0, c.kept), old_text.substr(c.size_before - c.kept));
    EXPECT_TRUE(HasLine(now.substr(c.kept), "waiting for J123.wav"));
  }
}

TEST_F(DataModuleTest, RequestsLogWritesTheUsersOwnLogFirstWhenThereIsAUser) {
  struct Case {
    std::string user;
    std::string user_file;  // empty: no user log
  };
  const Case cases[] = {
      {"12", "0_12.log"},
      {" 12 ", "0_12.log"},  // trimmed
      {"  ", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.user + "]");
    std::filesystem::remove_all(Home("Authors"));
    std::filesystem::create_directory(Home("Authors"));
    const std::string text = "Request for [" + c.user + "]";
    dm().WriteRequestsLog(text, c.user);
    EXPECT_TRUE(HasLine(Log("Requests.log"), text));
    if (c.user_file.empty()) {
      EXPECT_TRUE(AllNames(Home("Authors")).empty());
    } else {
      EXPECT_EQ(AllNames(Home("Authors")), std::vector<std::string>{c.user_file});
      EXPECT_TRUE(HasLine(testing::ReadText(Home("Authors/" + c.user_file)), text));
    }
  }
}

TEST_F(DataModuleTest, UserIDsFromOutsideStayInsideTheAuthorsFolder) {
  const std::vector<std::string> home_before = AllNames(home_.path());
  const std::vector<std::string> logs_before = AllNames(Home("Logs"));
  const std::string users[] = {"../../escape", "a/b", "..", "x\\..\\y", "tab\there"};
  for (const std::string& user : users) dm().WriteUserLog("hello", user);

  EXPECT_EQ(AllNames(home_.path()), home_before);
  EXPECT_EQ(AllNames(Home("Logs")), logs_before);
  const std::vector<std::string> written = AllNames(Home("Authors"));
  EXPECT_EQ(written.size(), std::size(users));
  for (const std::string& name : written) {
    SCOPED_TRACE(name);
    EXPECT_EQ(name.rfind("0_", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(Home("Authors/" + name)));
    EXPECT_TRUE(HasLine(testing::ReadText(Home("Authors/" + name)), "hello"));
  }
}

// A line as the writers below write it; the padding makes a torn line show.
std::string Line(int thread, int n) {
  return "T" + std::to_string(thread) + "-L" + std::to_string(n) + "-" + std::string(20 + thread, '=') + "|";
}

TEST(LogFile, ConcurrentWritersAndTrimsNeverTearOrInterleaveLines) {
  testing::TempFolder folder;
  const std::string path = folder / "shared.log";
  constexpr int kThreads = 8;
  constexpr int kLines = 2000;
  constexpr int64_t kCap = 20'000;  // about 45 trims over the run
  const std::string stamp = "03/05/2024 14:07:09";

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int n = 0; n < kLines; ++n) AppendLogLine(path, kCap, stamp, Line(t, n));
    });
  }
  for (auto& thread : threads) thread.join();

  const std::string text = testing::ReadText(path);
  ASSERT_LE(static_cast<int64_t>(text.size()), kCap + 100);
  ASSERT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
  const std::regex whole(stamp + ":T([0-7])-L([0-9]+)-=+\\|");
  std::vector<std::string> lines = LogLines(text);
  ASSERT_GT(lines.size(), 100u);
  // The trim keeps a byte tail, so only the first line may start mid-line.
  lines.erase(lines.begin());
  std::map<int, int> last_seen;
  for (const std::string& line : lines) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
    const int t = std::stoi(match[1]);
    const int n = std::stoi(match[2]);
    EXPECT_EQ(line.substr(20), Line(t, n));
    // Each thread's lines stay in its own order.
    if (last_seen.count(t)) {
      EXPECT_GT(n, last_seen[t]) << line;
    }
    last_seen[t] = n;
  }
}

TEST_F(DataModuleTest, LinesFromManyThreadsAreAllKeptBelowTheCap) {
  constexpr int kThreads = 8;
  constexpr int kLines = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int n = 0; n < kLines; ++n) {
        dm().WritePatientsLog(Line(t, n));
        dm().WriteLog(Line(t, n));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::vector<std::string> expected;
  for (int t = 0; t < kThreads; ++t) {
    for (int n = 0; n < kLines; ++n) expected.push_back(Line(t, n));
  }
  std::sort(expected.begin(), expected.end());
  for (const char* name : {"Patients.log", "Dictalon.log"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> texts;
    for (const std::string& line : LogLines(Log(name))) {
      if (line.size() > 20 && line[19] == ':' && line[20] == 'T') texts.push_back(line.substr(20));
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, expected);
  }
}

}  // namespace
}  // namespace dk6
