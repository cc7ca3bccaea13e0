// A service object for in-process runtime tests: records each handler call
// with the pid-file state at that moment, on which thread, and answers as told.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/service/pid_file.h"
#include "platform/service/service_runtime.h"

namespace dk6::service::testing {

class RecordingService final : public ServiceHandlers {
 public:
  RecordingService(ServiceRuntime& runtime, std::string pid_file)
      : runtime_(runtime), pid_file_(std::move(pid_file)) {}

  // Answers of the handlers; a missing stop answer accepts.
  bool start_answer = true;
  bool start_throws = false;
  bool pause_answer = false;
  bool continue_answer = true;
  std::deque<bool> stop_answers;
  // The service thread's body; empty: the supervision loop.
  std::function<void()> body;

  std::vector<std::string> calls;  // "Handler STATE" ("-" without pid file)
  std::vector<std::thread::id> threads;

  void ServiceStart(bool& started) override {
    Record("ServiceStart");
    if (start_throws) throw std::runtime_error("no database");
    started = start_answer;
  }
  void ServiceExecute() override {
    Record("ServiceExecute");
    if (body) {
      body();
    } else {
      Supervise();
    }
  }
  void ServiceStop(bool& stopped) override {
    Record("ServiceStop");
    if (!stop_answers.empty()) {
      stopped = stop_answers.front();
      stop_answers.pop_front();
    }
  }
  void ServicePause(bool& paused) override {
    Record("ServicePause");
    paused = pause_answer;
  }
  void ServiceContinue(bool& continued) override {
    Record("ServiceContinue");
    continued = continue_answer;
  }
  void ServiceShutdown() override { Record("ServiceShutdown"); }

  void Supervise() {
    while (!runtime_.Terminated()) {
      runtime_.WaitForRequest(1000);
      runtime_.ProcessRequests();
    }
  }

  std::string State() const {
    const auto content = ReadPidFile(pid_file_);
    return content ? content->state : "-";
  }

 private:
  void Record(const std::string& name) {
    calls.push_back(name + " " + State());
    threads.push_back(std::this_thread::get_id());
  }

  ServiceRuntime& runtime_;
  std::string pid_file_;
};

}  // namespace dk6::service::testing
