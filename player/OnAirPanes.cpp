/*
 * Keeps the programme display's two web panes as children of the player window, each built by
 * MakePane with the window's page owner and log sink. The logo page is deleted and rebuilt on
 * every full layout and otherwise only moved. The music-list pane is built once, hidden, and
 * afterwards only moved, navigated, reloaded or shown.
 */
#include "OnAirPanes.h"

#include "WebPageWindow.h"

OnAirPanes::OnAirPanes(QWidget* window, web::WebPageOwner* owner, LogSink log)
    : m_window(window), m_owner(owner), m_log(std::move(log)) {}

web::WebPageWindow* OnAirPanes::MakePane(const QRect& place) {
  auto* pane = new web::WebPageWindow(m_window, m_log);
  pane->SetOwner(m_owner);
  pane->setGeometry(place);
  return pane;
}

void OnAirPanes::RecreateLogoPage(const QRect& place, const std::string& address) {
  delete m_logoPage;
  m_logoPage = MakePane(place);
  // Told after every load of the page, so the window can bring it up to date.
  if (m_owner) m_logoPage->SetNotifyWindow(&m_owner->OwnerWindow());
  m_logoPage->SetPageUrl(address);
  m_logoPage->Open();
  m_logoPage->show();
}

void OnAirPanes::PlaceLogoPage(const QRect& place) {
  if (m_logoPage) m_logoPage->setGeometry(place);
}

void OnAirPanes::CallLogoPage(const web::PageCall& call) {
  if (!m_logoPage) return;
  // A call the page cannot take yet waits as its pending call, so a logo page still loading does
  // not lose it.
  if (!m_logoPage->CallPageFunction(call)) m_logoPage->SetPendingCall(call);
}

void OnAirPanes::PlaceMusicList(const QRect& place) {
  if (m_musicList) {
    m_musicList->setGeometry(place);
    return;
  }
  m_musicList = MakePane(place);
  m_musicList->hide();
  m_musicList->Open();
}

void OnAirPanes::NavigateMusicList(const std::string& address) {
  if (m_musicList) m_musicList->NavigateTo(address, false);
}

void OnAirPanes::ReloadMusicList() {
  if (m_musicList) m_musicList->RefreshPage();
}

void OnAirPanes::ShowMusicList(bool show) {
  if (m_musicList) m_musicList->setVisible(show);
}
