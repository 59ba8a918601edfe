/*
 * Tests the settings dialog and its pages. The modal dialog is checked for its start page, tab
 * buttons and shaped mask. The general page's checks act at once through callbacks or follow a
 * partner check. The reservation page keeps one list per channel. The skin page scans a skins
 * folder, registers each skin under a numbered key in the config and keeps opacity in range. The
 * fixture points the config and program folders at a private folder, so skins written by one test
 * are not seen by another.
 */
#include "SettingsDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "PictureSlider.h"
#include "PlayerConfig.h"
#include "PrivateProfile.h"
#include "SkinPage.h"
#include "TestFolder.h"

namespace {

// Serves events until `done` holds, for at most 20 s (a loaded machine is slow, not stuck).
bool WaitFor(const std::function<bool()>& done) {
  // Polls instead of blocking, so the modal loop that the checks run inside keeps being served, up
  // to 20 ms per round.
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 20'000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

constexpr char kSkinKey[] = "DYNAMIC_IMAGE";

// A settings folder and a program folder of the test's own, with the skins it writes.
class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the test body makes any config object or page.
    setenv("TIVEL_CONFIG_DIR", (m_dir.path() / "config").c_str(), 1);
    setenv("TIVEL_PROGRAM_DIR", (m_dir.path() / "program").c_str(), 1);
  }
  // Only the program folder is unset; TIVEL_CONFIG_DIR stays set until the next SetUp overwrites
  // it.
  void TearDown() override { unsetenv("TIVEL_PROGRAM_DIR"); }

  void WriteSkin(const std::string& folder, const std::string& name,
                 const std::string& extra = "") {
    // Skin files are written with CRLF line ends under program/SKIN/<folder>. An empty name gives
    // a SkinName= line with no value.
    m_dir.Write("program/SKIN/" + folder + "/QuentaPlayerSkin.ini",
                "[SKINDATA]\r\nSkinName=" + name + "\r\n" + extra);
  }
  // Looks for the key, from ImageConfigFilename00 to ImageConfigFilename99 in the DYNAMIC_IMAGE
  // section, whose value is the full path of the folder's skin file. Returns empty if no key
  // matches.
  std::string KeyOf(CPlayerConfig& config, const std::string& folder) {
    const std::string path =
        (m_dir.path() / "program/SKIN" / folder / "QuentaPlayerSkin.ini").string();
    for (int i = 0; i < 100; ++i) {
      char key[32];
      std::snprintf(key, sizeof key, "ImageConfigFilename%02d", i);
      if (config.ReadIniString(kSkinKey, key, "") == path) return key;
    }
    return "";
  }

  SettingsDialogInputs Inputs(int page) {
    SettingsDialogInputs inputs;
    inputs.startPage = page;
    inputs.version = "1.2.3.4";
    return inputs;
  }

  TestFolder m_dir;
};

QStringList ComboTexts(const QComboBox& combo) {
  QStringList texts;
  for (int i = 0; i < combo.count(); ++i) texts << combo.itemText(i);
  return texts;
}

// For each start page, the checks run from a zero-delay timer that fires inside DoModal's loop and
// waits until the page is shown. They close the dialog with OK on page 1 and with Close on the
// others, so DoModal returns kIdOk or kIdCancel accordingly.
TEST_F(SettingsDialogTest, TheStartPageComesUpAfterTheDialogShowsAndHidesItsOwnTab) {
  for (int page : {0, 1, 2}) {
    SCOPED_TRACE(page);
    CPlayerConfig chosen;
    CSettingsDlg dialog(Inputs(page), chosen);
    int result = -1;
    QTimer::singleShot(0, &dialog, [&] {
      ASSERT_TRUE(WaitFor([&] { return dialog.ShownPage() == page; }));
      const uint32_t tabs[] = {CSettingsDlg::kIdTabGeneral, CSettingsDlg::kIdTabReservations,
                               CSettingsDlg::kIdTabSkin};
      // The tab button of the shown page is hidden and the other two are visible.
      for (int i = 0; i < 3; ++i) EXPECT_EQ(dialog.Control(tabs[i])->isVisible(), i != page);
      EXPECT_EQ(dialog.General().isVisible(), page == 0);
      EXPECT_EQ(dialog.Reservations().isVisible(), page == 1);
      EXPECT_EQ(dialog.Skins().isVisible(), page == 2);
      // Only the skin page's preview shows through the dialog.
      const QPoint insidePreview = skin::SkinPage::kPreviewRect.center() + dialog.Skins().pos();
      // The preview rectangle is moved into dialog coordinates by the skin page's offset. The mask
      // leaves it out only on the skin page, while (5, 200) stays inside the mask on every page.
      EXPECT_EQ(dialog.mask().contains(insidePreview), page != 2);
      EXPECT_TRUE(dialog.mask().contains(QPoint(5, 200)));
      dialog.PostCommand(page == 1 ? CSettingsDlg::kIdOk : CSettingsDlg::kIdClose);
    });
    result = dialog.DoModal();
    EXPECT_EQ(result, page == 1 ? CSettingsDlg::kIdOk : CSettingsDlg::kIdCancel);
    EXPECT_EQ(dialog.size(), QSize(348, 418));
    // At (500, 500) where the screen holds it there, else moved just far enough to show whole.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // With an available area whose right edge is 1919, x is 500. With a right edge of 799, x
    // becomes 800 - 348 = 452.
    EXPECT_EQ(dialog.pos(), QPoint(std::min(500, area.right() + 1 - 348),
                                   std::min(500, area.bottom() + 1 - 418)));
  }
}

// Auto-run and on-top call their callbacks on each click. Memo controls the sound check. Hide and
// exit act as a radio pair.
TEST_F(SettingsDialogTest, GeneralPageChecksActAtOnceOrFollowTheirPartner) {
  CPlayerConfig config;
  config.KivoMsg = 40;
  config.KivoMsg2 = 1;
  config.OnCloseType = 0;
  int autoRunResult = -2;
  std::vector<bool> topmost;
  // The auto-run result comes only from the callback. When it returns anything other than 1 it
  // sets state to 0, and the page then clears the box.
  GeneralPage page(
      nullptr, GeneralSettings::FromConfig(config, false), "9.8.7.6",
      [&](int& state, bool query) {
        EXPECT_FALSE(query);
        if (autoRunResult != 1) state = 0;
        return autoRunResult;
      },
      [&](bool on) { topmost.push_back(on); });

  QCheckBox* autoRun = page.Check(GeneralPage::kIdAutoRun);
  autoRun->click();
  EXPECT_FALSE(autoRun->isChecked()) << "a failed write clears the check again";
  autoRunResult = 1;
  autoRun->click();
  EXPECT_TRUE(autoRun->isChecked());
  EXPECT_TRUE(page.Settings().autoRun);

  page.Check(GeneralPage::kIdOnTop)->click();
  page.Check(GeneralPage::kIdOnTop)->click();
  // Two clicks give two calls: on-top is applied at each click, not on OK.
  EXPECT_EQ(topmost.size(), 2u);

  QCheckBox* memo = page.Check(GeneralPage::kIdMemo);
  QCheckBox* sound = page.Check(GeneralPage::kIdSound);
  // Checking memo clears and disables sound. Unchecking memo enables sound again but leaves it
  // unchecked.
  EXPECT_TRUE(sound->isChecked());
  memo->click();
  EXPECT_FALSE(sound->isChecked());
  EXPECT_FALSE(sound->isEnabled());
  memo->click();
  EXPECT_FALSE(sound->isChecked());
  EXPECT_TRUE(sound->isEnabled());

  QCheckBox* hide = page.Check(GeneralPage::kIdHide);
  QCheckBox* exit = page.Check(GeneralPage::kIdExit);
  exit->click();
  EXPECT_FALSE(hide->isChecked());
  EXPECT_TRUE(exit->isChecked());
  exit->click();
  EXPECT_TRUE(exit->isChecked()) << "the pair is two radio buttons: a second click keeps it";
  hide->click();
  EXPECT_TRUE(hide->isChecked());
  EXPECT_FALSE(exit->isChecked());
}

// The lists are indexed by channel. The page opens on channel 1, whose table has a check column,
// the start time as HH:MM and the name.
TEST_F(SettingsDialogTest, ReservationPageOpensOnToloAndHandsBackTheChecks) {
  ReservationPage::Lists lists;
  ScheduleEntry entry;
  entry.m_strName = "Morning";
  entry.m_strPrgID = "M";
  // Only the time of day is set, and the table shows it as 07:05.
  entry.m_dtStart = LocalTime{} + std::chrono::hours{7} + std::chrono::minutes{5};
  lists[1] = {entry, entry};
  // The second entry starts reserved, so its row comes up checked.
  lists[1][1].m_bReserved = 1;
  lists[2] = {entry};
  ReservationPage page(nullptr, lists);
  page.resize(318, 298);
  EXPECT_EQ(page.ShownChannel(), 1);
  QTableWidget* tolo = page.ListView(1);
  EXPECT_EQ(tolo->item(0, 1)->text(), "07:05");
  EXPECT_EQ(tolo->item(0, 2)->text(), "Morning");
  EXPECT_EQ(tolo->item(1, 0)->checkState(), Qt::Checked);
  // The table sits 35 pixels in from the left of the 318 by 298 page and fills the rest: 318 - 35
  // = 283.
  EXPECT_EQ(tolo->geometry(), QRect(35, 0, 283, 298));

  tolo->item(0, 0)->setCheckState(Qt::Checked);
  tolo->item(1, 0)->setCheckState(Qt::Unchecked);
  page.ShowChannel(2);
  page.ListView(2)->item(0, 0)->setCheckState(Qt::Checked);
  // CheckedLists reads the check boxes of every channel's table into m_bReserved, including a
  // table not currently shown. Channel 0 had no entries and stays empty.
  const ReservationPage::Lists checked = page.CheckedLists();
  EXPECT_EQ(checked[1][0].m_bReserved, 1);
  EXPECT_EQ(checked[1][1].m_bReserved, 0);
  EXPECT_EQ(checked[2][0].m_bReserved, 1);
  EXPECT_TRUE(checked[0].empty());
}

// With no skins found, only the built-in White is offered, and closing the page replaces the
// stored key ImageConfigFilename07 with Default.
TEST_F(SettingsDialogTest, WithoutSkinsFolderOnlyTheBuiltInSkinIsOfferedAndStoredAsDefault) {
  CPlayerConfig chosen;
  chosen.SelectSkinSet = "ImageConfigFilename07";
  skin::SkinPage page(nullptr, chosen);
  page.FillSkinList("");
  EXPECT_EQ(ComboTexts(*page.Combo()), QStringList{"White"});
  page.ClosePage();
  EXPECT_EQ(chosen.SelectSkinSet, "Default");
}

// Skin b names a file that does not decode and skin d has no name, so the list holds three entries
// with Alpha and Gamma among them.
TEST_F(SettingsDialogTest, ASkinThatDoesNotLoadWholeIsLeftOutAndTheCurrentOneStaysSelected) {
  WriteSkin("a", "Alpha");
  WriteSkin("b", "Broken", "[SKIN_FILENAME_SEL]\r\nBKMax=bad.png\r\n");
  m_dir.Write("program/SKIN/b/bad.png", "not a picture");
  WriteSkin("c", "Gamma");
  WriteSkin("d", "");  // no name: not a skin
  CPlayerConfig chosen;
  // The keys are the ones the list registers; the current skin is the third one.
  {
    skin::SkinPage first(nullptr, chosen);
    first.FillSkinList("");
  }
  chosen.SelectSkinSet = KeyOf(chosen, "c");
  ASSERT_FALSE(chosen.SelectSkinSet.empty());
  // The upper-cased key still selects Gamma. Closing the page writes back the key in its
  // registered spelling.
  for (char& ch : chosen.SelectSkinSet) ch = static_cast<char>(std::toupper(ch));

  skin::SkinPage page(nullptr, chosen);
  page.FillSkinList("");
  QStringList names = ComboTexts(*page.Combo());
  EXPECT_EQ(names.size(), 3);
  EXPECT_TRUE(names.contains("Alpha"));
  EXPECT_TRUE(names.contains("Gamma"));
  EXPECT_FALSE(names.contains("Broken"));
  EXPECT_EQ(page.Combo()->currentText(), "Gamma") << "keys compare without regard to case";
  page.ClosePage();
  EXPECT_EQ(chosen.SelectSkinSet, KeyOf(chosen, "c"));
}

// 120 skin folders give 100 keyed entries plus the built-in one, 101 in the combo; the other 20
// are not offered.
TEST_F(SettingsDialogTest, OnlyAHundredSkinsGetAKey) {
  for (int i = 0; i < 120; ++i) WriteSkin("s" + std::to_string(i), "Skin " + std::to_string(i));
  CPlayerConfig chosen;
  skin::SkinPage page(nullptr, chosen);
  page.FillSkinList("");
  EXPECT_EQ(page.Combo()->count(), 101);
}

// SetSliderPosition(400) is held to 255 by the slider itself. Through the page, positions below 30
// become 30 and those above 255 become 255, while -5 gives 255, not 30. The preview's window
// opacity follows as stored / 255.
TEST_F(SettingsDialogTest, OpacityStaysWithinThirtyAndTwoHundredFiftyFive) {
  CPlayerConfig chosen;
  chosen.nTrans = 200;
  skin::SkinPage page(nullptr, chosen);
  skin::PictureSlider* slider = page.OpacitySlider();
  EXPECT_EQ(slider->GetSliderPosition(), 200);
  slider->SetSliderPosition(400);
  EXPECT_EQ(slider->GetSliderPosition(), 255);

  const struct {
    int position;
    int stored;
  } cases[] = {{30, 30}, {29, 30}, {150, 150}, {255, 255}, {256, 255}, {-5, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    // Sent, not posted: the handler runs at once, so nTrans can be read on the next line.
    page.SendMessage(skin::kMsgSliderMoving, skin::SkinPage::kIdOpacity, c.position);
    EXPECT_EQ(chosen.nTrans, c.stored);
    EXPECT_NEAR(page.PreviewWindow()->windowOpacity(), c.stored / 255.0, 0.01);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
