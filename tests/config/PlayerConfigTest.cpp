/*
 * Checks that CPlayerConfig reads Tivel.INI from the folder named by TIVEL_CONFIG_DIR and writes
 * it back. Each test gets a fresh TestFolder, so nothing is shared between tests. The constructor
 * loads the file, falling back to defaults for missing, damaged or unreadable content.
 * SaveSettings and SavePlayerPosition write the file only after a successful load, and they write
 * given keys in a given order. Some fields change on load, such as KivoMsg 10 and the 16-bit
 * fields, and some are never written or only written when non-empty.
 */
#include "PlayerConfig.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "AtomicFile.h"
#include "PrivateProfile.h"
#include "ProgramPaths.h"
#include "TestFolder.h"

namespace {

// Points the settings folder at a fresh temporary folder for one test.
class PlayerConfigTest : public ::testing::Test {
 protected:
  // TIVEL_CONFIG_DIR is set before any CPlayerConfig is built, because the constructor picks its
  // file path from it (see IniPath below).
  void SetUp() override { setenv("TIVEL_CONFIG_DIR", m_dir.Path().c_str(), 1); }
  std::filesystem::path Ini() const { return m_dir / "Tivel.INI"; }
  void WriteIni(const std::string& text) const {
    ASSERT_TRUE(platform::WriteFileAtomically(Ini(), text));
  }
  std::string IniText() const {
    std::string text;
    platform::ReadWholeFile(Ini(), text);
    return text;
  }
  TestFolder m_dir;
};

// With no file, every field has its default, and loading alone does not create the file.
TEST_F(PlayerConfigTest, MissingFileGivesEveryDefault) {
  CPlayerConfig cfg;
  EXPECT_EQ(cfg.IniPath(), Ini());
  EXPECT_EQ(cfg.MoveFree, 0);
  EXPECT_EQ(cfg.Admin, 0);
  EXPECT_EQ(cfg.OnCloseType, 0);
  EXPECT_EQ(cfg.OnUseRec, 0);
  EXPECT_EQ(cfg.OnTop, 1);
  EXPECT_EQ(cfg.SelChannel, 0);
  EXPECT_EQ(cfg.ShowType, 1);
  EXPECT_EQ(cfg.KivoMsg, 40);  // the default 10 is itself turned into 40
  EXPECT_EQ(cfg.KivoMsg2, 1);
  EXPECT_EQ(cfg.Playercx, 0);
  EXPECT_EQ(cfg.Playercy, 0);
  EXPECT_EQ(cfg.Volume, 50);
  EXPECT_EQ(cfg.Id, "");
  EXPECT_EQ(cfg.Pw, "");
  EXPECT_EQ(cfg.Id2, "");
  EXPECT_EQ(cfg.Pw2, "");
  EXPECT_EQ(cfg.Sn, "");
  EXPECT_EQ(cfg.Save, 0);
  EXPECT_EQ(cfg.SelectSkinSet, "");
  EXPECT_EQ(cfg.nTrans, 235);
  EXPECT_EQ(cfg.NoSavedLogin, 1);
  EXPECT_EQ(cfg.PortableId, "");
  EXPECT_EQ(cfg.PortableDrive, "");
  EXPECT_FALSE(std::filesystem::exists(Ini())) << "loading never creates the file";
}

// Keys are written with CRLF line ends in a fixed order, and setup= holds the program's own path.
// Volume and position are absent, and ID2/PW2 are not written when empty.
TEST_F(PlayerConfigTest, SaveWritesTheKeysInTheirOrder) {
  CPlayerConfig cfg;
  cfg.Id = "demo";
  cfg.Pw = "scrambled";
  cfg.SaveSettings();
  std::string setup = platform::ProgramPath().string();
  EXPECT_EQ(IniText(),
            "[SETTING]\r\nMOVEFREE=0\r\nOnUseRec=0\r\nOnCloseType=0\r\nOnTop=1\r\n"
            "SelChannel=0\r\nShowType=1\r\nKivoMsg=40\r\nKivoMsg2=1\r\nsetup=" +
                setup +
                "\r\n[LOGIN]\r\nID=demo\r\nSN=\r\nSAVE=0\r\nPW=scrambled\r\n"
                "[DYNAMIC_IMAGE]\r\nSelectSkinSet=\r\nnTrans=235\r\n");
  struct stat st {};
  ASSERT_EQ(stat(Ini().c_str(), &st), 0);
  // The saved file is readable and writable by the owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds the log-on credentials";
}

struct KivoMsgCase {
  const char* stored;
  int16_t loaded;
};

TEST_F(PlayerConfigTest, KivoMsgTenBecomesFortyAndIsSavedSo) {
  // Only a stored 10 changes: it loads as 40, and saving writes 40 back. Other values, including
  // 0, pass through unchanged.
  const KivoMsgCase cases[] = {{"10", 40}, {"0", 0}, {"40", 40}, {"5", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteIni(std::string("[SETTING]\nKivoMsg=") + c.stored + "\n");
    CPlayerConfig cfg;
    EXPECT_EQ(cfg.KivoMsg, c.loaded);
    cfg.SaveSettings();
    EXPECT_EQ(config::ReadProfileInt(Ini(), "SETTING", "KivoMsg", -99), c.loaded);
  }
}

TEST_F(PlayerConfigTest, ShowTypeMinusOneSurvivesARestart) {
  {
    CPlayerConfig cfg;
    cfg.ShowType = -1;
    cfg.SaveSettings();
  }
  CPlayerConfig cfg;
  // -1 round-trips through the file unchanged.
  EXPECT_EQ(cfg.ShowType, -1);
}

// Time-shift turned off because the hub could not be made is off for the run only; a choice
// the listener makes afterwards is saved as made.
TEST_F(PlayerConfigTest, TimeShiftOffForTheRunKeepsTheStoredChoice) {
  struct Case {
    const char* name;
    int stored;
    int chosenAfterwards;  // -1: none
    int saved;
  };
  for (const Case& c : {Case{"OnStaysOnInTheFile", 1, -1, 1}, Case{"OffStaysOff", 0, -1, 0},
                        Case{"ChosenOffAfterwards", 1, 0, 0}}) {
    SCOPED_TRACE(c.name);
    WriteIni("[SETTING]\r\nOnUseRec=" + std::to_string(c.stored) + "\r\n");
    {
      CPlayerConfig cfg;
      cfg.TurnOffRecForRun();
      EXPECT_EQ(cfg.OnUseRec, 0);
      if (c.chosenAfterwards >= 0) cfg.ChooseOnUseRec(static_cast<int16_t>(c.chosenAfterwards));
      cfg.SaveSettings();
    }
    CPlayerConfig cfg;
    EXPECT_EQ(cfg.OnUseRec, c.saved);
  }
}

TEST_F(PlayerConfigTest, ShortFieldsAreCutTo16Bits) {
  // ShowType and SelChannel are cut to 16 bits: 65535 becomes -1, and 70000 minus 65536 gives
  // 4464. OnTop keeps 70000, and Volume keeps its negative value.
  WriteIni("[SETTING]\nShowType=65535\nSelChannel=70000\nOnTop=70000\nVolume=-3\n");
  CPlayerConfig cfg;
  EXPECT_EQ(cfg.ShowType, -1);
  EXPECT_EQ(cfg.SelChannel, 4464);
  EXPECT_EQ(cfg.OnTop, 70000);
  EXPECT_EQ(cfg.Volume, -3);
}

TEST_F(PlayerConfigTest, SecondLoginIsKeptWhenEmptyAndAdminIsNeverWritten) {
  // Admin is only read. Empty ID2 and PW2 leave the stored values in place, and a non-empty one
  // replaces them. The ID present here makes NoSavedLogin 0.
  WriteIni("[SETTING]\nADMIN=1\n[LOGIN]\nID=a\nID2=old2\nPW2=oldpw2\n");
  CPlayerConfig cfg;
  EXPECT_EQ(cfg.Admin, 1);
  EXPECT_EQ(cfg.NoSavedLogin, 0);
  cfg.Id2.clear();
  cfg.Pw2.clear();
  cfg.Admin = 0;
  cfg.SaveSettings();
  EXPECT_EQ(config::ReadProfileString(Ini(), "LOGIN", "ID2", ""), "old2");
  EXPECT_EQ(config::ReadProfileString(Ini(), "LOGIN", "PW2", ""), "oldpw2");
  EXPECT_EQ(config::ReadProfileInt(Ini(), "SETTING", "ADMIN", 0), 1);
  cfg.Id2 = "new2";
  cfg.SaveSettings();
  EXPECT_EQ(config::ReadProfileString(Ini(), "LOGIN", "ID2", ""), "new2");
}

TEST_F(PlayerConfigTest, PositionAndVolumeReachTheFileOnlyThroughSavePlayerPosition) {
  CPlayerConfig cfg;
  cfg.Volume = 80;
  cfg.Playercx = 300;
  cfg.SaveSettings();
  EXPECT_EQ(config::ReadProfileString(Ini(), "SETTING", "Volume", "absent"), "absent");
  EXPECT_EQ(config::ReadProfileString(Ini(), "SETTING", "Playercx", "absent"), "absent");
  // SavePlayerPosition writes Playercx, Playercy and Volume from its first two arguments and the
  // current Volume. It then writes the SaveSettings keys, which OnTop=1 shows.
  cfg.SavePlayerPosition(-20, 15, 200, 400);
  EXPECT_EQ(config::ReadProfileInt(Ini(), "SETTING", "Playercx", 0), -20);
  EXPECT_EQ(config::ReadProfileInt(Ini(), "SETTING", "Playercy", 0), 15);
  EXPECT_EQ(config::ReadProfileInt(Ini(), "SETTING", "Volume", 0), 80);
  EXPECT_EQ(config::ReadProfileInt(Ini(), "SETTING", "OnTop", 0), 1) << "then SaveSettings";
  CPlayerConfig reloaded;
  EXPECT_EQ(reloaded.Playercx, -20);
  EXPECT_EQ(reloaded.Volume, 80);
}

TEST_F(PlayerConfigTest, DamagedFilesLoadWithDefaults) {
  const std::string huge(512 * 1024, 'v');  // within the file limit, far beyond a value's
  const std::string damaged[] = {
      std::string("\x00\x01\x02\xff\xfe[SETTING\n=\n==\n[]\n", 22),
      "[SETTING]\nShowType=abc\nOnTop\nVolume==7\n",
      "[LOGIN]\nID=" + huge + "\n[SETTING]\nShowType=2\n",
      "[SETTING]\nShowType=2\nShowType=0\n[SETTING]\nShowType=1\n",
  };
  // Expected ShowType for each file in turn. Binary noise keeps the default 1, "abc" reads as 0,
  // and the huge ID is cut while ShowType=2 is still read. With duplicates, the first value in the
  // first section wins.
  const int16_t expectedShowType[] = {1, 0, 2, 2};
  for (size_t i = 0; i < std::size(damaged); ++i) {
    SCOPED_TRACE(i);
    WriteIni(damaged[i]);
    CPlayerConfig cfg;
    EXPECT_EQ(cfg.ShowType, expectedShowType[i]);
    // An over-long value is cut to at most 1023 characters.
    EXPECT_LE(cfg.Id.size(), 1023u);
    EXPECT_EQ(cfg.nTrans, 235);
  }
}

TEST_F(PlayerConfigTest, AFileThatCannotBeReadGivesDefaultsIsReportedAndIsNotWritten) {
  // Too large to be settings, a folder in the file's place, and the readable files of the
  // table above, which report nothing.
  const std::string tooLarge =
      "[SETTING]\nShowType=2\n[LOGIN]\nID=" + std::string(2 * 1024 * 1024, 'v') + "\n";
  // A file over the size limit loads as defaults, LoadProblem reports "File too large", and
  // neither save below writes it, so its text is unchanged.
  WriteIni(tooLarge);
  {
    CPlayerConfig cfg;
    EXPECT_EQ(cfg.ShowType, 1);
    EXPECT_NE(cfg.LoadProblem().find("File too large"), std::string::npos) << cfg.LoadProblem();
    cfg.ShowType = 0;
    cfg.SaveSettings();
    cfg.SavePlayerPosition(1, 2, 3, 4);
  }
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(Ini(), text));
  EXPECT_EQ(text, tooLarge);

  std::filesystem::remove(Ini());
  // A folder where the file should be loads as defaults and is reported as "Is a directory";
  // saving leaves the folder in place.
  std::filesystem::create_directory(Ini());
  {
    CPlayerConfig cfg;
    EXPECT_EQ(cfg.Volume, 50);
    EXPECT_NE(cfg.LoadProblem().find("Is a directory"), std::string::npos) << cfg.LoadProblem();
    cfg.SaveSettings();
  }
  EXPECT_TRUE(std::filesystem::is_directory(Ini()));
  std::filesystem::remove(Ini());

  WriteIni(std::string("\x00\x01\x02\xff\xfe[SETTING\n=\n", 12));
  // Damaged but readable content reports no problem.
  EXPECT_EQ(CPlayerConfig().LoadProblem(), "");
}

TEST_F(PlayerConfigTest, UnwritableFolderChangesNothingAndReportsNothing) {
  TestFolder other;
  ASSERT_TRUE(platform::WriteFileAtomically(other / "blocker", "x"));
  // The settings folder is a regular file, so both writes fail silently and the blocker keeps its
  // content.
  setenv("TIVEL_CONFIG_DIR", (other / "blocker").c_str(), 1);
  CPlayerConfig cfg;
  cfg.SavePlayerPosition(1, 2, 3, 4);
  cfg.WriteInstanceHandle(1234);
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(other / "blocker", text));
  EXPECT_EQ(text, "x");
}

struct HandleCase {
  uint32_t handle;
  const char* encoded;
};

TEST_F(PlayerConfigTest, HandleIsWrittenInTheStructEncoding) {
  const HandleCase cases[] = {
      {0x00000000, "0000000000"},
      {0x00001234, "3412000046"},
      {0x12345678, "7856341214"},
      {0xFFFFFFFF, "FFFFFFFFFC"},
  };
  // Each case uses a fresh object and reads HANDLE back as exact ten-character text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoded);
    CPlayerConfig cfg;
    cfg.WriteInstanceHandle(c.handle);
    EXPECT_EQ(config::ReadProfileString(Ini(), "SETTING", "HANDLE", ""), c.encoded);
  }
}

}  // namespace
