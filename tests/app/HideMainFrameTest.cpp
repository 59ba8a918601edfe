/*
 * Tests CHideMainFrame, built with an injected exit callback: the exit command and ending popup,
 * the DSP switch in the current user's registry store, loading reservations from Tivel.INI into
 * the schedule and arming their timers, and the settings dialog's reservation page. Each test uses
 * its own TIVEL_CONFIG_DIR and starts with the DSP key deleted. A table test checks
 * PlayerAtStartUp.
 */
#include "HideMainFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTimer>
#include <chrono>
#include <optional>
#include <vector>

#include "AtomicFile.h"
#include "PrivateProfile.h"
#include "ProgramPaths.h"
#include "RegistryStore.h"
#include "SettingsDlg.h"
#include "TestApp.h"
#include "TestFolder.h"

namespace {

class HideMainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    setenv("TIVEL_CONFIG_DIR", m_dir.Path().c_str(), 1);
    // Deleting the key first gives each test the "no key" start that the plug-in switch test
    // depends on.
    platform::RegistryStore::CurrentUser().DeleteKey(kSpoolaxDspConfigKey);
  }
  std::optional<std::string> DspEnabled() const {
    return platform::RegistryStore::CurrentUser().ReadString(kSpoolaxDspConfigKey, "Enabled");
  }
  TestFolder m_dir;
};

TEST_F(HideMainFrameTest, ExitWithoutPlayerWindowClosesStartsThePopupAndEndsWithStatusOne) {
  std::optional<int> exitCode;
  int popupStarts = 0;
  // The launcher only starts a popup file that exists (see the missing-popup test in
  // TrayMenuTest), so an empty executable is written first.
  ASSERT_TRUE(platform::WriteFileAtomically(m_dir / "velumo", "", 0755));
  CHideMainFrame frame(
      [&](int code) { exitCode = code; },
      EndingPopupLauncher([&](const std::filesystem::path&) { return ++popupStarts > 0; }, {},
                          m_dir / "velumo"));
  EXPECT_FALSE(frame.isVisible());
  frame.PostCommand(CHideMainFrame::kCmdExit);
  QElapsedTimer clock;
  clock.start();
  while (!exitCode && clock.elapsed() < 2000) QCoreApplication::processEvents();
  ASSERT_EQ(exitCode, 1);
  EXPECT_EQ(popupStarts, 1) << "exiting always starts the ending popup";
  EXPECT_FALSE(std::filesystem::exists(m_dir / "Tivel.INI"))
      << "without a player window there is no position to save";
}

// The frame writes Enabled=true only into a key that already exists, never creating one, and
// writes false when it is destroyed.
TEST_F(HideMainFrameTest, PlugInSwitchIsSetOnlyWhereTheMediaPlayerKeptIt) {
  {
    CHideMainFrame frame([](int) {});
    EXPECT_FALSE(DspEnabled()) << "no key, no value";
  }
  EXPECT_FALSE(platform::RegistryStore::CurrentUser().KeyExists(kSpoolaxDspConfigKey));

  ASSERT_TRUE(platform::RegistryStore::CurrentUser().CreateKey(kSpoolaxDspConfigKey));
  {
    CHideMainFrame frame([](int) {});
    EXPECT_EQ(DspEnabled(), "true");
  }
  EXPECT_EQ(DspEnabled(), "false") << "switched off when the frame goes away";
}

// Tolo's full schedule of two programmes, at 08:00 on the server's and the local clock.
CScheduleStore ToloSchedule() {
  using namespace std::chrono;
  const LocalTime now = local_days{2006y / July / 28} + 8h;
  return CScheduleStore(
      [](const std::string& request, std::string& text) -> long {
        if (request.rfind("/player/schedule.asp?type=Tolo&ALL=ON", 0) != 0) return 0;
        text =
            "2006-07-28 08:00:00\r\n"
            "1\t20060728\t090000\tNews\tS\tH\tON\tNEWS9\r\n"
            "1\t20060728\t230000\tLate\tS\tH\tON\tLATE\r\n";
        return static_cast<long>(text.size());
      },
      [now] { return now; });
}

TEST_F(HideMainFrameTest, ReservationsOfTheSettingsFileAreArmedOnTheWindowsOwnTimers) {
  // Only NEWS9 is marked reserved, so exactly one timer is expected to be armed.
  ASSERT_TRUE(platform::WriteFileAtomically(m_dir / "Tivel.INI",
                                            "[RESV_1]\r\nNEWS9=1\r\nLATE=0\r\n", 0600));
  CHideMainFrame frame([](int) {});
  frame.m_Schedule = ToloSchedule();

  frame.LoadSchedule();
  EXPECT_EQ(frame.m_Schedule.List(ScheduleList::Full, 1)[0].m_bReserved, 1);
  EXPECT_EQ(frame.m_Schedule.List(ScheduleList::Full, 1)[1].m_bReserved, 0);
  // Three passes check that scheduling again does not arm a timer twice: ArmedTimers must still
  // hold a single entry.
  for (int pass = 0; pass < 3; ++pass) frame.ScheduleReservations();
  EXPECT_TRUE(frame.TimerArmed(1225));
  EXPECT_FALSE(frame.TimerArmed(1226));
  EXPECT_EQ(frame.Reservations().ArmedTimers(), std::vector<uint32_t>{1225});
}

TEST_F(HideMainFrameTest, ReservingOnTheReservationPageStoresTheMarksAndArmsTheTimer) {
  CHideMainFrame frame([](int) {});
  frame.m_Schedule = ToloSchedule();
  frame.LoadSchedule();
  ASSERT_FALSE(frame.TimerArmed(1225));

  // Cancel runs first, then OK: Cancel must keep the tick in memory but leave the file and the
  // timer alone, and OK then stores the mark and arms the timer.
  for (const int result : {CSettingsDlg::kIdCancel, CSettingsDlg::kIdOk}) {
    SCOPED_TRACE(result);
    // OpenSettings returns only after the dialog closes, so the edit is queued beforehand on a
    // zero timer that fires inside the dialog's event loop, ticks the second row and posts the
    // result.
    QTimer::singleShot(0, &frame, [&] {
      CSettingsDlg* dialog = frame.SettingsDialog();
      ASSERT_NE(dialog, nullptr);
      QTableWidget* tolo = dialog->Reservations().ListView(1);
      ASSERT_EQ(tolo->rowCount(), 2);
      tolo->item(1, 0)->setCheckState(Qt::Checked);
      dialog->PostCommand(static_cast<uint32_t>(result));
    });
    frame.OpenSettings(1);
    EXPECT_EQ(frame.SettingsDialog(), nullptr);
    EXPECT_EQ(frame.m_Schedule.List(ScheduleList::Full, 1)[1].m_bReserved, 1)
        << "the page's checks stay in memory, also after Cancel";
    const std::string stored =
        config::ReadProfileString(m_dir / "Tivel.INI", "RESV_1", "LATE", "(none)");
    EXPECT_EQ(stored, result == CSettingsDlg::kIdOk ? "1" : "(none)");
    EXPECT_EQ(frame.TimerArmed(1225), result == CSettingsDlg::kIdOk);
  }
  // OK also writes NEWS9=0 for the unticked row, although nothing stored it before, so every row
  // of the page gets a value.
  EXPECT_EQ(config::ReadProfileString(m_dir / "Tivel.INI", "RESV_1", "NEWS9", "(none)"), "0");
}

// A stored showType of -1 starts the player in the tray when there is a tray icon and minimised
// when there is none; 0, 1 and 2 show the window.
TEST(PlayerAtStartUp, StoredHiddenLeavesTheTrayIconOrMinimisesWithoutOne) {
  const struct {
    int showType;
    bool tray;
    StartUpLook look;
  } cases[] = {
      {-1, true, StartUpLook::TrayOnly}, {-1, false, StartUpLook::Minimised},
      {0, true, StartUpLook::Shown},     {1, false, StartUpLook::Shown},
      {2, true, StartUpLook::Shown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.showType) + (c.tray ? " tray" : " no tray"));
    EXPECT_EQ(PlayerAtStartUp(c.showType, c.tray), c.look);
  }
}

}  // namespace
