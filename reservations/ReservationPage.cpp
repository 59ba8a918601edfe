/*
 * Builds the reservation page: for each of the three channels, a three-column table (check box,
 * start time, name) filled from the page's copy of that channel's list, and a picture tab on the
 * left strip. ShowChannel swaps which table is visible and which tab is disabled, OnCommand sends
 * tab clicks to it, and resizeEvent keeps every table filling the area right of the tabs.
 * CheckedLists reads the check boxes back by row index, so row r of a table always stands for
 * entry r of its list.
 */
#include "ReservationPage.h"

#include <QHeaderView>
#include <QTableWidget>
#include <chrono>

#include "PictureLoader.h"
#include "SkinButton.h"

namespace {

// The tab's two built-in picture numbers and its vertical span; the spans stack without gaps: Tolo
// 0–93, Vexa 93–167, Duna 167–239.
struct TabLook {
  uint16_t normalPicture;
  uint16_t selectedPicture;
  int top;
  int height;
};

// By channel index: Vexa, Tolo, Duna. Tolo's tab is the top one.
constexpr std::array<TabLook, kScheduleChannels> kTabs{{
    {216, 219, 93, 74},
    {215, 218, 0, 93},
    {217, 220, 167, 72},
}};

constexpr skin::SkinColor kTabKey = skin::Rgb(0, 255, 0);
constexpr int kToloChannel = 1;

// Shows the start's hour and minute within its own day, each zero-padded to two digits; seconds
// are floored away, so 21:05:40 shows "21:05". An entry without a start gets an empty cell.
QString StartText(const ScheduleEntry& entry) {
  if (!entry.m_dtStart) return {};
  using namespace std::chrono;
  const auto day = floor<days>(*entry.m_dtStart);
  const hh_mm_ss time{floor<minutes>(*entry.m_dtStart - day)};
  return QStringLiteral("%1:%2")
      .arg(time.hours().count(), 2, 10, QLatin1Char('0'))
      .arg(time.minutes().count(), 2, 10, QLatin1Char('0'));
}

skin::PictureHandle Builtin(uint16_t number) {
  return skin::LoadBuiltinPicture(number, skin::ResourceKind::Bitmap).picture;
}

}  // namespace

ReservationPage::ReservationPage(QWidget* parent, Lists lists)
    : SettingsPage(parent), m_lists(std::move(lists)) {
  const QColor background(250, 247, 255);
  for (int channel = 0; channel < kScheduleChannels; ++channel) {
    const auto c = static_cast<size_t>(channel);
    // The row count is fixed here from the list's size, which keeps table rows and list entries
    // index for index.
    auto* view = new QTableWidget(static_cast<int>(m_lists[c].size()), 3, this);
    view->setObjectName(QStringLiteral("ReservationList%1").arg(kListIds[c]));
    view->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Time"), QStringLiteral("ProgramName")});
    view->verticalHeader()->hide();
    view->setShowGrid(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setColumnWidth(0, 20);
    view->setColumnWidth(1, 45);
    view->setColumnWidth(2, 200);
    StyleControl(view);
    for (size_t row = 0; row < m_lists[c].size(); ++row) {
      const ScheduleEntry& entry = m_lists[c][row];
      auto* box = new QTableWidgetItem;
      box->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      // Only a mark of exactly 1 starts checked; any other value shows unchecked.
      box->setCheckState(entry.m_bReserved == 1 ? Qt::Checked : Qt::Unchecked);
      const int r = static_cast<int>(row);
      view->setItem(r, 0, box);
      view->setItem(r, 1, new QTableWidgetItem(StartText(entry)));
      view->setItem(r, 2, new QTableWidgetItem(QString::fromStdString(entry.m_strName)));
      for (int column = 0; column < 3; ++column) view->item(r, column)->setBackground(background);
    }
    m_views[c] = view;

    const TabLook& look = kTabs[c];
    auto* tab = new skin::SkinButton(this, kTabIds[c]);
    tab->setGeometry(0, look.top, kTabWidth, look.height);
    m_tabs[c] = tab;
  }
  // Placement waits until every view exists, and the page opens on Tolo.
  PlaceListViews();
  ShowChannel(kToloChannel);
}

ReservationPage::~ReservationPage() = default;

void ReservationPage::ShowChannel(int channel) {
  if (channel < 0 || channel >= kScheduleChannels) return;
  m_shown = channel;
  for (int other = 0; other < kScheduleChannels; ++other) {
    const auto c = static_cast<size_t>(other);
    const bool chosen = other == channel;
    // A disabled tab is the selected one; it shows its own picture.
    const skin::PictureHandle picture =
        Builtin(chosen ? kTabs[c].selectedPicture : kTabs[c].normalPicture);
    // The same picture and key colour are given for both of the button's picture slots, so its
    // look depends only on whether it is the chosen tab.
    m_tabs[c]->SetPictures(picture, kTabKey, picture, kTabKey);
    m_tabs[c]->setEnabled(!chosen);
    m_views[c]->setVisible(chosen);
  }
}

bool ReservationPage::OnCommand(uint32_t commandId) {
  for (int channel = 0; channel < kScheduleChannels; ++channel) {
    // A tab's command id finds its channel through kTabIds; any other command goes to the base
    // page.
    if (kTabIds[static_cast<size_t>(channel)] != commandId) continue;
    ShowChannel(channel);
    return true;
  }
  return SettingsPage::OnCommand(commandId);
}

void ReservationPage::resizeEvent(QResizeEvent* event) {
  SettingsPage::resizeEvent(event);
  PlaceListViews();
}

void ReservationPage::PlaceListViews() {
  // Null slots are skipped, so a resize that arrives before all three views exist places only
  // those already made.
  for (QTableWidget* view : m_views)
    if (view) view->setGeometry(kListLeft, 0, width() - kListLeft, height());
}

ReservationPage::Lists ReservationPage::CheckedLists() const {
  // Starts from the stored copies, so only the marks differ from what the page was given.
  Lists lists = m_lists;
  for (size_t c = 0; c < lists.size(); ++c)
    for (size_t row = 0; row < lists[c].size(); ++row) {
      const QTableWidgetItem* box = m_views[c]->item(static_cast<int>(row), 0);
      // A missing check-box item counts as unchecked, giving mark 0.
      lists[c][row].m_bReserved = box && box->checkState() == Qt::Checked ? 1 : 0;
    }
  return lists;
}
