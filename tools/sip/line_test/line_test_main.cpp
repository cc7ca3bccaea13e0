// dk6-line-test: the SIP control alone, answering and recording every call,
// for load tests. Runs until SIGINT or SIGTERM (or --seconds), then prints
// its CPU time. See --help.
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/util/number_text.h"
#include "platform/sip/sip_control.h"
#include "tools/sip/line_test/line_test.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

struct Options {
  std::string address = "127.0.0.1";
  int port = 5060;
  int rtp_start = 17400;
  int rtp_end = 17800;
  int channels = 100;
  int dtmf_method = 2;
  int pass_ms = 20;
  int seconds = 0;  // 0: until a signal
  int log_level = 0;
  std::string log_file;
  std::string record_folder;
  std::string prompt;
};

constexpr const char* kHelp = R"(Usage: dk6-line-test --record-dir DIR [options]

Runs the server's SIP control alone: answers every call, records each call
into DIR/call-<n>.ul (n counts the calls offered, from 1), plays FILE to every
caller when --play is given, logs each call, key and audio event with its
channel on stdout, and lets the caller hang up. Stops on SIGINT or SIGTERM
(or after --seconds) and prints its CPU time.

  --address ADDR     SIP and RTP address (default 127.0.0.1)
  --port N           SIP port (default 5060)
  --rtp-start N      first RTP port (default 17400)
  --rtp-end N        last RTP port (default 17800)
  --channels N       channels, a multiple of 4 (default 100)
  --dtmf-method N    0 in-band, 1 SIP INFO, 2 RFC 4733 (default 2)
  --play FILE        headerless mu-law prompt played to every caller
  --pass-ms N        time between event deliveries (default 20)
  --seconds N        stop after N seconds
  --log FILE         the control's own log
  --log-level N      its level, 0-4 (default 0)

Output lines: "ready ...", "offered ch=C call=N caller=...", "connected ...
file=...", "keydown|keyup ch=C call=N key=K ticks=T", "recorded|played ch=C
call=N bytes=B", "idle ch=C call=N", "error ch=C call=N code=E",
"noaudio ch=C call=N", and at the end "calls offered=N" and "cpu user_s=U
sys_s=S wall_s=W percent=P" (P: CPU time as % of one core over the run).
)";

std::optional<Options> Parse(int argc, char** argv, std::string& error) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) {
      error = arg + " needs a value";
      return std::nullopt;
    }
    const std::string value = argv[++i];
    auto number = [&](int& field, int low, int high) {
      std::optional<int32_t> n = dk6::StrToIntDelphi(value);
      if (!n || *n < low || *n > high) return false;
      field = *n;
      return true;
    };
    bool ok = true;
    if (arg == "--address") options.address = value;
    else if (arg == "--port") ok = number(options.port, 1, 65535);
    else if (arg == "--rtp-start") ok = number(options.rtp_start, 1024, 65534);
    else if (arg == "--rtp-end") ok = number(options.rtp_end, 1024, 65535);
    else if (arg == "--channels") ok = number(options.channels, 4, 400) && options.channels % 4 == 0;
    else if (arg == "--dtmf-method") ok = number(options.dtmf_method, 0, 2);
    else if (arg == "--pass-ms") ok = number(options.pass_ms, 1, 1000);
    else if (arg == "--seconds") ok = number(options.seconds, 1, 86400);
    else if (arg == "--log") options.log_file = value;
    else if (arg == "--log-level") ok = number(options.log_level, 0, 4);
    else if (arg == "--record-dir") options.record_folder = value;
    else if (arg == "--play") options.prompt = value;
    else {
      error = "unknown option " + arg;
      return std::nullopt;
    }
    if (!ok) {
      error = "bad value for " + arg + ": " + value;
      return std::nullopt;
    }
  }
  if (options.record_folder.empty()) {
    error = "--record-dir is required";
    return std::nullopt;
  }
  return options;
}

void Configure(dk6::sip::SipControl& control, const Options& options) {
  const std::vector<std::pair<std::string, std::string>> settings{
      {"gtsrv.sip.server.model", "1"},
      {"gtsrv.sip.use.nat.addr", "0"},
      {"gtsrv.sip.ip.address", options.address},
      {"gtsrv.sip.ip.port", std::to_string(options.port)},
      {"gtsrv.sip.rtpstartrange", std::to_string(options.rtp_start)},
      {"gtsrv.sip.rtpendrange", std::to_string(options.rtp_end)},
      {"gtsrv.log.level", std::to_string(options.log_level)},
      {"gtsrv.log.filename", options.log_file},
      {"gtsrv.sip.boardnum.per.server", "1"},
      {"gtsrv.sip.spannum.per.board", std::to_string(options.channels / 4)},
      {"gtsrv.sip.channum.per.span", "4"},
      {"gtsrv.sip.prefered.codec", "0,8,3"},
      {"gtsrv.sip.dtmf.method", std::to_string(options.dtmf_method)},
      {"gtsrv.sip.outbound.via.type", "0"},
      {"gtsrv.sip.outbound.via.proxy", ""},
      {"gtsrv.sip.reg.client.num", "0"},
      {"gtsrv.sip.no.audio.duration", "2000"},
      // The server asks for every packet, so the load includes that work.
      {"gtsrv.sip.on.rtp.packet", "3"},
  };
  for (const auto& [name, value] : settings) control.SetConfigValue(name, value);
}

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << kHelp;
    return 0;
  }
  std::string error;
  std::optional<Options> options = Parse(argc, argv, error);
  if (!options) {
    std::cerr << "dk6-line-test: " << error << " (see --help)\n";
    return 64;
  }
  std::signal(SIGINT, [](int) { g_stop = 1; });
  std::signal(SIGTERM, [](int) { g_stop = 1; });

  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<dk6::sip::SipControl> control = dk6::sip::MakeSipControl();
  dk6::linetest::LineTest line{*control, options->record_folder, options->prompt, std::cout};
  control->SetEvents(&line);
  if (!control->Initialize()) {
    std::cerr << "dk6-line-test: the SIP control did not initialise\n";
    return 70;
  }
  Configure(*control, *options);
  if (!control->StartServer()) {
    std::cerr << "dk6-line-test: cannot start SIP on " << options->address << ":" << options->port << "\n";
    control->Release();
    return 70;
  }
  std::cout << "ready address=" << options->address << " port=" << options->port
            << " channels=" << control->ChannelCount() << std::endl;

  const auto pass = std::chrono::milliseconds{options->pass_ms};
  const auto deadline = started + std::chrono::seconds{options->seconds};
  while (!g_stop && (options->seconds == 0 || std::chrono::steady_clock::now() < deadline)) {
    control->DeliverEvents();
    std::this_thread::sleep_for(pass);
  }
  control->StopServer();
  control->DeliverEvents();
  control->Release();

  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const double user = Seconds(usage.ru_utime);
  const double sys = Seconds(usage.ru_stime);
  std::cout << "calls offered=" << line.CallsOffered() << "\n"
            << "cpu user_s=" << user << " sys_s=" << sys << " wall_s=" << wall
            << " percent=" << (wall > 0 ? 100 * (user + sys) / wall : 0) << std::endl;
  return 0;
}
