// dk6-test-audio: makes and checks the mu-law files of SIP tests.
//   dk6-test-audio make SECONDS SEED FILE   generated audio (see test_audio.h)
//   dk6-test-audio compare FILE EXPECTED    exit 0 when the files are identical
//   dk6-test-audio contains FILE PART       exit 0 when PART occurs in FILE
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>

#include "foundation/util/number_text.h"
#include "tools/sip/media/test_audio.h"

namespace {

constexpr int kDifferent = 1;
constexpr int kUsage = 64;
constexpr int kFileError = 70;

bool Read(const std::string& path, std::string& bytes) {
  std::ifstream file{path, std::ios::binary};
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>{file}, std::istreambuf_iterator<char>{});
  return !file.bad();
}

int Make(const std::string& seconds_text, const std::string& seed_text, const std::string& path) {
  const auto seconds = dk6::TextToFloat(seconds_text);
  const auto seed = dk6::StrToIntDelphi(seed_text);
  if (!seconds || *seconds <= 0 || *seconds > 36000 || !seed) return kUsage;
  const auto samples = static_cast<uint32_t>(std::lround(*seconds * 8000));
  const std::string audio = dk6::testaudio::MakeTestAudio(samples, static_cast<uint32_t>(*seed));
  std::ofstream file{path, std::ios::binary | std::ios::trunc};
  file.write(audio.data(), static_cast<std::streamsize>(audio.size()));
  if (!file.flush()) {
    std::cerr << "dk6-test-audio: cannot write " << path << "\n";
    return kFileError;
  }
  return 0;
}

int Compare(const std::string& path, const std::string& expected_path) {
  std::string actual, expected;
  if (!Read(path, actual) || !Read(expected_path, expected)) {
    std::cerr << "dk6-test-audio: cannot read " << path << " or " << expected_path << "\n";
    return kFileError;
  }
  if (actual == expected) return 0;
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  std::cout << path << ": " << actual.size() << " bytes, expected " << expected.size() << "; first difference at byte "
            << (a - actual.begin()) << "\n";
  return kDifferent;
}

int Contains(const std::string& path, const std::string& part_path) {
  std::string whole, part;
  if (!Read(path, whole) || !Read(part_path, part)) {
    std::cerr << "dk6-test-audio: cannot read " << path << " or " << part_path << "\n";
    return kFileError;
  }
  auto found = std::search(whole.begin(), whole.end(), std::boyer_moore_searcher(part.begin(), part.end()));
  if (found == whole.end() && !part.empty()) {
    std::cout << path << ": " << part_path << " not found\n";
    return kDifferent;
  }
  std::cout << path << ": " << part_path << " found at byte " << (found - whole.begin()) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  int status = kUsage;
  if (command == "make" && argc == 5) status = Make(argv[2], argv[3], argv[4]);
  if (command == "compare" && argc == 4) status = Compare(argv[2], argv[3]);
  if (command == "contains" && argc == 4) status = Contains(argv[2], argv[3]);
  if (status == kUsage) {
    std::cerr << "usage: dk6-test-audio make SECONDS SEED FILE\n"
                 "       dk6-test-audio compare FILE EXPECTED   (exit 0: identical)\n"
                 "       dk6-test-audio contains FILE PART      (exit 0: PART occurs in FILE)\n";
  }
  return status;
}
