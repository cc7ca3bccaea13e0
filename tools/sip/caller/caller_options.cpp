#include "tools/sip/caller/caller_options.h"

#include <algorithm>

#include "foundation/util/number_text.h"

namespace dk6::caller {

namespace {

// A key needs its length plus the three end packets' 40 ms before the next.
constexpr int kKeyGapMs = 60;

std::optional<int> NonNegative(std::string_view text) {
  std::optional<int32_t> value = StrToIntDelphi(text);
  if (!value || *value < 0) return std::nullopt;
  return *value;
}

}  // namespace

std::optional<std::vector<KeyPress>> ParseKeyList(std::string_view text) {
  std::vector<KeyPress> keys;
  for (bool more = true; more;) {
    size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    more = comma != std::string_view::npos;
    if (more) text.remove_prefix(comma + 1);
    if (item.size() < 3 || item[1] != '@') return std::nullopt;
    char key = item[0];
    if (key >= 'a' && key <= 'd') key = static_cast<char>(key - 'a' + 'A');
    std::optional<int> at = NonNegative(item.substr(2));
    if (kKeyOrder.find(key) == std::string_view::npos || !at) return std::nullopt;
    keys.push_back(KeyPress{key, *at});
  }
  return keys;
}

char VariedKey(char key, int call_number) {
  const size_t at = kKeyOrder.find(key);
  if (at == std::string_view::npos) return key;
  return kKeyOrder[(at + static_cast<size_t>(call_number)) % kKeyOrder.size()];
}

std::string ForCall(const std::string& pattern, int call_number) {
  std::string result = pattern;
  for (size_t at = result.find("%d"); at != std::string::npos; at = result.find("%d", at)) {
    std::string number = std::to_string(call_number);
    result.replace(at, 2, number);
    at += number.size();
  }
  return result;
}

ParsedOptions ParseCallerOptions(const std::vector<std::string>& args) {
  CallerOptions options;
  ParsedOptions parsed;
  auto fail = [&](std::string error) {
    parsed.error = std::move(error);
    return parsed;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      return parsed;
    }
    if (arg == "--verbose" || arg == "--vary-keys") {
      (arg == "--verbose" ? options.verbose : options.vary_keys) = true;
      continue;
    }
    if (!arg.starts_with("--")) {
      if (!options.target.empty()) return fail("more than one SIP URI: " + arg);
      options.target = arg;
      continue;
    }
    static constexpr std::string_view kValueOptions[] = {
        "--local", "--sip-port", "--rtp-port", "--rtp-range", "--from", "--calls", "--spacing", "--audio", "--lead-in",
        "--keys", "--dtmf", "--key-ms", "--record", "--sent", "--hangup-after", "--wait-bye", "--answer-timeout"};
    if (std::find(std::begin(kValueOptions), std::end(kValueOptions), arg) == std::end(kValueOptions))
      return fail("unknown option " + arg);
    if (i + 1 >= args.size()) return fail(arg + " needs a value");
    const std::string& value = args[++i];
    auto number = [&](int& field) {
      std::optional<int> n = NonNegative(value);
      if (n) field = *n;
      return n.has_value();
    };
    bool ok = true;
    int n = 0;
    if (arg == "--local") {
      options.local_address = value;
    } else if (arg == "--sip-port") {
      ok = number(options.sip_port) && options.sip_port <= 65535;
    } else if (arg == "--rtp-port") {
      ok = number(options.rtp_port) && options.rtp_port % 2 == 0 && options.rtp_port <= 65534;
    } else if (arg == "--rtp-range") {
      const size_t dash = value.find('-');
      std::optional<int> low = NonNegative(value.substr(0, dash));
      std::optional<int> high = dash == std::string::npos ? std::nullopt : NonNegative(value.substr(dash + 1));
      ok = low && high && *low >= 1024 && *high <= 65535 && *high - *low >= 4;
      if (ok) {
        options.rtp_low = *low;
        options.rtp_high = *high;
      }
    } else if (arg == "--from") {
      options.from_user = value;
      ok = !value.empty();
    } else if (arg == "--calls") {
      ok = number(options.calls) && options.calls >= 1 && options.calls <= 1000;
    } else if (arg == "--spacing") {
      ok = number(options.spacing_ms);
    } else if (arg == "--audio") {
      options.audio_path = value;
    } else if (arg == "--lead-in") {
      ok = number(options.lead_in_ms);
    } else if (arg == "--keys") {
      std::optional<std::vector<KeyPress>> keys = ParseKeyList(value);
      ok = keys.has_value();
      if (keys) options.keys = *keys;
    } else if (arg == "--dtmf") {
      if (value == "rfc4733") options.dtmf = DtmfMethod::kRfc4733;
      else if (value == "info") options.dtmf = DtmfMethod::kInfo;
      else if (value == "inband") options.dtmf = DtmfMethod::kInband;
      else ok = false;
    } else if (arg == "--key-ms") {
      ok = number(options.key_ms) && options.key_ms >= 20 && options.key_ms <= 5000;
    } else if (arg == "--record") {
      options.record_path = value;
    } else if (arg == "--sent") {
      options.sent_path = value;
    } else if (arg == "--hangup-after") {
      ok = number(n);
      options.hangup_after_ms = n;
    } else if (arg == "--wait-bye") {
      ok = number(n);
      options.wait_bye_ms = n;
    } else {  // --answer-timeout
      ok = number(options.answer_timeout_ms) && options.answer_timeout_ms > 0;
    }
    if (!ok) return fail("bad value for " + arg + ": " + value);
  }
  if (options.target.empty()) return fail("no SIP URI to call");
  if (!options.target.starts_with("sip:")) return fail("not a SIP URI: " + options.target);
  if (options.hangup_after_ms && options.wait_bye_ms) return fail("--hangup-after and --wait-bye exclude each other");
  if (options.rtp_port && options.rtp_port + 2 * (options.calls - 1) > 65534)
    return fail("--rtp-port leaves no room for " + std::to_string(options.calls) + " calls");

  std::sort(options.keys.begin(), options.keys.end(),
            [](const KeyPress& a, const KeyPress& b) { return a.at_ms < b.at_ms; });
  for (size_t k = 1; k < options.keys.size(); ++k) {
    if (options.keys[k].at_ms < options.keys[k - 1].at_ms + options.key_ms + kKeyGapMs)
      return fail("keys closer than --key-ms + " + std::to_string(kKeyGapMs) + " ms");
  }
  const std::optional<int> end_by = options.hangup_after_ms ? options.hangup_after_ms : options.wait_bye_ms;
  if (end_by && !options.keys.empty() && options.keys.back().at_ms + options.key_ms + kKeyGapMs > *end_by)
    return fail("a key is due after the call ends");
  parsed.options = std::move(options);
  return parsed;
}

std::string CallerHelp() {
  return R"(Usage: dk6-test-caller [options] SIP-URI

Calls SIP-URI (e.g. sip:dictate@127.0.0.1:5060), sends audio
and keys, records what it hears and hangs up. Test peer for the dictation
server; it speaks PCMU (8 kHz mu-law) with telephone-event.

  --local ADDR         local address for SIP and RTP (default 127.0.0.1)
  --sip-port N         local SIP port (default: any free port)
  --rtp-port N         first local RTP port, even; call k uses N+2(k-1)
                       (default: any free even port of --rtp-range)
  --rtp-range LOW-HIGH the ports [LOW, HIGH) for RTP when --rtp-port is not
                       given (default 10000-60000)
  --from USER          user name in From; %d is the call number (default caller%d)
  --calls N            calls placed together, numbered 1..N (default 1, at most
                       1000)
  --spacing MS         time between the starts of the calls (default 0)
  --audio FILE         headerless 8 kHz mu-law file sent as PCMU, 20 ms packets
                       in real time; %d is the call number. Sending stops at
                       the end of the file (a short last packet is padded with
                       0xFF).
  --lead-in MS         time from the answer to the first audio packet (default 0)
  --keys LIST          keys to send, KEY@MS[,KEY@MS...] with MS counted from the
                       answer, e.g. 1@2000,#@2500; keys 0-9 * # A-D
  --vary-keys          call n sends each key moved n places along
                       0123456789*#ABCD (call 1 sends 2 for 1, * for 9), so
                       each call's keys can be told apart
  --dtmf METHOD        rfc4733 (default: telephone-event packets next to the
                       audio), info (SIP INFO application/dtmf-relay) or inband
                       (tones in place of the audio)
  --key-ms MS          length of each key (default 100; 20 to 5000)
  --record FILE        write the PCMU audio heard, placed by RTP timestamp (short
                       gaps filled with 0xFF); %d is the call number
  --sent FILE          write the audio payload sent, in order; %d is the call
                       number
  --hangup-after MS    hang up MS after the answer
  --wait-bye MS        wait up to MS after the answer for the far end to hang
                       up, then hang up
                       (default for both: hang up 1000 ms after the last audio
                       packet or key)
  --answer-timeout MS  cancel a call not answered within MS (default 10000)
  --verbose            progress on stderr
  --help               this text

One line per call on stdout, e.g.
  call=1 from=caller1 answered=yes status=200 ended=caller keys=2/2 sent=48000 heard=47840
(ended: caller, far-end or none).

Exit status, the highest over all calls:
  0   answered; hung up by the caller; every key sent
  1   answered; hung up by the far end after every key was sent
  2   answered; hung up by the far end before every key was sent
  3   answered; hung up by the caller; some key could not be sent (no
      telephone-event in the answer, INFO refused)
  4   not answered (rejected, failed, or no answer in time)
  64  bad command line
  70  cannot set up (sockets, files)
)";
}

}  // namespace dk6::caller
