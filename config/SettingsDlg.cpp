/*
 * Builds the settings dialog from a table of picture buttons and three pages, then runs it in a
 * nested event loop. DoModal shows it and starts a timer, OnTimer shows the start page, OnCommand
 * switches pages or ends, and End closes the pages, hides the window and quits the loop.
 * ClosePages runs at most once and copies the reservation checks before the skin page closes.
 * ShowPage also reshapes the window mask, cutting a rounded hole over the skin preview.
 */
#include "SettingsDlg.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <algorithm>

#include "PictureLoader.h"
#include "RoundRectRegion.h"
#include "SkinButton.h"
#include "SkinPage.h"
#include "WindowDrag.h"

namespace {

constexpr skin::SkinColor kKey = skin::Rgb(0, 255, 0);
constexpr int kPreviewCorner = 2 * 4;  // the hole's corners: radius 4
constexpr QPoint kDialogPosition{500, 500};
constexpr QSize kDialogSize{348, 418};

struct ButtonRow {
  uint32_t id;
  uint16_t normal;
  uint16_t pressed;
  QRect rect;
};

// One row per button, with the rect in dialog coordinates; the three tabs sit side by side 106
// wide and give the same picture for normal and pressed.
constexpr ButtonRow kButtons[] = {
    {CSettingsDlg::kIdTabGeneral, 208, 208, {15, 46, 106, 26}},
    {CSettingsDlg::kIdTabReservations, 209, 209, {121, 46, 106, 26}},
    {CSettingsDlg::kIdTabSkin, 210, 210, {227, 46, 106, 26}},
    {CSettingsDlg::kIdOk, 211, 228, {151, 382, 55, 24}},
    {CSettingsDlg::kIdCancel, 212, 227, {211, 382, 55, 24}},
    {CSettingsDlg::kIdHelp, 149, 238, {271, 382, 68, 24}},
    {CSettingsDlg::kIdClose, 213, 214, {323, 30, 11, 12}},
};

skin::PictureHandle Builtin(uint16_t number) {
  return skin::LoadBuiltinPicture(number, skin::ResourceKind::Bitmap).picture;
}

}  // namespace

CSettingsDlg::CSettingsDlg(SettingsDialogInputs inputs, CPlayerConfig& skinConfig)
    : SkinnedWindow(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_inputs(std::move(inputs)) {
  setWindowTitle(QStringLiteral("환경설정"));
  // Closing must not delete the dialog: DoModal and its caller still read the result and the pages
  // after it ends.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(kDialogSize);
  move(kDialogPosition);
  KeepOnScreen();
  SetBackgroundPicture(Builtin(kBackgroundPicture));

  for (const ButtonRow& row : kButtons) {
    skin::SkinButton* button = AddButton(row.id, row.normal, row.pressed, row.rect);
    // The tab buttons are kept in page order so ShowPage can hide the tab of the page it shows.
    if (row.id == kIdTabGeneral) m_tabs[0] = button;
    if (row.id == kIdTabReservations) m_tabs[1] = button;
    if (row.id == kIdTabSkin) m_tabs[2] = button;
  }

  m_general = new GeneralPage(this, m_inputs.general, m_inputs.version, m_inputs.autoRun,
                              m_inputs.ownerTopmost);
  m_reservations = new ReservationPage(this, m_inputs.reservations);
  m_skin = new skin::SkinPage(this, skinConfig);
  // Every page stays hidden until the start-page timer that DoModal sets fires.
  for (QWidget* page : {static_cast<QWidget*>(m_general), static_cast<QWidget*>(m_reservations),
                        static_cast<QWidget*>(m_skin)})
    page->hide();
}

CSettingsDlg::~CSettingsDlg() = default;

// A screen too small for the dialog at its place would hide OK and Cancel: it moves up and
// left just as far as it must.
void CSettingsDlg::KeepOnScreen() {
  const QScreen* screen = QGuiApplication::screenAt(kDialogPosition);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  QPoint at = kDialogPosition;
  // E.g. a 1280 x 768 area at (0, 0): x stays min(500, 932) = 500 and y becomes min(500, 350) =
  // 350; the max keeps the top left inside the area even when the screen is smaller than the
  // dialog.
  at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - kDialogSize.width())));
  at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - kDialogSize.height())));
  move(at);
}

skin::SkinButton* CSettingsDlg::AddButton(uint32_t id, uint16_t normal, uint16_t pressed,
                                          QRect rect) {
  auto* button = new skin::SkinButton(this, id);
  button->setGeometry(rect);
  button->SetPictures(Builtin(pressed), kKey, Builtin(normal), kKey);
  button->UseParentBackground(false);
  m_buttons[id] = button;
  return button;
}

// An unknown id gives nullptr.
QWidget* CSettingsDlg::Control(uint32_t id) const {
  const auto it = m_buttons.find(id);
  return it == m_buttons.end() ? nullptr : it->second;
}

int CSettingsDlg::DoModal() {
  // A second call while one runs returns 0 at once, which is neither kIdOk nor kIdCancel.
  if (m_running) return 0;
  m_running = true;
  // Cancel unless End sets otherwise, so a loop quit some other way reports Cancel.
  m_result = kIdCancel;
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  activateWindow();
  SetTimer(kTimerStartPage, kStartPageDelayMs);
  QEventLoop loop;
  m_loop = &loop;
  // If the dialog is deleted while the loop runs, no member may be touched afterward; the guard
  // notices that and reports Cancel.
  const QPointer<CSettingsDlg> self(this);
  loop.exec();
  if (!self) return kIdCancel;
  m_loop = nullptr;
  m_running = false;
  return m_result;
}

void CSettingsDlg::End(int result) {
  m_result = result;
  ClosePages();
  hide();
  if (m_loop) m_loop->quit();
}

void CSettingsDlg::ClosePages() {
  // Runs once however many times End is called.
  if (m_pagesClosed) return;
  m_pagesClosed = true;
  // A start page still pending must not appear after the pages have closed.
  KillTimer(kTimerStartPage);
  // Copied here so CheckedReservations keeps its value after the dialog ends.
  m_checkedReservations = m_reservations->CheckedLists();
  m_skin->ClosePage();
}

void CSettingsDlg::OnTimer(uint32_t timerId) {
  if (timerId != kTimerStartPage) return;
  // One shot: killed at once so the start page is shown only once.
  KillTimer(kTimerStartPage);
  ShowPage(m_inputs.startPage);
}

void CSettingsDlg::ShowPage(int page) {
  // An out-of-range page falls back to general: a startPage of 5 shows page 0.
  if (page < 0 || page > 2) page = 0;
  m_shownPage = page;
  QWidget* pages[] = {m_general, m_reservations, m_skin};
  for (int i = 0; i < 3; ++i) {
    if (i != page) pages[i]->hide();
    // The shown page's own tab is hidden and the other two are shown.
    m_tabs[static_cast<size_t>(i)]->setVisible(i != page);
  }
  pages[page]->show();
  // The mask starts as the whole window; on pages other than skin it stays so, which also removes
  // a hole left from the skin page.
  QRegion region(rect());
  if (page == 2) {
    // kPreviewRect is in the skin page's coordinates; shifting it by the page's position puts it
    // in the dialog's.
    const QRect hole = skin::SkinPage::kPreviewRect.translated(m_skin->pos());
    region -= skin::RoundRectRegion(hole, kPreviewCorner, kPreviewCorner);
  }
  setMask(region);
}

bool CSettingsDlg::OnCommand(uint32_t commandId) {
  switch (commandId) {
    case kIdTabGeneral:
      ShowPage(0);
      return true;
    case kIdTabReservations:
      ShowPage(1);
      return true;
    case kIdTabSkin:
      ShowPage(2);
      return true;
    case kIdOk:
      End(kIdOk);
      return true;
    case kIdCancel:
    case kIdClose:
      End(kIdCancel);
      return true;
    case kIdHelp:
      // Help does nothing without a callback.
      if (m_inputs.openHelp) m_inputs.openHelp();
      return true;
    default:
      return SkinnedWindow::OnCommand(commandId);
  }
}

void CSettingsDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Left presses that reach the dialog start a drag and go no further; other buttons get the
    // base behaviour.
    platform::StartWindowDrag(this, *event);
    return;
  }
  SkinnedWindow::mousePressEvent(event);
}

void CSettingsDlg::closeEvent(QCloseEvent* event) {
  // Closing the window (the window manager, Escape) is Cancel.
  event->ignore();
  // The ignored event keeps the window open; End hides it and quits the loop instead, and outside
  // DoModal the close is simply refused.
  if (m_running) End(kIdCancel);
}
