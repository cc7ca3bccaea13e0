// Command line of the test caller.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dk6::caller {

enum class DtmfMethod { kRfc4733, kInfo, kInband };

struct KeyPress {
  char key = 0;
  int at_ms = 0;  // from the answer
};

struct CallerOptions {
  std::string target;               // SIP URI called
  std::string local_address = "127.0.0.1";
  int sip_port = 0;                 // 0: any free port
  int rtp_port = 0;                 // first RTP port (even); 0: any free port of the range
  int rtp_low = 10000;              // the range of RTP ports [low, high)
  int rtp_high = 60000;
  std::string from_user = "caller%d";
  int calls = 1;
  int spacing_ms = 0;               // between the starts of the calls
  std::string audio_path;           // headerless 8 kHz mu-law sent to the far end
  int lead_in_ms = 0;               // from the answer to the first audio packet
  std::vector<KeyPress> keys;
  bool vary_keys = false;           // call n sends each key moved n places along kKeyOrder
  DtmfMethod dtmf = DtmfMethod::kRfc4733;
  int key_ms = 100;
  std::string record_path;          // what is heard, as mu-law
  std::string sent_path;            // the audio payload actually sent
  std::optional<int> hangup_after_ms;
  std::optional<int> wait_bye_ms;
  int answer_timeout_ms = 10000;
  bool verbose = false;
};

// The keys in the order of their telephone-event codes.
inline constexpr std::string_view kKeyOrder = "0123456789*#ABCD";

// The key call n sends in place of key when --vary-keys is given.
char VariedKey(char key, int call_number);

// Parsed options, or the text of the first error.
struct ParsedOptions {
  std::optional<CallerOptions> options;
  std::string error;
  bool help = false;
};

ParsedOptions ParseCallerOptions(const std::vector<std::string>& args);

// The "--keys" list: KEY@MS[,KEY@MS...] with keys 0-9 * # A-D.
std::optional<std::vector<KeyPress>> ParseKeyList(std::string_view text);

// A path with "%d" replaced by the call number (1-based).
std::string ForCall(const std::string& pattern, int call_number);

std::string CallerHelp();

// Exit statuses: what happened to the call (the highest over all calls).
inline constexpr int kExitHungUpByCaller = 0;     // answered; we hung up; every key sent
inline constexpr int kExitHungUpByFarEnd = 1;     // answered; the far end hung up after every key was sent
inline constexpr int kExitFarEndHungUpEarly = 2;  // answered; the far end hung up before every key was sent
inline constexpr int kExitKeysNotSent = 3;        // answered; we hung up; some key could not be sent
inline constexpr int kExitNotAnswered = 4;        // rejected, failed, or no answer in time
inline constexpr int kExitUsage = 64;
inline constexpr int kExitSetupFailed = 70;       // sockets, files

}  // namespace dk6::caller
