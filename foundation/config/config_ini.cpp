// Section Main of the INI file beside DK6.XML.
#include "foundation/config/config_fields.h"
#include "foundation/config/ini_file.h"
#include "foundation/config/system_model.h"
#include "foundation/util/paths.h"
#include "platform/os/path_resolver.h"

namespace dk6 {
namespace {

constexpr std::string_view kSection = "Main";

class IniFieldReader {
 public:
  explicit IniFieldReader(const IniFile& ini) : ini_(ini) {}

  void Int(std::string_view key, int& field, int absent) { field = ini_.ReadInteger(kSection, key, absent); }
  void Bool(std::string_view key, bool& field, bool absent) { field = ini_.ReadBool(kSection, key, absent); }
  void Text(std::string_view key, std::string& field, std::string_view absent) {
    field = ini_.ReadString(kSection, key, absent);
  }
  void WriteOnlyText(std::string_view, const std::string&) {}

 private:
  const IniFile& ini_;
};

class IniFieldWriter {
 public:
  explicit IniFieldWriter(IniFile& ini) : ini_(ini) {}

  void Int(std::string_view key, int value, int) { ini_.WriteInteger(kSection, key, value); }
  void Bool(std::string_view key, bool value, bool) { ini_.WriteBool(kSection, key, value); }
  void Text(std::string_view key, std::string_view value, std::string_view) { ini_.WriteString(kSection, key, value); }
  void WriteOnlyText(std::string_view key, std::string_view value) { ini_.WriteString(kSection, key, value); }

 private:
  IniFile& ini_;
};

std::string IniFileBeside(const std::string& xml_path) { return os::ResolveNoCase(IniPathFor(NativePath(xml_path))); }

}  // namespace

bool TSystem::LoadINI(const std::string& xml_path) {
  IniFile ini;
  try {
    ini = IniFile::Open(IniFileBeside(xml_path));
  } catch (const std::exception&) {
    // An unreadable INI reads like a missing one: every key takes its default.
  }
  IniFieldReader io(ini);
  IniFields(io, static_cast<TSystemSettings&>(*this), CurrentSilenceTimeout());
  return true;
}

void TSystem::SaveINI(const std::string& xml_path) const {
  std::string path = IniFileBeside(xml_path);
  IniFile ini = IniFile::Open(path);
  IniFieldWriter io(ini);
  IniFields(io, static_cast<const TSystemSettings&>(*this), 0);
  ini.Save(path);
}

}  // namespace dk6
