// DK6.INI: the INI reader and writer, the INI's place beside the XML file,
// and section Main as the model writes and reads it.
#include "foundation/config/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "foundation/config/system_model.h"
#include "tests/foundation/config/config_fixtures.h"
#include "tests/support/temp_folder.h"

namespace dk6 {
namespace {

using testing::TempFolder;

TEST(IniFile, ReadsWithWindowsRules) {
  IniFile ini = IniFile::FromText(
      "\xEF\xBB\xBF[Main]\n"
      "Alpha = one \r\n"
      "alpha=second alpha\r\n"
      "; Beta=commented\r"
      "Quoted=\"  padded  \"\n"
      "Single='x'\n"
      "Half=\"open\n"
      "Empty=\n"
      "Number= $1F\n"
      "Hex=0x10\n"
      "Word=yes\n"
      "Big=99999999999\n"
      "Two=2\n"
      "no equals sign\n"
      "  [ other ]  \n"
      "Alpha=other section\n"
      "[main]\n"
      "Gamma=in a second Main\n");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  const Case strings[] = {
      {"Main", "Alpha", "one"},           {"MAIN", "ALPHA", "one"},      {"Main", "Beta", "(default)"},
      {"Main", "Quoted", "  padded  "},   {"Main", "Single", "x"},       {"Main", "Half", "\"open"},
      {"Main", "Empty", ""},              {"Other", "alpha", "other section"},
      {"Main", "Gamma", "(default)"},     {"None", "Alpha", "(default)"}, {"Main", "no equals sign", "(default)"},
  };
  for (const Case& c : strings) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, "(default)"), c.value) << c.section << "/" << c.key;
  }
  EXPECT_EQ(ini.ReadInteger("Main", "Number", -1), 31);
  EXPECT_EQ(ini.ReadInteger("Main", "Hex", -1), 16);
  EXPECT_EQ(ini.ReadInteger("Main", "Word", -1), -1);
  EXPECT_EQ(ini.ReadInteger("Main", "Big", -1), -1);
  EXPECT_EQ(ini.ReadInteger("Main", "Empty", -1), -1);
  EXPECT_TRUE(ini.ReadBool("Main", "Two", false));
  EXPECT_TRUE(ini.ReadBool("Main", "Word", true));  // not a number: the default
  EXPECT_FALSE(ini.ReadBool("Main", "Word", false));
}

TEST(IniFile, WritesInPlaceAndLeavesEverythingElseAlone) {
  IniFile ini = IniFile::FromText(
      "; settings\n"
      "[Main]\n"
      "Keep=1\n"
      "Port=1\n"
      "\n"
      "[PathMap]\n"
      "X:=/mnt/x\n");
  ini.WriteInteger("main", "PORT", 5060);
  ini.WriteString("Main", "Added", "new\r\nInjected=1");
  ini.WriteBool("Extra", "Flag", true);
  EXPECT_EQ(ini.Text(),
            "; settings\r\n[Main]\r\nKeep=1\r\nPORT=5060\r\nAdded=newInjected=1\r\n\r\n[PathMap]\r\nX:=/mnt/x\r\n"
            "[Extra]\r\nFlag=1\r\n");
  EXPECT_EQ(ini.ReadString("Main", "Injected", "(default)"), "(default)");
}

TEST(IniFile, AFileThatCannotBeReadIsAnErrorButAMissingOneIsEmpty) {
  TempFolder dir;
  EXPECT_EQ(IniFile::Open(dir / "missing.ini").Text(), "");
  std::filesystem::create_directory(dir / "folder.ini");
  EXPECT_THROW(IniFile::Open(dir / "folder.ini"), std::system_error);
}

TEST(IniFile, SavesInOnePieceWithCrLf) {
  TempFolder dir;
  IniFile ini = IniFile::FromText("[Main]\nA=1\n");
  ini.WriteString("Main", "B", "2");
  ini.Save(dir / "X.INI");
  EXPECT_EQ(TempFolder::Read(dir / "X.INI"), "[Main]\r\nA=1\r\nB=2\r\n");
  EXPECT_EQ(testing::AllNames(dir.path()), std::vector<std::string>{"X.INI"});
}

TEST(ConfigIni, LivesBesideTheXmlFileUnderTheSameName) {
  struct Case {
    const char* xml;
    const char* ini;
  };
  const Case cases[] = {
      {"/opt/dk6/DB/DK6.XML", "/opt/dk6/DB/DK6.INI"},
      {"/home/user.name/db/dk6.xml", "/home/user.name/db/dk6.INI"},
      {"/srv/Backup/C20180504_153012.XML", "/srv/Backup/C20180504_153012.INI"},
      {"/srv/a.xml/conf.Xml", "/srv/a.xml/conf.INI"},
      {"/srv/config", "/srv/config.INI"},
      {"/srv/config.xml.bak", "/srv/config.xml.bak.INI"},
      {"DK6.XML", "DK6.INI"},
  };
  for (const Case& c : cases) EXPECT_EQ(IniPathFor(c.xml), c.ini) << c.xml;
}

TEST(ConfigIni, WritesSectionMainKeyByKeyInItsOrder) {
  TempFolder dir;
  auto system = std::make_unique<TSystem>();
  system->SaveINI(dir / "DK6.XML");
  EXPECT_EQ(TempFolder::Read(dir / "DK6.INI"),
            "[Main]\r\nGT_LOG_LEVEL=4\r\nLOCAL_NAT_ADDRESS=1\r\nMAX_JITTER_BUFFERS=0\r\nMIN_DTMF_MS=80\r\n"
            "NETWORK_BACKUP=0\r\nNETWORK_BACKUP_PATH=\r\nRTP_END=17800\r\nRTP_START=17400\r\nRTP_INACTIVITY=600\r\n"
            "SIP_AUDIO_CODEC1=0\r\nSIP_AUDIO_CODEC2=8\r\nSIP_AUDIO_CODEC3=3\r\nSIP_ADDRESS=\r\nDTMF_METHOD=1\r\n"
            "SIP_INTERNAL_PORT=8714\r\nSIP_PORT=5060\r\nSTUN_ADDRESS=\r\nWAN_ADDRESS=\r\nUSE_STUN=1\r\n"
            "SLAVE_DICTALON=0\r\nMASTER_DICTALON=0\r\nMASTER_PATH=\r\nMACHINE_NAME=\r\n");
}

TEST(ConfigIni, KeepsOtherSectionsAndKeysOfAnExistingFile) {
  TempFolder dir;
  dir.Write("DK6.INI", "[Main]\nLOCAL_KEY=kept\nsip_port=1\n\n[PathMap]\nX:=/mnt/x\n");
  auto system = std::make_unique<TSystem>();
  system->SIP_PORT = 5070;
  system->MACHINE_NAME = "CONSOLE1";
  system->SaveINI(dir / "DK6.XML");
  IniFile ini = IniFile::Open(dir / "DK6.INI");
  EXPECT_EQ(ini.ReadString("Main", "LOCAL_KEY", ""), "kept");
  EXPECT_EQ(ini.ReadInteger("Main", "SIP_PORT", 0), 5070);
  EXPECT_EQ(ini.ReadString("Main", "MACHINE_NAME", ""), "CONSOLE1");
  EXPECT_EQ(ini.ReadString("PathMap", "X:", ""), "/mnt/x");
}

TEST(ConfigIni, MissingKeysTakeTheirDefaults) {
  TempFolder dir;
  testing::SilenceTimeout silence(7);
  auto system = std::make_unique<TSystem>();
  testing::FillSettings(*system);
  ASSERT_TRUE(system->LoadINI(dir / "DK6.XML"));
  EXPECT_EQ(system->GT_LOG_LEVEL, 4);
  EXPECT_TRUE(system->LOCAL_NAT_ADDRESS);
  EXPECT_FALSE(system->MAX_JITTER_BUFFERS);
  EXPECT_EQ(system->MIN_DTMF_MS, 80);
  EXPECT_FALSE(system->NETWORK_BACKUP);
  EXPECT_EQ(system->NETWORK_BACKUP_PATH, "");
  EXPECT_EQ(system->RTP_START, 0);
  EXPECT_EQ(system->RTP_END, 0);
  EXPECT_EQ(system->RTP_INACTIVITY, 420);
  EXPECT_EQ(system->SIP_AUDIO_CODEC1, 0);
  EXPECT_EQ(system->SIP_AUDIO_CODEC2, 8);
  EXPECT_EQ(system->SIP_AUDIO_CODEC3, 3);
  EXPECT_EQ(system->SIP_ADDRESS, "");
  EXPECT_EQ(system->DTMF_METHOD, 2);
  EXPECT_EQ(system->SIP_INTERNAL_PORT, 8714);
  EXPECT_EQ(system->SIP_PORT, 5060);
  EXPECT_EQ(system->STUN_ADDRESS, kDefaultStunAddress);
  EXPECT_EQ(system->WAN_ADDRESS, "");
  EXPECT_FALSE(system->USE_STUN);
  EXPECT_FALSE(system->SLAVE_DICTALON);
  EXPECT_FALSE(system->MASTER_DICTALON);
  EXPECT_EQ(system->MASTER_PATH, "");
  EXPECT_EQ(system->MACHINE_NAME, "CONSOLE1");  // never read back
}

TEST(ConfigIni, ReadsKeysInAnyCaseFromAnIniSpelledInAnyCase) {
  TempFolder dir;
  dir.Write("dk6.ini",
            "[MAIN]\r\nuse_stun=5\r\nNetwork_Backup=yes\r\nSIP_PORT= 0x13C4 \r\nRTP_START=abc\r\n"
            "STUN_ADDRESS=\"stun.example.net\"\r\nMASTER_DICTALON=-1\r\n");
  auto system = std::make_unique<TSystem>();
  ASSERT_TRUE(system->LoadINI(dir / "DK6.XML"));
  EXPECT_TRUE(system->USE_STUN);         // any non-zero number is true
  EXPECT_FALSE(system->NETWORK_BACKUP);  // not a number: the default
  EXPECT_EQ(system->SIP_PORT, 5060);
  EXPECT_EQ(system->RTP_START, 0);
  EXPECT_EQ(system->STUN_ADDRESS, "stun.example.net");
  EXPECT_TRUE(system->MASTER_DICTALON);
}

}  // namespace
}  // namespace dk6
