// A service host on a temporary home: a real data module, a real in-process
// service runtime driven with Post, and fake server threads.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/service/service_runtime.h"
#include "server/datamodule/data_module.h"
#include "server/telephony/service_host.h"
#include "tests/server/telephony/telephony_fixtures.h"

namespace dk6::testing {

// Which fake threads the factory makes.
struct ThreadKinds {
  bool channels = true;
  bool sip = true;
  bool process = true;
  int stubborn_channel = -1;  // this channel ignores Terminate
  bool stubborn_sip = false;
};

class HostTest : public ::testing::Test {
 protected:
  using Outcome = service::ServiceRuntime::Outcome;

  explicit HostTest(int64_t divisor = 20) : clock_(Weekday(0), divisor) {}

  ~HostTest() override {
    if (service_thread_.joinable()) {
      runtime_->Post(service::ControlRequest::Stop);
      ReleaseAll();
      service_thread_.join();
    }
    DropServer();
    dm_.reset();
  }

  // Ends the server (its threads must be able to end) for a fresh one.
  void DropServer() {
    ReleaseAll();
    server_.reset();
    std::lock_guard lock(fakes_mutex_);
    fakes_.clear();
  }
  // A runtime serves one run.
  void NewRuntime() { runtime_ = std::make_unique<service::ServiceRuntime>(service::ServiceOptions{}); }

  // The data module on the temporary home; a startable configuration unless
  // the test spoils it afterwards.
  void MakeDataModule(const std::string& home) {
    dm_ = std::make_unique<TDataModule1>(
        ModuleOptions(home, clock_, [this] { runtime_->Post(service::ControlRequest::Stop); }));
    if (dm_->Started) WriteStartableConfiguration(*dm_);
  }

  ServerThreadFactory Factory(ThreadKinds kinds) {
    ServerThreadFactory factory;
    if (kinds.channels) {
      factory.make_channel = [this, kinds](int32_t n, const std::string& computer, const std::string& home) {
        journal_.Add("channel " + std::to_string(n) + " made");
        made_args_.Add(computer + "|" + home);
        return Keep("channel " + std::to_string(n), n == kinds.stubborn_channel);
      };
    }
    if (kinds.sip) {
      factory.make_sip = [this, kinds](const std::string& home) {
        journal_.Add("sip made");
        made_args_.Add(home);
        return Keep("sip", kinds.stubborn_sip);
      };
    }
    if (kinds.process) {
      factory.make_process = [this](int32_t count) {
        journal_.Add("process made for " + std::to_string(count));
        return Keep("process", false);
      };
    }
    return factory;
  }

  void MakeServer(ThreadKinds kinds = {}, std::function<std::string()> local_ip = [] { return std::string("10.1.2.3"); }) {
    if (!dm_) MakeDataModule(home_.path());
    MakeServer(Factory(kinds), std::move(local_ip));
  }
  void MakeServer(ServerThreadFactory factory, std::function<std::string()> local_ip = [] { return std::string("10.1.2.3"); }) {
    server_ = std::make_unique<TDK6Server>(*dm_, *runtime_, std::move(factory), clock_, std::move(local_ip));
  }

  // Runs the service on its own thread, as the program's main thread would.
  void StartService() {
    run_ended_ = false;
    service_thread_ = std::thread([this] {
      outcome_ = runtime_->Run(*server_);
      run_ended_ = true;
    });
  }
  bool WaitForRunEnd() {
    bool ended = WaitUntil([this] { return run_ended_.load(); });
    if (ended) service_thread_.join();
    return ended;
  }
  ::testing::AssertionResult WaitForMainLog(std::string_view text) {
    if (WaitUntil([&] { return Contains(MainLog(), text); })) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "no \"" << text << "\" in Main.log:";
    for (const auto& line : MainLog()) failure << "\n  " << line;
    failure << "\nDictalon.log:";
    for (const auto& line : LogTexts(ReadText(home_ / "Logs/Dictalon.log"))) failure << "\n  " << line;
    return failure;
  }

  std::vector<std::string> MainLog() const { return LogTexts(ReadText(home_ / "Logs/Main.log")); }
  std::vector<std::string> ErrorLog() const { return LogTexts(ReadText(home_ / "Logs/Dictalon.Err")); }

  FakeThread* Fake(const std::string& name) {
    std::lock_guard lock(fakes_mutex_);
    auto found = fakes_.find(name);
    return found == fakes_.end() ? nullptr : found->second;
  }
  void ReleaseAll() {
    std::lock_guard lock(fakes_mutex_);
    for (auto& [name, fake] : fakes_) fake->Release();
  }

  TempFolder home_;
  PacedClock clock_;
  std::unique_ptr<service::ServiceRuntime> runtime_ = std::make_unique<service::ServiceRuntime>(service::ServiceOptions{});
  std::unique_ptr<TDataModule1> dm_;
  Journal journal_;
  Journal made_args_;  // what the factory was given
  std::unique_ptr<TDK6Server> server_;
  std::thread service_thread_;
  std::atomic<bool> run_ended_{false};
  Outcome outcome_ = Outcome::Refused;

 private:
  std::unique_ptr<WorkerThread> Keep(const std::string& name, bool stubborn) {
    auto fake = std::make_unique<FakeThread>(name, journal_, stubborn);
    std::lock_guard lock(fakes_mutex_);
    fakes_[name] = fake.get();
    return fake;
  }

  std::mutex fakes_mutex_;
  std::map<std::string, FakeThread*> fakes_;
};

}  // namespace dk6::testing
