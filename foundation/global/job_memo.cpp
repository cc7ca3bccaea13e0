#include "foundation/global/job_memo.h"

#include <array>
#include <cstdio>
#include <string>

namespace dk6 {
namespace {

constexpr size_t kMemoLineMax = 80;  // characters before the CR LF
constexpr size_t kMemoBlockMax = 249;

std::string MemoLine(std::string_view text, TDateTime when) {
  const DateTimeParts p = DecodeDateTime(when);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d %02d:%02d:%02d ", p.month, p.day, p.year % 100, p.hour,
                p.minute, p.second);
  std::string line = stamp;
  line.append(text);
  if (line.size() > kMemoLineMax) line.resize(kMemoLineMax);
  return line + "\r\n";
}

}  // namespace

void AppendJobMemo(TZqaAdsTable& jobs, std::string_view text, TDateTime when) {
  try {
    const std::string line = MemoLine(text, when);
    std::array<TField*, 4> fields{&jobs.FieldByName("m1"), &jobs.FieldByName("m2"), &jobs.FieldByName("m3"),
                                  &jobs.FieldByName("m4")};
    std::array<std::string, 4> blocks;
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = fields[i]->AsString();

    bool placed = false;
    for (size_t i = 0; i < blocks.size() && !placed; ++i) {
      const bool next_empty = i + 1 == blocks.size() || blocks[i + 1].empty();
      if (blocks[i].size() + line.size() <= kMemoBlockMax && next_empty) {
        blocks[i] += line;
        placed = true;
      }
    }
    if (!placed) {
      for (size_t i = 0; i + 1 < blocks.size(); ++i) blocks[i] = blocks[i + 1];
      blocks.back() = line;
    }
    for (size_t i = 0; i < blocks.size(); ++i) fields[i]->SetAsString(blocks[i]);
  } catch (...) {
    // The history is a courtesy: a failure must never stop the job's own update.
  }
}

}  // namespace dk6
