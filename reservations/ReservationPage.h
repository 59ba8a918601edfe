#pragma once

#include <array>
#include <vector>

#include "ScheduleEntry.h"
#include "ScheduleStore.h"
#include "SettingsPage.h"

class QTableWidget;

namespace skin {
class SkinButton;
}

// The reservation page of the settings dialog (page 164): the three full schedules as lists
// with a check box per programme, one channel shown at a time behind three picture tabs
// along the left edge. It works on copies of the lists; when the page goes, every row's
// check is copied back into its entry's mark (`Lists()`).
class ReservationPage : public skin::SettingsPage {
  Q_OBJECT

 public:
  using Lists = std::array<std::vector<ScheduleEntry>, kScheduleChannels>;

  // List views by channel index (Vexa, Tolo, Duna) and the tab buttons.
  static constexpr std::array<uint32_t, kScheduleChannels> kListIds{1004, 1003, 1005};
  static constexpr std::array<uint32_t, kScheduleChannels> kTabIds{1058, 1059, 1061};
  static constexpr int kTabWidth = 34;
  static constexpr int kListLeft = 35;

  ReservationPage(QWidget* parent, Lists lists);
  ~ReservationPage() override;

  // Shows channel `channel`'s list: its tab is disabled (the selected look), the others
  // enabled. The page opens on Tolo.
  void ShowChannel(int channel);
  int ShownChannel() const { return m_shown; }
  QTableWidget* ListView(int channel) const { return m_views[static_cast<size_t>(channel)]; }

  // The lists with each entry's mark taken from its row's check as it is now.
  Lists CheckedLists() const;

 protected:
  bool OnCommand(uint32_t commandId) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Every list view fills the page right of the tabs.
  void PlaceListViews();

  Lists m_lists;
  std::array<QTableWidget*, kScheduleChannels> m_views{};
  std::array<skin::SkinButton*, kScheduleChannels> m_tabs{};
  int m_shown = -1;
};
