// Runs SIPp (package sip-tester) as a real peer for end-to-end tests.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace dk6::sip::testing {

// The folder of the SIPp scenarios the tests use.
std::string ScenarioFolder();

// True when the sipp program can be found.
bool SippInstalled();
// True when this process may open raw sockets, which SIPp needs to play pcap files.
bool RawSocketsAllowed();

class SippProcess {
 public:
  // Starts `sipp <args>` in the folder, its output going to `log_file`.
  SippProcess(const std::vector<std::string>& args, const std::string& folder, const std::string& log_file);
  SippProcess(const SippProcess&) = delete;
  SippProcess& operator=(const SippProcess&) = delete;
  ~SippProcess();  // kills it when it still runs

  bool started() const { return pid_ > 0; }
  // Its exit status, or empty when it has not ended within the time.
  std::optional<int> Wait(int timeout_ms);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Waits until something has bound the UDP port on 127.0.0.1.
bool WaitUntilBound(uint16_t port, int timeout_ms);

}  // namespace dk6::sip::testing
