#include "foundation/config/ini_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "foundation/util/number_text.h"
#include "foundation/util/text.h"
#include "platform/os/file_ops.h"
#include "platform/os/name_match.h"
#include "platform/os/unique_fd.h"

namespace dk6 {
namespace {

constexpr size_t npos = std::string::npos;

// The name of a section header line, without brackets and blanks; false for
// any other line.
bool SectionName(std::string_view line, std::string_view& name) {
  std::string_view text = TrimView(line);
  if (text.empty() || text.front() != '[') return false;
  text.remove_prefix(1);
  name = TrimView(text.substr(0, text.find(']')));
  return true;
}

// Key and value of a "key=value" line; false for comments, section headers
// and lines without "=".
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view text = TrimView(line);
  if (text.empty() || text.front() == ';' || text.front() == '[') return false;
  size_t equals = text.find('=');
  if (equals == std::string_view::npos) return false;
  key = TrimView(text.substr(0, equals));
  value = TrimView(text.substr(equals + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return true;
}

std::string WithoutLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c != '\r' && c != '\n') result += c;
  }
  return result;
}

std::string ReadWholeFile(const std::string& path) {
  os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    throw std::system_error(errno, std::generic_category(), "Unable to read " + path);
  }
  std::string data;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw std::system_error(errno, std::generic_category(), "Unable to read " + path);
    if (got == 0) break;
    data.append(buffer, static_cast<size_t>(got));
  }
  return data;
}

}  // namespace

IniFile IniFile::Open(const std::string& path) { return FromText(ReadWholeFile(path)); }

IniFile IniFile::FromText(std::string_view text) {
  while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  IniFile ini;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    ini.lines_.emplace_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return ini;
}

size_t IniFile::FindSection(std::string_view section) const {
  std::string_view want = TrimView(section);
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    if (SectionName(lines_[i], name) && os::SameNameNoCase(name, want)) return i;
  }
  return npos;
}

size_t IniFile::FindKey(size_t header, std::string_view key) const {
  std::string_view want = TrimView(key);
  for (size_t i = header + 1; i < lines_.size(); ++i) {
    std::string_view name, value;
    if (SectionName(lines_[i], name)) break;
    if (KeyValue(lines_[i], name, value) && os::SameNameNoCase(name, want)) return i;
  }
  return npos;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view default_value) const {
  size_t header = FindSection(section);
  size_t line = header == npos ? npos : FindKey(header, key);
  if (line == npos) return std::string(default_value);
  std::string_view name, value;
  KeyValue(lines_[line], name, value);
  return std::string(value);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int default_value) const {
  size_t header = FindSection(section);
  size_t line = header == npos ? npos : FindKey(header, key);
  if (line == npos) return default_value;
  std::string_view name, value;
  KeyValue(lines_[line], name, value);
  return StrToIntDelphi(value).value_or(default_value);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool default_value) const {
  return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::string clean_section = WithoutLineBreaks(TrimView(section));
  std::string line = WithoutLineBreaks(TrimView(key)) + "=" + WithoutLineBreaks(value);
  size_t header = FindSection(clean_section);
  if (header == npos) {
    lines_.push_back("[" + clean_section + "]");
    lines_.push_back(std::move(line));
    return;
  }
  size_t existing = FindKey(header, key);
  if (existing != npos) {
    lines_[existing] = std::move(line);
    return;
  }
  // After the section's last non-blank line, so the blank line that usually
  // separates it from the next section stays in place.
  size_t end = header + 1;
  std::string_view name;
  while (end < lines_.size() && !SectionName(lines_[end], name)) ++end;
  while (end > header + 1 && TrimView(lines_[end - 1]).empty()) --end;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), std::move(line));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, IntToText(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void IniFile::Save(const std::string& path) const { os::WriteFileAtomic(path, Text()); }

}  // namespace dk6
