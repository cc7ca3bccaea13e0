#include "foundation/util/paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace dk6 {
namespace {

struct PathCase {
  const char* routine;
  std::function<std::string(const std::string&)> apply;
  std::string input;
  std::string expected;
};

TEST(Paths, TableOfCases) {
  auto file_name = [](const std::string& p) { return GetPathFileName(p); };
  auto folder = [](const std::string& p) { return GetPathFolder(p); };
  auto folder_part = [](const std::string& p) { return GetFolderPart(p); };
  auto strip_ext = [](const std::string& p) { return StripExtension(p); };
  auto ext3 = [](const std::string& p) { return GetExt3(p); };
  auto add_sep = [](const std::string& p) { return AddBackslash(p); };
  auto append_sep = [](const std::string& p) { return AppendBackslash(p); };
  auto strip_sep = [](const std::string& p) { return StripBackslash(p); };
  auto remove_sep = [](const std::string& p) { return RemoveTrailingBackslash(p); };
  const std::string long_name(150, 'n');

  const PathCase cases[] = {
      {"GetPathFileName", file_name, "C:\\A\\B.TXT", "B.TXT"},
      {"GetPathFileName", file_name, "/opt/dk6/Jobs/J12.WAV", "J12.WAV"},
      {"GetPathFileName", file_name, "C:FILE", "FILE"},
      {"GetPathFileName", file_name, "plain.txt", "plain.txt"},
      {"GetPathFileName", file_name, "/logs/12:30.log", "12:30.log"},  // ":" is no separator inside a name
      {"GetPathFileName", file_name, "/x/" + long_name + ".wav", long_name + ".wav"},  // never cut
      {"GetPathFolder", folder, "C:\\A\\B.TXT", "C:\\A"},
      {"GetPathFolder", folder, "C:FILE", "C:"},
      {"GetPathFolder", folder, "/opt/dk6/Bin/dk6service  ", "/opt/dk6/Bin"},
      {"GetPathFolder", folder, "/dk6service", "/"},
      {"GetPathFolder", folder, "name.txt", ""},
      {"GetFolderPart", folder_part, "  /a/b/c.txt", "/a/b"},
      {"StripExtension", strip_ext, "jobs.adt", "jobs"},
      {"StripExtension", strip_ext, "/opt/dk6.1/Jobs/J12.WAV", "/opt/dk6.1/Jobs/J12"},
      {"StripExtension", strip_ext, "/opt/dk6.1/README", "/opt/dk6.1/README"},
      {"GetExt3", ext3, "a.bc.def", "BC."},
      {"GetExt3", ext3, "J12.wave", "WAV"},
      {"GetExt3", ext3, "/opt/dk6.1/README", ""},
      {"GetExt3", ext3, "C:\\dir.x\\name", ""},
      {"AddBackslash", add_sep, "/opt/dk6  ", "/opt/dk6/"},
      {"AddBackslash", add_sep, "C:\\DK6\\", "C:\\DK6\\"},
      {"AddBackslash", add_sep, "", ""},
      {"AppendBackslash", append_sep, "  /opt ", "/opt/"},
      {"StripBackslash", strip_sep, "/opt/dk6/ ", "/opt/dk6"},
      {"StripBackslash", strip_sep, "C:\\DK6\\\\", "C:\\DK6\\"},  // one separator only
      {"RemoveTrailingBackslash", remove_sep, " /opt/dk6/", "/opt/dk6"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(c.apply(c.input), c.expected) << c.routine << "(\"" << c.input << "\")";
  }
}

TEST(Paths, AddDefaultExtUpperCasesTheNameOnly) {
  EXPECT_EQ(AddDefaultExt("jobs", "adt"), "JOBS.ADT");
  EXPECT_EQ(AddDefaultExt("jobs.x  ", "adt"), "JOBS.X");
  EXPECT_EQ(AddDefaultExt("/opt/dk6.1/db/jobs", "adt"), "/opt/dk6.1/db/JOBS.ADT");
  EXPECT_EQ(AddDefaultExt("/Home/Data/jobs", "adt"), "/Home/Data/JOBS.ADT");
}

TEST(Paths, JoinAndNativeForm) {
  EXPECT_EQ(PathJoin("/opt/dk6", "Jobs"), "/opt/dk6/Jobs");
  EXPECT_EQ(PathJoin("/opt/dk6/", "/Jobs"), "/opt/dk6/Jobs");
  EXPECT_EQ(PathJoin("", "Jobs"), "Jobs");
  EXPECT_EQ(NativePath("Public\\Requests\\a.request"), "Public/Requests/a.request");
}

}  // namespace
}  // namespace dk6
