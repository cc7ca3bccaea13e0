// dk6-test-caller: places test calls to the dictation server (see --help).
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tools/sip/caller/caller_call.h"
#include "tools/sip/caller/caller_options.h"
#include "tools/sip/caller/libre.h"

namespace dk6::caller {
namespace {

constexpr uint64_t kTickMs = 10;
constexpr uint64_t kCloseWaitMs = 3000;  // for the last BYE transactions to finish

struct Run {
  const CallerOptions* options = nullptr;
  std::vector<std::unique_ptr<CallerCall>> calls;
  struct sip* stack = nullptr;
  sipsess_sock* sessions = nullptr;
  tmr tick {};
  tmr close_wait {};
  uint64_t first_start_ms = 0;
  size_t started = 0;
  bool closing = false;
};

Run* g_run = nullptr;  // for the signal handler, which has no argument

void Close(Run& run) {
  run.closing = true;
  for (auto& call : run.calls) call->Release();
  run.sessions = static_cast<sipsess_sock*>(mem_deref(run.sessions));
  sip_close(run.stack, false);  // its exit handler ends the loop
  tmr_start(&run.close_wait, kCloseWaitMs, [](void*) { re_cancel(); }, nullptr);
}

void OnTick(void* arg) {
  Run& run = *static_cast<Run*>(arg);
  const uint64_t now = tmr_jiffies();
  while (run.started < run.calls.size() &&
         now >= run.first_start_ms + run.started * static_cast<uint64_t>(run.options->spacing_ms)) {
    run.calls[run.started++]->Start(run.sessions, now);
  }
  for (auto& call : run.calls) call->Tick(now);
  const bool all_ended = run.started == run.calls.size() &&
                         std::all_of(run.calls.begin(), run.calls.end(), [](auto& call) { return call->Finished(); });
  if (all_ended) return Close(run);
  tmr_start(&run.tick, kTickMs, OnTick, arg);
}

void OnSignal(int) {
  if (!g_run || g_run->closing) return re_cancel();
  for (auto& call : g_run->calls) call->HangUp();
}

bool ReadWhole(const std::string& path, std::string& bytes) {
  std::ifstream file{path, std::ios::binary};
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>{file}, std::istreambuf_iterator<char>{});
  return !file.bad();
}

int RunCalls(const CallerOptions& options) {
  Run run;
  run.options = &options;
  for (int number = 1; number <= options.calls; ++number) {
    std::string audio;
    if (!options.audio_path.empty() && !ReadWhole(ForCall(options.audio_path, number), audio)) {
      std::cerr << "dk6-test-caller: cannot read " << ForCall(options.audio_path, number) << "\n";
      return kExitSetupFailed;
    }
    run.calls.push_back(std::make_unique<CallerCall>(options, number, std::move(audio)));
  }

  struct sa local {};
  if (sa_set_str(&local, options.local_address.c_str(), static_cast<uint16_t>(options.sip_port)) != 0) {
    std::cerr << "dk6-test-caller: bad local address " << options.local_address << "\n";
    return kExitUsage;
  }
  int err = sip_alloc(&run.stack, nullptr, 32, 32, 32, "dk6-test-caller", [](void*) { re_cancel(); }, nullptr);
  if (!err) err = sip_transp_add(run.stack, SIP_TRANSP_UDP, &local);
  if (!err) err = sipsess_listen(&run.sessions, run.stack, 32, nullptr, nullptr);
  if (err) {
    std::cerr << "dk6-test-caller: cannot open SIP on " << options.local_address << ":" << options.sip_port << ": "
              << std::strerror(err) << "\n";
    run.sessions = static_cast<sipsess_sock*>(mem_deref(run.sessions));
    run.stack = static_cast<struct sip*>(mem_deref(run.stack));
    return kExitSetupFailed;
  }

  g_run = &run;
  run.first_start_ms = tmr_jiffies();
  tmr_init(&run.tick);
  tmr_init(&run.close_wait);
  tmr_start(&run.tick, 0, OnTick, &run);
  re_main(OnSignal);
  g_run = nullptr;
  tmr_cancel(&run.tick);
  tmr_cancel(&run.close_wait);
  for (auto& call : run.calls) call->Release();
  run.sessions = static_cast<sipsess_sock*>(mem_deref(run.sessions));
  sip_close(run.stack, true);
  run.stack = static_cast<struct sip*>(mem_deref(run.stack));

  int status = kExitHungUpByCaller;
  bool files_ok = true;
  for (auto& call : run.calls) {
    files_ok &= call->WriteFiles();
    std::cout << call->Result().SummaryLine() << "\n";
    status = std::max(status, call->Result().ExitStatus());
  }
  if (!files_ok) {
    std::cerr << "dk6-test-caller: cannot write a record or sent file\n";
    return kExitSetupFailed;
  }
  return status;
}

}  // namespace
}  // namespace dk6::caller

int main(int argc, char** argv) {
  using namespace dk6::caller;
  ParsedOptions parsed = ParseCallerOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.help) {
    std::cout << CallerHelp();
    return 0;
  }
  if (!parsed.options) {
    std::cerr << "dk6-test-caller: " << parsed.error << " (see --help)\n";
    return kExitUsage;
  }
  if (libre_init() != 0) {
    std::cerr << "dk6-test-caller: cannot start libre\n";
    return kExitSetupFailed;
  }
  // Each call holds an RTP and an RTCP socket.
  fd_setsize(1024 + 4 * parsed.options->calls);
  const int status = RunCalls(*parsed.options);
  libre_close();
  return status;
}
