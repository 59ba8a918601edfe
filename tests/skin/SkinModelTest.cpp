/*
 * Tests the skin model without a display: the colour and rectangle grammars, the element table,
 * loading of the built-in and file-based skin descriptions, the settings that remember skin paths,
 * and the search for description files. Grammar cases start from a sentinel output so the tests
 * see what a parse writes when it fails. A loaded SkinDescription keeps the built-in default for
 * every value that is absent or not understood, and lists the latter in fallbacks. Settings tests
 * remove the shared settings file before and after each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "PlayerConfig.h"
#include "SkinDescription.h"
#include "SkinFiles.h"
#include "SkinGrammar.h"
#include "TestFolder.h"

using namespace skin;

namespace {

struct ColorCase {
  const char* text;
  bool ok;
  SkinColor color;
};

TEST(SkinGrammar, ColourValues) {
  // A failed parse sets the colour to 0. Brackets are optional, and extra components or closing
  // brackets are ignored. Spaces, signs and empty or non-digit fields reject the value. Components
  // 256, 257 and 511 come out as 0, 1 and 255.
  const ColorCase cases[] = {
      {"(86,24,160)", true, Rgb(86, 24, 160)},
      {"86,24,160", true, Rgb(86, 24, 160)},
      {"(255,0,0,9)", true, Rgb(255, 0, 0)},
      {"((1,2,3)))", true, Rgb(1, 2, 3)},
      {"(256,257,511)", true, Rgb(0, 1, 255)},
      {"(99999999999999999999,0,0)", true, Rgb(255, 0, 0)},
      {"(0,0,0)", true, 0},
      {"(255, 0,0)", false, 0},
      {"(255,0)", false, 0},
      {"(-1,0,0)", false, 0},
      {"(+1,0,0)", false, 0},
      {"(1,,3)", false, 0},
      {"(a,b,c)", false, 0},
      {"", false, 0},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects this value, so a parse that left the output untouched would fail the
    // comparison.
    SkinColor color = 0x12345678;
    EXPECT_EQ(ParseSkinColor(c.text, color), c.ok);
    EXPECT_EQ(color, c.color);
  }
}

struct RectCase {
  const char* text;
  bool ok;
  SkinRect rect;
  bool trailingT;
};

TEST(SkinGrammar, RectangleValues) {
  // A failed parse zeroes the rectangle, yet a trailing T still sets the flag, as the (30,22,44)T
  // case shows. Any other trailing character is ignored and a fifth number is dropped. Negative or
  // too large numbers and spaces reject the value.
  const RectCase cases[] = {
      {"(30,22,44,36)", true, {30, 22, 44, 36}, false},
      {"(30,22,44,36)T", true, {30, 22, 44, 36}, true},
      {"(30,22,44,36)X", true, {30, 22, 44, 36}, false},
      {"30,22,44,36", true, {30, 22, 44, 3}, false},
      {"30,22,44,36T", true, {30, 22, 44, 36}, true},
      {"(1,2,3,4,5)", true, {1, 2, 3, 4}, false},
      {"(30,22,44)", false, {}, false},
      {"(30,22,44)T", false, {}, true},
      {"(-1,0,5,5)", false, {}, false},
      {"(1,2,3,99999999999)", false, {}, false},
      {"(1, 2,3,4)", false, {}, false},
      {"", false, {}, false},
      {")", false, {}, false},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.text);
    SkinRect rect{7, 7, 7, 7};
    bool trailingT = false;
    EXPECT_EQ(ParseSkinRect(c.text, rect, trailingT), c.ok);
    EXPECT_EQ(rect, c.rect);
    EXPECT_EQ(trailingT, c.trailingT);
  }
}

TEST(SkinGrammar, TrailingTFlagIsNeverCleared) {
  SkinRect rect;
  bool trailingT = true;
  // A value without T leaves a flag that is already true as it was; the parser only ever sets it.
  EXPECT_TRUE(ParseSkinRect("(1,2,3,4)", rect, trailingT));
  EXPECT_TRUE(trailingT);
}

TEST(SkinElementTable, SlotsAndNames) {
  const auto& table = SkinElementTable();
  // Unused has no row, and FindElementSpec returns the address of the table's own row.
  EXPECT_EQ(table.size(), 71u);
  EXPECT_EQ(FindElementSpec(SkinElementId::Unused), nullptr);
  // The three tray slots read one key and load icons; everything else loads bitmaps.
  for (const SkinElementSpec& row : table) {
    SCOPED_TRACE(row.name);
    bool tray = row.id == SkinElementId::Tray1 || row.id == SkinElementId::Tray2 ||
                row.id == SkinElementId::Tray3;
    EXPECT_EQ(std::string(row.name) == "Tray", tray);
    EXPECT_EQ(row.imageKind, tray ? ImageKind::Icon : ImageKind::Bitmap);
    EXPECT_EQ(FindElementSpec(row.id), &row);
  }
}

TEST(SkinDescription, BuiltinSkinTakesEveryDefault) {
  SkinDescription skin;
  EXPECT_EQ(skin.status, -1);
  ASSERT_TRUE(skin.LoadSkin(""));
  EXPECT_EQ(skin.status, 1);
  EXPECT_EQ(skin.skinName, "White");
  EXPECT_EQ(skin.programTextColor, Rgb(86, 24, 160));
  EXPECT_EQ(skin.homeUrl, "");
  EXPECT_EQ(skin.folder, "");
  EXPECT_TRUE(skin.fallbacks.empty());
  for (const SkinElementSpec& row : SkinElementTable()) {
    SCOPED_TRACE(row.name);
    const SkinElement& e = skin.Element(row.id);
    // The names cross over: hover takes the row's normalRect and normal its compactRect, just as
    // SKIN_MAX_RECT fills hover and SKIN_MIN_RECT fills normal in the fixture test below.
    EXPECT_EQ(e.hover.rect, row.normalRect);
    EXPECT_EQ(e.normal.rect, row.compactRect);
    EXPECT_EQ(e.hover.builtinImage, row.builtinHover);
    EXPECT_EQ(e.normal.builtinImage, row.builtinNormal);
    EXPECT_EQ(e.hover.color, row.color);
    EXPECT_EQ(e.normal.color, row.color);
    EXPECT_EQ(e.tip, row.tip);
    EXPECT_TRUE(e.hover.path.empty());
    EXPECT_FALSE(e.hover.trailingT);
  }
  // Negative defaults survive, as no skin file could write them.
  EXPECT_EQ(skin.Element(SkinElementId::System1).hover.rect, (SkinRect{211, -2, 224, 11}));
  EXPECT_EQ(skin.Element(SkinElementId::GoBBS).tip, kBroadcasterDomain);
}

// Each section mixes good values with ones the loader has to reject or ignore: a lower-case
// section name, a picture that does not exist, a three-number and a negative rectangle, a trailing
// X, spaced and four-number colours, and a black text colour.
constexpr char kFixtureSkin[] = R"([SKINDATA]
SkinName=Fixture
SkinHomeUrl=http://127.0.0.1/skin
ProgramTextColor=(1,2,3)

[skin_filename]
Play=play.bmp
Tray=tray.ico

[SKIN_FILENAME_SEL]
Play=missing.png
Tray=tray.ico

[SKIN_MAX_RECT]
Play=(30,22,44,36)T
Stop=(1,2,3)
Mute=(-1,0,5,5)
TOLO=(10,20,30,40)X

[SKIN_MIN_RECT]
Play=(5,6,7,8)
Stop=(9,9,19,19)T

[SKIN_TEXT]
Play=(0,0,0)
Stop=(255, 0,0)
Mute=(255,0,0,9)
Program=(1,1,1)

[SKIN_TIP]
Play=Spielen
)";

// A 2 x 1 24-bit BMP: one blue and one red pixel.
std::string TinyBmp() {
  const unsigned char bytes[] = {
      'B', 'M', 62, 0, 0, 0,   0, 0, 0, 0, 54, 0, 0, 0,                     // file header
      40,  0,   0,  0, 2, 0,   0, 0, 1, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0,  // info header
      8,   0,   0,  0, 0, 0,   0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,  //
      255, 0,   0,  0, 0, 255, 0, 0};                                       // B,G,R B,G,R pad
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(SkinDescription, FixtureSkinFolder) {
  TestFolder dir;
  std::string file = dir.Write("Fixture/QuentaPlayerSkin.ini", kFixtureSkin);
  dir.Write("Fixture/play.bmp", TinyBmp());
  SkinDescription skin;
  ASSERT_TRUE(skin.LoadSkin(file));
  EXPECT_EQ(skin.status, 1);
  EXPECT_EQ(skin.skinName, "Fixture");
  EXPECT_EQ(skin.homeUrl, "http://127.0.0.1/skin");
  EXPECT_EQ(skin.programTextColor, Rgb(1, 2, 3));
  // folder is the description file's directory with a trailing slash, so picture names are
  // appended to it directly.
  EXPECT_EQ(skin.folder, (dir.path() / "Fixture").string() + "/");

  const SkinElement& play = skin.Element(SkinElementId::Play);
  EXPECT_EQ(play.hover.rect, (SkinRect{30, 22, 44, 36}));
  // [skin_filename] is read despite its case and fills the normal picture, while SKIN_FILENAME_SEL
  // fills hover.
  EXPECT_EQ(play.normal.rect, (SkinRect{5, 6, 7, 8}));
  EXPECT_TRUE(play.hover.trailingT);
  EXPECT_EQ(play.hover.color, Rgb(0, 255, 0)) << "black from a file keeps the default";
  EXPECT_EQ(play.tip, "Spielen");
  ASSERT_TRUE(play.normal.handle);
  EXPECT_EQ(play.normal.handle->width, 2);
  EXPECT_EQ(play.normal.path, skin.folder + "play.bmp");
  // A named file that does not load gives no picture, not the built-in one.
  EXPECT_FALSE(play.hover.handle);
  EXPECT_FALSE(play.hover.loadError.empty());

  const SkinElement& stop = skin.Element(SkinElementId::Stop);
  // Stop's three-number maximum rectangle is rejected, so the built-in one stays, but its valid
  // minimum rectangle with T still sets the flag on hover.
  EXPECT_EQ(stop.hover.rect, (SkinRect{47, 22, 61, 36}));
  EXPECT_EQ(stop.normal.rect, (SkinRect{9, 9, 19, 19}));
  EXPECT_TRUE(stop.hover.trailingT) << "either rectangle sets the flag";
  EXPECT_EQ(stop.hover.color, Rgb(0, 255, 0));
  EXPECT_EQ(stop.tip, "stop");

  const SkinElement& mute = skin.Element(SkinElementId::Mute);
  // Mute's negative rectangle keeps the default, while its four-number colour is read as its first
  // three components.
  EXPECT_EQ(mute.hover.rect, (SkinRect{119, 23, 133, 34}));
  EXPECT_EQ(mute.hover.color, Rgb(255, 0, 0));
  EXPECT_EQ(skin.Element(SkinElementId::TOLO).hover.rect, (SkinRect{10, 20, 30, 40}));
  EXPECT_FALSE(skin.Element(SkinElementId::TOLO).hover.trailingT);
  // SKIN_TEXT/Program colours the Program element, separately from SKINDATA's ProgramTextColor of
  // (1,2,3).
  EXPECT_EQ(skin.Element(SkinElementId::Program).hover.color, Rgb(1, 1, 1));

  // Elements the file does not name keep their built-in pictures.
  EXPECT_TRUE(skin.Element(SkinElementId::Setting).hover.path.empty());
  EXPECT_EQ(skin.Element(SkinElementId::Setting).hover.builtinImage, 240);

  // All three tray slots read the one "Tray" key.
  for (auto id : {SkinElementId::Tray1, SkinElementId::Tray2, SkinElementId::Tray3}) {
    EXPECT_EQ(skin.Element(id).hover.path, skin.folder + "tray.ico");
    EXPECT_EQ(skin.Element(id).normal.path, skin.folder + "tray.ico");
  }

  // Values present but not understood are reported for the checker.
  auto reported = [&](const std::string& entry) {
    return std::find(skin.fallbacks.begin(), skin.fallbacks.end(), entry) != skin.fallbacks.end();
  };
  // Each entry reads section/key: value, with the value exactly as written; the checker's warning
  // lines show the same form.
  EXPECT_TRUE(reported("SKIN_MAX_RECT/Stop: (1,2,3)"));
  EXPECT_TRUE(reported("SKIN_MAX_RECT/Mute: (-1,0,5,5)"));
  EXPECT_TRUE(reported("SKIN_TEXT/Stop: (255, 0,0)"));
}

TEST(SkinDescription, SkinWithoutNameIsRejectedAndOldSkinKept) {
  TestFolder dir;
  std::string good = dir.Write("a/QuentaPlayerSkin.ini", kFixtureSkin);
  std::string nameless =
      dir.Write("b/QuentaPlayerSkin.ini", "[SKINDATA]\nSkinHomeUrl=x\n[SKIN_TIP]\nPlay=p\n");
  SkinDescription fresh;
  // A file without SkinName is refused just like a missing file, and a fresh description stays at
  // status -1.
  EXPECT_FALSE(fresh.LoadSkin(nameless));
  EXPECT_EQ(fresh.status, -1);
  EXPECT_FALSE(fresh.LoadSkin((dir.path() / "none.ini").string()));
  EXPECT_EQ(fresh.status, -1);

  SkinDescription skin;
  ASSERT_TRUE(skin.LoadSkin(good));
  // A refused load leaves the skin loaded before intact, name and element values alike.
  EXPECT_FALSE(skin.LoadSkin(nameless));
  EXPECT_EQ(skin.status, 1);
  EXPECT_EQ(skin.skinName, "Fixture");
  EXPECT_EQ(skin.Element(SkinElementId::Play).tip, "Spielen");
}

TEST(SkinDescription, ReadSkinStringOfBuiltinSkinIsEmpty) {
  SkinDescription skin;
  ASSERT_TRUE(skin.LoadSkin(""));
  // The built-in skin has no file to read, so not even the given default comes back.
  EXPECT_EQ(skin.ReadSkinString("SKINDATA", "SkinName", "dflt"), "");
}

// Settings tests share the sandbox's settings file; each starts from none.
class SkinSettings : public ::testing::Test {
 protected:
  // Every CPlayerConfig uses the one settings file, so removing it gives each test empty settings.
  void SetUp() override { std::filesystem::remove(CPlayerConfig().IniPath()); }
  void TearDown() override { std::filesystem::remove(CPlayerConfig().IniPath()); }
};

TEST_F(SkinSettings, KeyForPathTakesFirstEmptyOrEqualSlot) {
  CPlayerConfig config;
  // Slot 01 holds a.ini but 00 is empty, and the first slot that is empty or equal wins, so a.ini
  // is also written to 00. b.ini then passes the filled 00 and 01 and takes 02, and B.ini takes
  // 03.
  config.WriteIniString("DYNAMIC_IMAGE", "ImageConfigFilename01", "/skins/a.ini");
  EXPECT_EQ(SkinKeyForPath(config, "/skins/a.ini"), "ImageConfigFilename00");
  EXPECT_EQ(config.ReadIniString("DYNAMIC_IMAGE", "ImageConfigFilename00", ""), "/skins/a.ini");
  EXPECT_EQ(SkinKeyForPath(config, "/skins/a.ini"), "ImageConfigFilename00");
  EXPECT_EQ(SkinKeyForPath(config, "/skins/b.ini"), "ImageConfigFilename02");
  EXPECT_EQ(SkinKeyForPath(config, "/skins/B.ini"), "ImageConfigFilename03")
      << "paths compare case-sensitively";
}

TEST_F(SkinSettings, KeyForPathWithAllSlotsTaken) {
  CPlayerConfig config;
  // Fill every slot from 00 to 99 with a different path.
  for (int i = 0; i < 100; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "ImageConfigFilename%02d", i);
    config.WriteIniString("DYNAMIC_IMAGE", key, "/skins/" + std::to_string(i));
  }
  EXPECT_EQ(SkinKeyForPath(config, "/skins/99"), "ImageConfigFilename99");
  // An unknown path with no empty slot left gets an empty key.
  EXPECT_EQ(SkinKeyForPath(config, "/skins/new"), "");
}

TEST_F(SkinSettings, ConfiguredSkinLoads) {
  TestFolder dir;
  std::string file = dir.Write("s/QuentaPlayerSkin.ini", kFixtureSkin);
  CPlayerConfig config;
  // SelectSkinSet holds a settings key rather than a path; the value stored under that key is the
  // file that gets loaded.
  config.SelectSkinSet = SkinKeyForPath(config, file);
  SkinDescription skin;
  ApplyConfiguredSkin(config, skin);
  EXPECT_EQ(skin.skinName, "Fixture");
  EXPECT_EQ(skin.filePath, file);
}

TEST_F(SkinSettings, ConfiguredSkinRetriesWithTheSettingsFilesFirstCharacter) {
  TestFolder dir;
  std::string file = dir.Write("s/QuentaPlayerSkin.ini", kFixtureSkin);
  CPlayerConfig config;
  ASSERT_EQ(config.IniPath().string()[0], file[0]);
  // As if the skin had been registered from another drive letter.
  std::string moved = "E" + file.substr(1);
  config.SelectSkinSet = SkinKeyForPath(config, moved);
  SkinDescription skin;
  ApplyConfiguredSkin(config, skin);
  EXPECT_EQ(skin.skinName, "Fixture");
  EXPECT_EQ(skin.filePath, file);
}

TEST_F(SkinSettings, ConfiguredSkinFallsBackToBuiltin) {
  struct Case {
    const char* name;
    std::string selectSkinSet;
    std::string stored;
  };
  // Each case has to end in the built-in White skin with status 1 and no file path: no choice, the
  // Default name, a key whose file is missing, and a key never written.
  const Case cases[] = {
      {"empty choice", "", ""},
      {"Default", "Default", ""},
      {"missing file", "ImageConfigFilename00", "/nowhere/QuentaPlayerSkin.ini"},
      {"key without value", "ImageConfigFilename07", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPlayerConfig config;
    if (!c.stored.empty()) config.WriteIniString("DYNAMIC_IMAGE", c.selectSkinSet, c.stored);
    config.SelectSkinSet = c.selectSkinSet;
    SkinDescription skin;
    ApplyConfiguredSkin(config, skin);
    EXPECT_EQ(skin.status, 1);
    EXPECT_EQ(skin.skinName, "White");
    EXPECT_EQ(skin.filePath, "");
  }
}

TEST(SkinFiles, FindsDescriptionFilesUnderTheSkinsRoot) {
  TestFolder dir;
  const char* before = std::getenv("TIVEL_PROGRAM_DIR");
  std::string saved = before ? before : "";
  // SkinsRoot is TIVEL_PROGRAM_DIR with SKIN/ appended; the earlier value is put back at the end
  // of the test.
  setenv("TIVEL_PROGRAM_DIR", dir.path().c_str(), 1);
  // Only a description file named with exactly this case, one folder below the root, is found. The
  // lower-case name, the folder without one and the file at the root itself are all skipped.
  dir.Write("SKIN/one/QuentaPlayerSkin.ini", "x");
  dir.Write("SKIN/two/QuentaPlayerSkin.ini", "x");
  dir.Write("SKIN/case/quentaplayerskin.ini", "x");
  dir.Write("SKIN/empty/readme.txt", "x");
  dir.Write("SKIN/QuentaPlayerSkin.ini", "x");
  std::vector<std::string> found;
  FindSkinFiles(found, "");
  std::sort(found.begin(), found.end());
  const std::string root = (dir.path() / "SKIN").string() + "/";
  EXPECT_EQ(SkinsRoot(), root);
  EXPECT_EQ(found, (std::vector<std::string>{root + "one/QuentaPlayerSkin.ini",
                                             root + "two/QuentaPlayerSkin.ini"}));

  std::vector<std::string> one;
  // Given a folder, only that folder is searched, and its path may lack a trailing slash.
  FindSkinFiles(one, root + "two");
  EXPECT_EQ(one, (std::vector<std::string>{root + "two/QuentaPlayerSkin.ini"}));
  one.clear();
  FindSkinFiles(one, root + "case");
  EXPECT_TRUE(one.empty());

  setenv("TIVEL_PROGRAM_DIR", dir.path().c_str(), 1);
  // With the SKIN folder gone, the search finds nothing.
  std::filesystem::remove_all(dir.path() / "SKIN");
  found.clear();
  FindSkinFiles(found, "");
  EXPECT_TRUE(found.empty());
  if (before)
    setenv("TIVEL_PROGRAM_DIR", saved.c_str(), 1);
  else
    unsetenv("TIVEL_PROGRAM_DIR");
}

}  // namespace

namespace {

TEST(BuiltinSkin, EveryPictureLoadsAndFitsItsRectangle) {
  SkinDescription skin;
  ASSERT_TRUE(skin.LoadSkin(""));
  for (const SkinElementSpec& row : SkinElementTable()) {
    SCOPED_TRACE(row.name);
    const SkinElement& e = skin.Element(row.id);
    for (const SkinImage* image : {&e.hover, &e.normal}) {
      // A picture exists exactly when its built-in number is nonzero; elements whose rectangle has
      // no width are not size-checked.
      EXPECT_EQ(bool(image->handle), image->builtinImage != 0) << image->loadError;
      if (!image->handle || row.normalRect.Width() <= 0) continue;
      EXPECT_LE(image->handle->width, row.normalRect.Width());
      EXPECT_LE(image->handle->height, row.normalRect.Height());
    }
  }
  const Picture& background = *skin.Element(SkinElementId::BKMax).hover.handle;
  EXPECT_EQ(background.width, 238);
  EXPECT_EQ(background.height, 334);
  // The key colour marks the corners, so the window can be shaped.
  EXPECT_EQ(background.At(0, 0), Argb(255, 0, 255, 0));
  // The top byte is alpha, so the centre pixel is fully opaque.
  EXPECT_EQ(background.At(119, 160) >> 24, 255u);
}

TEST(BuiltinSkin, PicturesOfOtherWindowsArePresent) {
  // Pictures used by windows other than the player, loaded directly by number.
  const uint16_t bitmaps[] = {137, 146, 149, 205, 208, 209, 210, 211, 212, 213, 214, 215,
                              216, 217, 218, 219, 220, 227, 228, 238, 255, 258, 259, 1111};
  for (uint16_t number : bitmaps) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(LoadBuiltinPicture(number, ResourceKind::Bitmap).picture);
  }
  for (uint16_t number = 144; number <= 149; ++number) {
    SCOPED_TRACE(number);
    LoadedPicture icon = LoadBuiltinPicture(number, ResourceKind::Icon);
    ASSERT_TRUE(icon.picture);
    EXPECT_EQ(icon.picture->width, 32);
  }
  const LoadedPicture menu = LoadBuiltinPicture(137, ResourceKind::Bitmap);
  EXPECT_EQ(menu.picture->width, 160);
  EXPECT_EQ(menu.picture->height, 15);
  // An unknown number gives no picture.
  EXPECT_FALSE(LoadBuiltinPicture(9999, ResourceKind::Bitmap).picture);
}

}  // namespace

namespace {

// The dark skin shipped in the program folder names pictures in every format the loader
// reads; each must load.
TEST(ShippedSkin, MidnightLoadsEveryPictureItNames) {
  std::vector<std::string> files;
  FindSkinFiles(files, "");
  // The skin is picked out by its folder name from all description files under the skins root.
  auto it = std::find_if(files.begin(), files.end(), [](const std::string& f) {
    return f.ends_with("/Midnight/QuentaPlayerSkin.ini");
  });
  ASSERT_NE(it, files.end());
  SkinDescription skin;
  ASSERT_TRUE(skin.LoadSkin(*it));
  EXPECT_EQ(skin.skinName, "Midnight");
  EXPECT_TRUE(skin.fallbacks.empty()) << skin.fallbacks.front();
  std::set<std::string> formats;
  // Every picture the file names has to load, and the collected extensions show that each of the
  // six formats was read.
  for (const SkinElement& e : skin.elements) {
    for (const SkinImage* image : {&e.hover, &e.normal}) {
      if (image->path.empty()) continue;
      SCOPED_TRACE(image->path);
      EXPECT_TRUE(image->handle) << image->loadError;
      formats.insert(image->path.substr(image->path.rfind('.')));
    }
  }
  EXPECT_EQ(formats, (std::set<std::string>{".bmp", ".gif", ".ico", ".jpg", ".png", ".tif"}));
  EXPECT_EQ(skin.Element(SkinElementId::Play).tip, "Play this channel");
  EXPECT_EQ(skin.Element(SkinElementId::Play).hover.rect, (SkinRect{88, 26, 104, 42}));
  EXPECT_EQ(skin.Element(SkinElementId::BKMax).hover.handle->width, 238);
}

}  // namespace
