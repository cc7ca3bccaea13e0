#!/usr/bin/env bash
# Load test of the SIP control: N simultaneous calls on 127.0.0.1, each
# sending its own generated audio and four keys, against dk6-line-test, which
# answers, plays a prompt, records every call and logs every key. Checks that
# every recording is byte-identical to what its caller sent, that every key
# arrived on the caller's channel in order, and that every caller heard the
# prompt; reports the harness's CPU use as % of one core while the calls run
# (the goal is at most 15 % for 100 calls).
#
#   tools/sip/load/load_test.sh            100 calls of 60 s (the full run)
#   tools/sip/load/load_test.sh --short    5 calls of 5 s (CI)
#
# Options:
#   --calls N          calls placed together
#   --seconds S        audio per call (the call lasts about S + 2 s)
#   --dtmf METHOD      rfc4733 (default), info or inband
#   --build DIR        build folder holding tools/sip/... (default: build/)
#   --line-test FILE / --caller FILE / --audio-tool FILE
#                      the programs, when not in the build folder
#   --port N           SIP port of the harness (default: one at random)
#   --keep             keep the work folder (always kept when a check fails)
# Exit status: 0 when every check passed, 1 when one failed, 2 on bad usage
# or when a program is missing or does not start.
set -euo pipefail

repo="$(cd "$(dirname "$0")/../../.." && pwd)"
calls=100
seconds=60
dtmf=rfc4733
build="$repo/build"
line_test=""
caller=""
audio_tool=""
port=""
keep=0

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit "${1:-2}"; }

while [[ $# -gt 0 ]]; do
  case "$1" in
    --short) calls=5; seconds=5 ;;
    --calls) calls="$2"; shift ;;
    --seconds) seconds="$2"; shift ;;
    --dtmf) dtmf="$2"; shift ;;
    --build) build="$2"; shift ;;
    --line-test) line_test="$2"; shift ;;
    --caller) caller="$2"; shift ;;
    --audio-tool) audio_tool="$2"; shift ;;
    --port) port="$2"; shift ;;
    --keep) keep=1 ;;
    --help|-h) usage 0 ;;
    *) usage ;;
  esac
  shift
done
[[ "$calls" =~ ^[0-9]+$ && "$calls" -ge 1 && "$seconds" =~ ^[0-9]+$ && "$seconds" -ge 3 ]] || usage
case "$dtmf" in rfc4733) method=2 ;; info) method=1 ;; inband) method=0 ;; *) usage ;; esac
line_test="${line_test:-$build/tools/sip/line_test/dk6-line-test}"
caller="${caller:-$build/tools/sip/caller/dk6-test-caller}"
audio_tool="${audio_tool:-$build/tools/sip/media/dk6-test-audio}"
for program in "$line_test" "$caller" "$audio_tool"; do
  [[ -x "$program" ]] || { echo "load_test: missing program $program (build it first)" >&2; exit 2; }
done

channels=$(( (calls + 3) / 4 * 4 ))
fixed_port="$port"

work="$(mktemp -d /tmp/dk6-load.XXXXXX)"
mkdir -p "$work/rec"
harness_pid=""
cleanup() {
  [[ -n "$harness_pid" ]] && kill "$harness_pid" 2>/dev/null || true
  if [[ "$keep" -eq 0 ]]; then rm -rf "$work"; else echo "work folder kept: $work"; fi
}
trap cleanup EXIT

# --- media: a prompt, and each call's own audio ---
"$audio_tool" make 2 0 "$work/prompt.ul"
for ((i = 1; i <= calls; i++)); do "$audio_tool" make "$seconds" "$i" "$work/audio-$i.ul"; done

# Four keys spread over the audio; --vary-keys makes each call's keys its own.
# The lead-in lets the harness start its recording before the audio comes.
lead_in=1000
span=$(( seconds * 1000 ))
key_list="1@$(( lead_in + span / 5 )),5@$(( lead_in + 2 * span / 5 )),9@$(( lead_in + 3 * span / 5 )),#@$(( lead_in + 4 * span / 5 ))"
order="0123456789*#ABCD"
expected_keys() {  # the keys call $1 sends
  local keys="" k
  for k in 1 5 9 '#'; do
    local at="${order%%"$k"*}"
    keys+="${order:$(( (${#at} + $1) % 16 )):1}"
  done
  echo "$keys"
}

# --- the harness ---
# Ports at random, so that runs in parallel with other tests are unlikely to
# meet (another try when they do); the callers' RTP ports lie above the
# harness's range.
start_harness() {
  port="${fixed_port:-$(( 20000 + RANDOM % 4000 * 2 ))}"
  rtp_start=$(( 30000 + RANDOM % 20 * 1000 ))
  rtp_end=$(( rtp_start + 2 * channels + 8 ))
  caller_rtp="$(( rtp_end + 100 ))-$(( rtp_end + 4100 ))"
  "$line_test" --port "$port" --rtp-start "$rtp_start" --rtp-end "$rtp_end" \
    --channels "$channels" --dtmf-method "$method" --record-dir "$work/rec" --play "$work/prompt.ul" \
    --log "$work/control.log" --log-level 2 > "$work/harness.log" 2> "$work/harness.err" &
  harness_pid=$!
  for ((wait = 0; wait < 100; wait++)); do
    grep -q '^ready' "$work/harness.log" 2>/dev/null && return 0
    kill -0 "$harness_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$harness_pid" 2>/dev/null || true
  harness_pid=""
  return 1
}
for ((attempt = 1; ; attempt++)); do
  start_harness && break
  if [[ "$attempt" -ge 3 ]]; then
    echo "load_test: the harness did not start:" >&2
    cat "$work/harness.err" >&2
    keep=1
    exit 2
  fi
done

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
clock_ticks=$(getconf CLK_TCK)
ticks_before=$(cpu_ticks "$harness_pid")
time_before=$(date +%s.%N)

echo "load_test: $calls calls of ${seconds} s on 127.0.0.1:$port, keys by $dtmf"
set +e
"$caller" --calls "$calls" --from "load%d" --sip-port 0 --rtp-range "$caller_rtp" \
  --audio "$work/audio-%d.ul" --lead-in "$lead_in" --keys "$key_list" --vary-keys --dtmf "$dtmf" \
  --record "$work/heard-%d.ul" --sent "$work/sent-%d.ul" --hangup-after $(( lead_in + span + 1000 )) \
  --answer-timeout 10000 "sip:dictate@127.0.0.1:$port" > "$work/callers.log" 2> "$work/callers.err"
caller_status=$?
set -e
sleep 1  # the harness takes up the last hang-ups
ticks_after=$(cpu_ticks "$harness_pid")
time_after=$(date +%s.%N)
kill -TERM "$harness_pid"
set +e
wait "$harness_pid"
harness_status=$?
set -e
harness_pid=""

# --- checks ---
failures=0
fail() { echo "FAIL: $*"; failures=$(( failures + 1 )); }

[[ "$caller_status" -eq 0 ]] || fail "the callers ended with status $caller_status (see callers.log)"
[[ "$harness_status" -eq 0 ]] || fail "the harness ended with status $harness_status (see harness.err)"
good=0
for ((i = 1; i <= calls; i++)); do
  line=$(grep "^call=$i " "$work/callers.log" || true)
  if [[ "$line" != *"answered=yes"* ]]; then fail "call $i: $line"; continue; fi
  call=$(sed -n "s/^offered ch=[0-9]* call=\([0-9]*\) caller=load$i@.*/\1/p" "$work/harness.log" | head -1)
  if [[ -z "$call" ]]; then fail "call $i: not offered to the harness"; continue; fi
  ok=1
  if ! "$audio_tool" compare "$work/rec/call-$call.ul" "$work/sent-$i.ul" > "$work/compare-$i.txt"; then
    fail "call $i: recording differs: $(cat "$work/compare-$i.txt")"; ok=0
  fi
  if ! cmp -s "$work/sent-$i.ul" "$work/audio-$i.ul" && [[ "$dtmf" != inband ]]; then
    fail "call $i: the caller did not send its whole audio"; ok=0
  fi
  keys=$(sed -n "s/^keyup ch=[0-9]* call=$call key=\(.\) .*/\1/p" "$work/harness.log" | tr -d '\n')
  want=$(expected_keys "$i")
  [[ "$keys" == "$want" ]] || { fail "call $i: keys '$keys', sent '$want'"; ok=0; }
  if ! "$audio_tool" contains "$work/heard-$i.ul" "$work/prompt.ul" > /dev/null; then
    fail "call $i: the prompt did not arrive whole"; ok=0
  fi
  good=$(( good + ok ))
done

cpu=$(awk -v t0="$ticks_before" -v t1="$ticks_after" -v hz="$clock_ticks" -v s0="$time_before" -v s1="$time_after" \
  'BEGIN { printf "%.1f", 100 * (t1 - t0) / hz / (s1 - s0) }')
echo "load_test: $good of $calls calls passed every check"
echo "load_test: harness CPU while the calls ran: $cpu % of one core (goal for 100 calls: at most 15 %)"
grep '^cpu ' "$work/harness.log" | sed 's/^/load_test: harness over its whole run: /' || true
if [[ "$failures" -gt 0 ]]; then
  keep=1
  exit 1
fi
