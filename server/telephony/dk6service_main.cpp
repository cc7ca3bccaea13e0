// dk6service: the dictation server daemon. It runs in the foreground; SIGTERM
// and SIGINT stop it, SIGPWR shuts it down.
//
// Exit status: 0 after a normal stop; 1 when the start was refused or the
// data module's start failed; 2 for a bad command line; 3 when threads were
// still running after the stop sequence.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/os/clock.h"
#include "platform/os/home_folder.h"
#include "platform/os/host.h"
#include "platform/service/service_control.h"
#include "platform/service/service_runtime.h"
#include "server/datamodule/data_module.h"
#include "server/telephony/housekeeping_thread.h"
#include "server/telephony/service_host.h"

namespace {

constexpr const char* kApplicationTitle = "Dictalon Server";

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "%s\n"
               "usage: dk6service [--home DIR]\n"
               "  --home DIR  the home folder (default: $DK6_HOME, else the folder above Bin)\n"
               "  --help      this text\n",
               kApplicationTitle);
}

// False for anything but "--home DIR" and "--help".
bool ParseArguments(int argc, char** argv, bool& help) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      help = true;
    } else if (arg == "--home" && i + 1 < argc && *argv[i + 1] != '\0') {
      dk6::os::SetHomeFolder(argv[++i]);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool help = false;
  if (!ParseArguments(argc, argv, help)) {
    PrintUsage(stderr);
    return 2;
  }
  if (help) {
    PrintUsage(stdout);
    return 0;
  }
  // Absolute, so that programs started from other folders find it too.
  std::string home = std::filesystem::absolute(dk6::os::HomeFolder()).lexically_normal().string();
  if (home.size() > 1 && home.back() == '/') home.pop_back();

  // Signals are blocked before any other thread exists, so they reach only
  // the runtime's signal thread.
  dk6::service::ServiceOptions options;
  options.pid_file = dk6::service::PidFilePath(home);
  options.log = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  dk6::service::ServiceRuntime runtime(options);
  runtime.InstallSignalHandling();

  dk6::os::SystemClock clock;
  dk6::TDataModule1::Options dm_options;
  dm_options.home = home;
  dm_options.program_file = dk6::os::ExecutablePath();
  dm_options.clock = &clock;
  // Only queues the request: the stop sequence runs on the service thread.
  dm_options.stop_service = [&runtime] { runtime.Post(dk6::service::ControlRequest::Stop); };
  dk6::TDataModule1 dm(dm_options);

  dk6::ServerThreadFactory factory;
  factory.make_process = [&dm, &clock](int32_t channel_count) {
    auto process = std::make_unique<dk6::TDKProcess>(dm, clock);
    process->ChannelCount = channel_count;
    return process;
  };
  dk6::TDK6Server server(dm, runtime, std::move(factory), clock);

  const auto outcome = runtime.Run(server);
  if (server.ThreadsStillRunning()) {
    // They may still use the data module: end without destroying anything.
    server.WriteServiceLog("Threads still running after the stop: process ended");
    std::fflush(nullptr);
    std::_Exit(3);
  }
  if (outcome == dk6::service::ServiceRuntime::Outcome::Refused || server.StartUpFailed()) return 1;
  return 0;
}
