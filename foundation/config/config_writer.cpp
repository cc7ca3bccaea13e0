// Saving DK6.XML and its dated copy (the INI beside each: config_ini.cpp).
#include <cstdio>
#include <exception>
#include <span>
#include <utility>

#include "foundation/config/config_fields.h"
#include "foundation/config/system_model.h"
#include "foundation/util/files.h"
#include "foundation/util/number_text.h"
#include "foundation/util/paths.h"
#include "foundation/xml/xml_writer.h"
#include "platform/os/path_resolver.h"

namespace dk6 {
namespace {

// Appends a record's fields to the file text.
class XmlFieldWriter {
 public:
  explicit XmlFieldWriter(std::string& out) : out_(out) {}

  void Int(std::string_view tag, int value, int) { out_ += XmlIntTag(tag, value); }
  void Bool(std::string_view tag, bool value, bool) { out_ += XmlBoolTag(tag, value); }
  void Float(std::string_view tag, double value, double) { out_ += XmlFloatTag(tag, value); }
  void Text(std::string_view tag, std::string_view value, std::string_view) { out_ += XmlStrTag(tag, value); }
  // "12^40^": the entries the rule keeps, each ended by "^"; empty when the
  // list's switch is off.
  template <size_t N>
  void List(std::string_view tag, const std::array<int, N>& list, bool written, ListRule rule) {
    out_ += '<';
    out_ += tag;
    out_ += '>';
    for (int value : written ? std::span<const int>(list) : std::span<const int>()) {
      if (value > 0 || (rule == ListRule::kZeroOrMore && value == 0)) {
        out_ += IntToText(value);
        out_ += '^';
      }
    }
    out_ += "</";
    out_ += tag;
    out_ += ">\r\n";
  }

 private:
  std::string& out_;
};

void Open(std::string& out, std::string_view tag) {
  out += '<';
  out += tag;
  out += ">\r\n";
}

void Close(std::string& out, std::string_view tag, bool line_end = true) {
  out += "</";
  out += tag;
  out += '>';
  if (line_end) out += "\r\n";
}

// One record element per slot in use, lowest slot first.
template <class Array, class Fields>
void WriteRecords(std::string& out, const Array& slots, size_t first, std::string_view tag, Fields fields) {
  for (size_t slot = first; slot < slots.size(); ++slot) {
    if (!slots[slot].InUse) continue;
    Open(out, tag);
    fields(slot, slots[slot]);
    Close(out, tag);
  }
}

}  // namespace

bool TSystem::SaveToXMLText(std::string& text) { return SaveToXMLText(text, Now()); }

bool TSystem::SaveToXMLText(std::string& text, TDateTime now) {
  text.clear();
  try {
    SaveTime = now;
    TIMESTAMP = DateTimeText(now);
    std::string out;
    out.reserve(1 << 20);
    XmlFieldWriter io(out);
    Open(out, "DICTALON");

    Open(out, "SYSTEM");
    SystemFields(io, std::as_const(static_cast<TSystemSettings&>(*this)), 0);
    Close(out, "SYSTEM");

    Open(out, "PARTITIONS");
    WriteRecords(out, Partitions, 1, "PARTITION", [&](size_t no, const PartRecord& record) {
      out += XmlIntTag("NO", static_cast<int64_t>(no));
      PartitionFields(io, record);
    });
    Close(out, "PARTITIONS");

    Open(out, "WORKTYPES");
    WriteRecords(out, WorkTypes, 1, "WORKTYPE", [&](size_t, const WorkRecord& record) { WorkTypeFields(io, record); });
    Close(out, "WORKTYPES");

    Open(out, "PORTS");
    WriteRecords(out, Ports, 0, "PORT", [&](size_t no, const PortRec& record) {
      out += XmlIntTag("NO", static_cast<int64_t>(no));
      PortFields(io, record);
    });
    Close(out, "PORTS", false);  // the IMPORTS tag follows on the same line

    Open(out, "IMPORTS");
    WriteRecords(out, Imports, 0, "IMPORT", [&](size_t, const ImportRecord& record) { ImportFields(io, record); });
    Close(out, "IMPORTS");

    Open(out, "EXPORTS");
    WriteRecords(out, Exports, 0, "EXPORT", [&](size_t, const ExportRecord& record) { ExportFields(io, record); });
    Close(out, "EXPORTS");

    Open(out, "WORKPOOLS");
    WriteRecords(out, WorkPools, 1, "WORKPOOL", [&](size_t code, const WorkPoolRec& record) {
      out += XmlIntTag("CODE", static_cast<int64_t>(code));
      WorkPoolFields(io, record);
    });
    Close(out, "WORKPOOLS");

    Open(out, "WORKPOOLITEMS");
    // From slot 0: the console keeps its first item there.
    WriteRecords(out, WorkPoolItems, 0, "WORKPOOLITEM",
                 [&](size_t, const ItemRec& record) { WorkPoolItemFields(io, record); });
    Close(out, "WORKPOOLITEMS");

    Open(out, "PBXS");
    WriteRecords(out, PBXs, 0, "PBX", [&](size_t, const PBXRecord& record) { PBXFields(io, record); });
    Close(out, "PBXS", false);

    out += "\r\n";
    Close(out, "DICTALON");
    text = std::move(out);
    return true;
  } catch (const std::exception&) {
    text.clear();
    return false;
  }
}

void TSystem::SaveWithBackup(const std::string& backup_folder, const std::string& config_folder,
                             const std::string& file_name) {
  SaveWithBackup(backup_folder, config_folder, file_name, Now());
}

void TSystem::SaveWithBackup(const std::string& backup_folder, const std::string& config_folder,
                             const std::string& file_name, TDateTime now) {
  std::string text;
  if (!SaveToXMLText(text, now)) return;
  DateTimeParts t = DecodeDateTime(SaveTime);
  char backup_name[40];
  std::snprintf(backup_name, sizeof backup_name, "C%04d%02d%02d_%02d%02d%02d.XML", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  ForceDir(backup_folder);
  std::string backup_file = os::ResolveNoCase(PathJoin(NativePath(backup_folder), backup_name));
  std::string config_file = os::ResolveNoCase(PathJoin(NativePath(config_folder), NativePath(file_name)));
  SaveTextFileSafe(backup_file, text);
  SaveTextFileSafe(config_file, text);
  FileAge = FileAgeStamp(config_file);
  SaveINI(config_file);
  SaveINI(backup_file);
}

}  // namespace dk6
