// A Windows-style INI file: "[section]" lines and "key=value" lines, section
// and key names matched without regard to case, the first match winning.
// Reading trims blanks around names and values and drops one pair of
// matching quotes around a value; lines starting with ";" are comments.
// Writing changes a key's line in place, or adds the key at the end of its
// section (creating the section at the end of the file), and leaves every
// other line as it was. The file is written with CR LF line ends, in one
// piece through a temporary file, so a reader never sees half of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dk6 {

class IniFile {
 public:
  IniFile() = default;

  // The file's lines (any line ends; leading UTF-8 byte-order marks are
  // skipped). A missing file reads as empty; any other read error raises
  // std::system_error, so that a later Save cannot wipe a file it could not
  // read.
  static IniFile Open(const std::string& path);
  static IniFile FromText(std::string_view text);

  // The value of the first matching key; the default when the section or
  // the key is missing (an empty value is returned as empty).
  std::string ReadString(std::string_view section, std::string_view key, std::string_view default_value) const;
  // The value as an integer (blanks, sign, "$" or "0x" hex; 32 bits); the
  // default when missing or not a number.
  int ReadInteger(std::string_view section, std::string_view key, int default_value) const;
  // True for any non-zero integer; the default when missing or not a number.
  bool ReadBool(std::string_view section, std::string_view key, bool default_value) const;

  // CR and LF are removed from names and values: they would split the line.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" or "0"

  // The whole file, every line ended by CR LF.
  std::string Text() const;
  // Replaces the file atomically; raises std::system_error on failure.
  void Save(const std::string& path) const;

 private:
  // Index of the section's header line; npos when missing.
  size_t FindSection(std::string_view section) const;
  // Index of the key's line within the section starting after `header`;
  // npos when missing.
  size_t FindKey(size_t header, std::string_view key) const;

  std::vector<std::string> lines_;
};

}  // namespace dk6
