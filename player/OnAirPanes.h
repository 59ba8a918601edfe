#pragma once

#include <QRect>
#include <functional>
#include <string>

#include "PageCommand.h"

class QWidget;
namespace web {
class WebPageOwner;
class WebPageWindow;
}  // namespace web

// The programme display's two web panes in the player window: the logo page, made again by
// every full layout, and the programme's music list, made once and then moved, shown only
// while its tab is chosen. The window decides what they show; this keeps the panes.
class OnAirPanes {
 public:
  using LogSink = std::function<void(const std::string&)>;

  OnAirPanes(QWidget* window, web::WebPageOwner* owner, LogSink log);

  // Closes the logo page and opens a new one on `address` at `place`.
  void RecreateLogoPage(const QRect& place, const std::string& address);
  void PlaceLogoPage(const QRect& place);
  // Calls a function of the logo page; when the page cannot take it now the call becomes the
  // page's pending call, made once its document has loaded.
  void CallLogoPage(const web::PageCall& call);

  // Creates the music-list pane at `place` unless it exists, else moves it there.
  void PlaceMusicList(const QRect& place);
  void NavigateMusicList(const std::string& address);
  void ReloadMusicList();
  void ShowMusicList(bool show);
  bool MusicListExists() const { return m_musicList != nullptr; }

  web::WebPageWindow* LogoPage() const { return m_logoPage; }
  web::WebPageWindow* MusicList() const { return m_musicList; }

 private:
  web::WebPageWindow* MakePane(const QRect& place);

  QWidget* m_window;
  web::WebPageOwner* m_owner;
  LogSink m_log;
  web::WebPageWindow* m_logoPage = nullptr;  // children of the window
  web::WebPageWindow* m_musicList = nullptr;
};
