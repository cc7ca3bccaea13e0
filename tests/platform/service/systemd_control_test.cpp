#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/service/service_control.h"
#include "platform/service/systemd_state.h"
#include "tests/support/temp_folder.h"

namespace dk6::service {
namespace {

using dk6::testing::TempFolder;

TEST(SystemdState, MapsTheUnitsStatesAsTheServiceManagerDid) {
  const struct {
    const char* text;
    int code;
    ServiceState state;
  } cases[] = {
      {"LoadState=loaded\nActiveState=active\n", kOk, ServiceState::Running},
      {"LoadState=loaded\nActiveState=activating\n", kOk, ServiceState::StartPending},
      {"LoadState=loaded\nActiveState=deactivating\n", kOk, ServiceState::StopPending},
      {"LoadState=loaded\nActiveState=inactive\n", kOk, ServiceState::Stopped},
      {"LoadState=loaded\nActiveState=failed\n", kOk, ServiceState::Stopped},
      {"LoadState=loaded\nActiveState=reloading\n", kOk, ServiceState::Other},
      {"ActiveState=active\r\nLoadState=loaded\r\n", kOk, ServiceState::Running},  // any order, any line end
      {"ActiveState=inactive", kOk, ServiceState::Stopped},
      {"LoadState=not-found\nActiveState=inactive\n", kServiceDoesNotExist, ServiceState::Other},
      {"XActiveState=active\nLoadState=loaded\n", kServiceRequestTimeout, ServiceState::Other},
      {"", kServiceRequestTimeout, ServiceState::Other},
  };
  for (const auto& c : cases) {
    ServiceState state = ServiceState::Running;
    EXPECT_EQ(ParseSystemdShow(c.text, state), c.code) << c.text;
    EXPECT_EQ(state, c.state) << c.text;
  }
}

TEST(SystemdState, TurnsSystemctlErrorsIntoServiceCodes) {
  const struct {
    const char* output;
    int code;
  } cases[] = {
      {"Failed to start dk6server.service: Access denied\n", kAccessDenied},
      {"Failed to stop dk6server.service: Interactive authentication required.\n", kAccessDenied},
      {"Failed to start dk6server.service: Unit dk6server.service not found.\n", kServiceDoesNotExist},
      {"System has not been booted with systemd as init system (PID 1). Can't operate.\n"
       "Failed to connect to bus: Host is down\n",
       kRemoteUnavailable},
      {"Job for dk6server.service failed.\n", kServiceRequestTimeout},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemctlFailureCode(c.output), c.code) << c.output;
}

// A stand-in systemctl first on PATH: it notes its arguments, answers "show"
// with show.txt and other commands with answer.txt and the exit code in
// answer-exit.
class FakeSystemctl : public ::testing::Test {
 protected:
  FakeSystemctl() {
    const std::string script = folder_.Write("systemctl",
                                             "#!/bin/sh\n"
                                             "dir=" + folder_.path() + "\n"
                                             "echo \"$*\" >> \"$dir/args.log\"\n"
                                             "case \" $* \" in *\" show \"*) cat \"$dir/show.txt\"; exit 0;; esac\n"
                                             "cat \"$dir/answer.txt\" 2>/dev/null\n"
                                             "exit $(cat \"$dir/answer-exit\" 2>/dev/null || echo 0)\n");
    chmod(script.c_str(), 0755);
    const char* path = getenv("PATH");
    old_path_ = path ? path : "";
    setenv("PATH", (folder_.path() + ":" + old_path_).c_str(), 1);
  }
  ~FakeSystemctl() override { setenv("PATH", old_path_.c_str(), 1); }

  void Show(const std::string& active) {
    folder_.Write("show.txt", "LoadState=" + std::string{active == "" ? "not-found" : "loaded"} +
                                  "\nActiveState=" + (active == "" ? "inactive" : active) + "\n");
  }
  // The calls other than "show".
  std::vector<std::string> Commands() {
    std::vector<std::string> commands;
    std::string log = dk6::testing::ReadText(folder_ / "args.log");
    for (size_t end; (end = log.find('\n')) != std::string::npos; log.erase(0, end + 1)) {
      const std::string line = log.substr(0, end);
      if (line.find(" show ") == std::string::npos) commands.push_back(line);
    }
    return commands;
  }

  TempFolder folder_;
  std::string old_path_;
};

TEST_F(FakeSystemctl, StartsAndStopsWithoutWaitingOrPrompting) {
  const struct {
    const char* active;  // "" : unit not installed
    int start;
    int stop;
  } cases[] = {
      {"inactive", kOk, kServiceNotActive},
      {"failed", kOk, kServiceNotActive},
      {"active", kServiceAlreadyRunning, kOk},
      {"activating", kServiceAlreadyRunning, kOk},
      {"", kServiceDoesNotExist, kServiceDoesNotExist},
  };
  const auto control = MakeSystemdServiceControl();
  for (const auto& c : cases) {
    std::remove((folder_ / "args.log").c_str());
    Show(c.active);
    EXPECT_EQ(control->Start(), c.start) << c.active;
    EXPECT_EQ(control->Stop(), c.stop) << c.active;
    std::vector<std::string> expected;
    if (c.start == kOk) expected.push_back("--no-pager --no-ask-password start --no-block dk6server.service");
    if (c.stop == kOk) expected.push_back("--no-pager --no-ask-password stop --no-block dk6server.service");
    EXPECT_EQ(Commands(), expected) << c.active;
  }
}

TEST_F(FakeSystemctl, QueryAsksForTheTwoPropertiesOfTheUnit) {
  Show("deactivating");
  ServiceState state = ServiceState::Other;
  EXPECT_EQ(MakeSystemdServiceControl()->Query(state), kOk);
  EXPECT_EQ(state, ServiceState::StopPending);
  EXPECT_EQ(dk6::testing::ReadText(folder_ / "args.log"),
            "--no-pager --no-ask-password show -p LoadState,ActiveState dk6server.service\n");
}

TEST_F(FakeSystemctl, ARefusedRequestComesBackAsItsCode) {
  Show("inactive");
  folder_.Write("answer.txt", "Failed to start dk6server.service: Access denied\n");
  folder_.Write("answer-exit", "1\n");
  EXPECT_EQ(MakeSystemdServiceControl()->Start(), kAccessDenied);
}

TEST(ServiceControlChoice, WithoutSystemdThePidFileDecides) {
  struct stat st {};
  if (stat("/run/systemd/system", &st) == 0) GTEST_SKIP() << "systemd runs here";
  TempFolder home;
  const auto control = MakeServiceControl(home.path());
  ServiceState state = ServiceState::Other;
  EXPECT_EQ(control->Query(state), kOk);
  EXPECT_EQ(state, ServiceState::Stopped);
  EXPECT_EQ(control->Start(), kServiceDoesNotExist);  // no <home>/Bin/dk6service
  EXPECT_EQ(control->Stop(), kServiceNotActive);
}

}  // namespace
}  // namespace dk6::service
