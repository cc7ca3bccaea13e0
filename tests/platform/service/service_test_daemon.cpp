// A tiny daemon for the service tests: each handler call becomes a line of
// <home>/calls.log. Files in the home steer it: "refuse-start" refuses the
// start; "hold-start" and "hold-stop" keep ServiceStart and ServiceStop
// waiting while they exist, so a test can see the pending states.
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/service/service_control.h"
#include "platform/service/service_runtime.h"

namespace {

using namespace std::chrono_literals;
using dk6::service::ServiceRuntime;

// Bounds every wait, so a daemon left behind by a failed test ends by itself.
constexpr auto kLifetime = 120s;

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void Append(const std::string& path, const std::string& line) {
  std::ofstream file{path, std::ios::app};
  file << line << '\n';
}

class TestDaemon final : public dk6::service::ServiceHandlers {
 public:
  TestDaemon(ServiceRuntime& runtime, std::string home) : runtime_(runtime), home_(std::move(home)) {}

  void ServiceStart(bool& started) override {
    Call("ServiceStart");
    HoldWhile("hold-start");
    started = !Exists(home_ + "/refuse-start");
  }
  void ServiceExecute() override {
    Call("ServiceExecute");
    while (!runtime_.Terminated() && std::chrono::steady_clock::now() < deadline_) {
      runtime_.WaitForRequest(1000);
      runtime_.ProcessRequests();
    }
  }
  void ServiceStop(bool& stopped) override {
    Call("ServiceStop");
    HoldWhile("hold-stop");
    stopped = true;
  }
  void ServicePause(bool& paused) override {
    Call("ServicePause");
    paused = false;
  }
  void ServiceContinue(bool& continued) override {
    Call("ServiceContinue");
    continued = true;
  }
  void ServiceShutdown() override { Call("ServiceShutdown"); }

  void Call(const std::string& name) { Append(home_ + "/calls.log", name); }

 private:
  void HoldWhile(const std::string& name) {
    while (Exists(home_ + "/" + name) && std::chrono::steady_clock::now() < deadline_) std::this_thread::sleep_for(5ms);
  }

  ServiceRuntime& runtime_;
  std::string home_;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + kLifetime;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string{argv[1]} != "--home") return 2;
  const std::string home = argv[2];

  dk6::service::ServiceOptions options;
  options.pid_file = dk6::service::PidFilePath(home);
  options.log = [&home](const std::string& line) { Append(home + "/runtime.log", line); };
  ServiceRuntime runtime{options};
  runtime.InstallSignalHandling();

  TestDaemon daemon{runtime, home};
  const auto outcome = runtime.Run(daemon);
  daemon.Call(outcome == ServiceRuntime::Outcome::Ended ? "Run ended: Ended" : "Run ended: Refused");
  return outcome == ServiceRuntime::Outcome::Ended ? 0 : 1;
}
