// Loading DK6.XML: the root check, the section loaders and the caret lists.
#include <exception>

#include "foundation/config/config_fields.h"
#include "foundation/config/system_model.h"
#include "foundation/util/files.h"
#include "foundation/util/number_text.h"
#include "foundation/util/paths.h"
#include "foundation/util/text.h"
#include "foundation/xml/xml_parser.h"
#include "foundation/xml/xml_reader.h"
#include "platform/os/path_resolver.h"

namespace dk6 {
namespace {

int CaretEntry(std::string_view entry) { return StrToIntDelphi(entry).value_or(-1); }

// The entries of a "^"-terminated list; entries the text does not hold and
// characters after the last "^" leave -1.
template <size_t N>
void ReadCaretList(std::string_view text, std::array<int, N>& list) {
  list.fill(-1);
  size_t entry = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size() && entry < N; ++i) {
    if (text[i] != '^') continue;
    list[entry++] = CaretEntry(text.substr(start, i - start));
    start = i + 1;
  }
}

// Reads a record's fields from its element text, with the absent values.
class XmlFieldReader {
 public:
  explicit XmlFieldReader(std::string_view text) : text_(text) {}

  void Int(std::string_view tag, int& field, int absent) { field = XmlReadInt(tag, text_, absent); }
  void Bool(std::string_view tag, bool& field, bool absent) { field = XmlReadBool(tag, text_, absent); }
  void Float(std::string_view tag, double& field, double absent) { field = XmlReadFloat(tag, text_, absent); }
  void Text(std::string_view tag, std::string& field, std::string_view absent) {
    field = XmlReadStr(tag, text_, absent);
  }
  template <size_t N>
  void Text(std::string_view tag, FixedText<N>& field, std::string_view absent) {
    field = XmlReadStr(tag, text_, absent);
  }
  template <size_t N>
  void List(std::string_view tag, std::array<int, N>& list, bool, ListRule) {
    ReadCaretList(XmlTagText(tag, text_), list);
  }

 private:
  std::string_view text_;
};

// Walks one section element: store(inner text) for every record element.
// The section is the first element of `text`; on success `text` moves past it.
template <class Store>
bool LoadSection(std::string& status, std::string_view& text, std::string_view section, std::string_view record,
                 Store store) {
  XmlElement element = XmlParseElement(text);
  status = element.status;
  if (!element.ok() || element.name != section) return false;
  for (std::string_view rest = element.inner;;) {
    XmlElement item = XmlParseElement(rest);
    status = item.status;
    if (!item.ok()) break;
    if (item.name != record) {
      status = "TAG of " + item.name + "  Found in " + std::string(section);
      return false;
    }
    store(item.inner);
    rest = item.rest;
  }
  text = element.rest;
  return true;
}

}  // namespace

int TSystem::GetCaretFieldInt(std::string_view text, int n) {
  if (n < 0) return -1;
  int entry = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '^') continue;
    if (entry == n) return CaretEntry(text.substr(start, i - start));
    ++entry;
    start = i + 1;
  }
  return -1;
}

bool TSystem::CheckRootTags(std::string_view text) {
  try {
    XmlElement root = XmlParseElement(text);
    if (!root.ok()) {
      StatusText = root.status;
      return false;
    }
    if (root.name != "DICTALON") {
      StatusText = "Missing DICTALON Tag";
      return false;
    }
    XmlElement first = XmlParseElement(root.inner);
    if (!first.ok()) {
      StatusText = first.status;
      return false;
    }
    if (first.name != "SYSTEM") {
      StatusText = "Missing SYSTEM Tag";
      return false;
    }
    return true;
  } catch (const std::exception& error) {
    StatusText = error.what();
    return false;
  }
}

bool TSystem::LoadSystemSection(std::string_view& text) {
  XmlElement root = XmlParseElement(text);
  StatusText = root.status;
  if (!root.ok() || root.name != "DICTALON") return false;
  XmlElement system = XmlParseElement(root.inner);
  StatusText = system.status;
  if (!system.ok() || system.name != "SYSTEM") return false;
  XmlFieldReader io(system.inner);
  SystemFields(io, static_cast<TSystemSettings&>(*this), CurrentSilenceTimeout());
  text = system.rest;
  return true;
}

bool TSystem::LoadPartitions(std::string_view& text) {
  return LoadSection(StatusText, text, "PARTITIONS", "PARTITION", [this](std::string_view inner) {
    int no = XmlReadInt("NO", inner, 1);
    if (no < 1 || no > kMaxPartition) return;
    PartRecord& record = Partitions[no];
    record.InUse = true;
    XmlFieldReader io(inner);
    PartitionFields(io, record);
  });
}

bool TSystem::LoadWorkTypes(std::string_view& text) {
  int slot = 1;
  return LoadSection(StatusText, text, "WORKTYPES", "WORKTYPE", [&](std::string_view inner) {
    if (slot > kMaxWorkType) return;
    WorkRecord& record = WorkTypes[slot++];
    record.InUse = true;
    XmlFieldReader io(inner);
    WorkTypeFields(io, record);
  });
}

bool TSystem::LoadPorts(std::string_view& text) {
  std::array<bool, kPortSlots> loaded{};
  bool ok = LoadSection(StatusText, text, "PORTS", "PORT", [&](std::string_view inner) {
    int no = XmlReadInt("NO", inner, 0);
    if (no < 0 || no >= static_cast<int>(kPortSlots)) return;
    PortRec& record = Ports[no];
    record.InUse = true;
    XmlFieldReader io(inner);
    PortFields(io, record);
    loaded[no] = true;
  });
  if (ok) {
    // Ports removed from the file disappear from a reloaded model.
    for (size_t no = 0; no < kPortSlots; ++no) {
      if (!loaded[no]) Ports[no] = PortRec{};
    }
  }
  return ok;
}

bool TSystem::LoadImports(std::string_view& text) {
  size_t slot = 0;
  return LoadSection(StatusText, text, "IMPORTS", "IMPORT", [&](std::string_view inner) {
    if (slot >= kImportSlots) return;
    ImportRecord& record = Imports[slot++];
    record.InUse = true;
    XmlFieldReader io(inner);
    ImportFields(io, record);
    record.DirectoryOK = true;
    record.Problem = false;
    record.Dwell = 0;
  });
}

bool TSystem::LoadExports(std::string_view& text) {
  size_t slot = 0;
  return LoadSection(StatusText, text, "EXPORTS", "EXPORT", [&](std::string_view inner) {
    if (slot >= kExportSlots) return;
    ExportRecord& record = Exports[slot++];
    record.InUse = true;
    XmlFieldReader io(inner);
    ExportFields(io, record);
  });
}

bool TSystem::LoadWorkPools(std::string_view& text) {
  return LoadSection(StatusText, text, "WORKPOOLS", "WORKPOOL", [this](std::string_view inner) {
    int code = XmlReadInt("CODE", inner, 0);
    if (code < 1 || code > kMaxWorkPool) return;
    WorkPoolRec& record = WorkPools[code];
    record.InUse = true;
    XmlFieldReader io(inner);
    WorkPoolFields(io, record);
  });
}

// Items fill slots from 0, as they are saved from 0: the console keeps its
// first item in slot 0, and a full set of 201 items must load again whole.
bool TSystem::LoadWorkPoolItems(std::string_view& text) {
  size_t slot = 0;
  return LoadSection(StatusText, text, "WORKPOOLITEMS", "WORKPOOLITEM", [&](std::string_view inner) {
    if (slot >= kWorkPoolItemSlots) return;
    ItemRec& record = WorkPoolItems[slot++];
    record.InUse = true;
    XmlFieldReader io(inner);
    WorkPoolItemFields(io, record);
    // A single location written without its "^" still counts, and switches
    // the location filter on.
    std::string_view location = TrimView(XmlTagText("LOCATION", inner));
    if (!location.empty() && location.find('^') == std::string_view::npos) {
      ReadCaretList(std::string(location) + "^", record.LOCATION);
      record.USE_LOCATION = true;
    }
  });
}

bool TSystem::LoadPBXs(std::string_view& text) {
  size_t slot = 0;
  return LoadSection(StatusText, text, "PBXS", "PBX", [&](std::string_view inner) {
    if (slot >= kPBXSlots) return;
    PBXRecord& record = PBXs[slot++];
    record.InUse = true;
    XmlFieldReader io(inner);
    PBXFields(io, record);
  });
}

bool TSystem::ParseXML(std::string_view text) {
  InitDefaults();
  std::string_view rest = text;
  if (!LoadSystemSection(rest) || !LoadPartitions(rest) || !LoadWorkTypes(rest) || !LoadPorts(rest) ||
      !LoadImports(rest) || !LoadExports(rest) || !LoadWorkPools(rest) || !LoadWorkPoolItems(rest)) {
    return false;
  }
  LoadPBXs(rest);  // optional section
  Loaded = true;
  try {
    BuildWorkPoolFilters();
  } catch (const std::exception&) {
    // Derived data: the configuration itself is complete without them.
  }
  return true;
}

bool TSystem::ReadXMLFile(const std::string& path, std::string& text) {
  Loaded = false;
  std::string file = os::ResolveNoCase(NativePath(path));
  // Taken before the read: a file replaced during the read then still shows
  // as changed, where a later stamp would hide the new content for good.
  int64_t age = FileAgeStamp(file);
  text.clear();
  try {
    text = ReadTextFileJoined(file);
  } catch (const std::exception& error) {
    StatusText = error.what();
    return false;
  }
  if (!CheckRootTags(text)) return false;
  bool parsed = ParseXML(text);
  FileName = path;
  FileAge = age;
  if (parsed) LoadINI(file);
  return parsed;
}

std::unique_ptr<TSystem> LoadSystemFile(const std::string& path, std::string& text, std::string& status) {
  auto system = std::make_unique<TSystem>();
  bool ok = system->ReadXMLFile(path, text);
  status = system->StatusText;
  if (!ok) system.reset();
  return system;
}

std::unique_ptr<TSystem> ParseSystemText(std::string_view text, std::string& status) {
  auto system = std::make_unique<TSystem>();
  bool ok = system->CheckRootTags(text) && system->ParseXML(text);
  status = system->StatusText;
  if (!ok) system.reset();
  return system;
}

}  // namespace dk6
