#pragma once

#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PageCommand.h"
#include "WindowBase.h"

class QWebEngineView;
class QUrl;

namespace web {

class PagePane;

// What page commands may ask of the window hosting a page (the player window).
class WebPageOwner {
 public:
  virtual ~WebPageOwner() = default;

  // Receives the page commands' window commands (1019, 1017), message 2258 and drags.
  virtual platform::WindowBase& OwnerWindow() = 0;
  // 1 music list, 0 story box; the page command then posts command 1019.
  virtual void SetLowerPaneMode(int mode) = 0;

  struct Programme {
    std::string id, name, homeUrl;
  };
  virtual Programme CurrentProgramme() const = 0;
};

// The window that shows one of the broadcaster's pages inside our windows: the logo and
// music-list panes, the hidden opener page, the side advertisement, the notice window and
// the ending popup. It holds two browser panes: the page pane (1019) and a cover pane (1090)
// shown while the real page loads. Pages fill the window without frame, scroll bars or
// context menu, and talk back to the program by navigating to "EVENT:…" addresses, which
// never load: they are checked before every navigation of either pane and carried out (see
// PageCommand.h). Program calls into the page go by function name with string arguments.
//
// The web engine starts with the first pane, not with the window. UI thread only.
class WebPageWindow : public platform::WindowBase {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 142;
  static constexpr uint32_t kPagePaneId = 1019;
  static constexpr uint32_t kCoverPaneId = 1090;
  // To the notify window after the pending call ran: wParam 1 when it succeeded, else 0.
  static constexpr uint32_t kMsgPendingCallRan = 2416;
  // To the owner (or parent): the visible-radio mode a page asked for, in wParam.
  static constexpr uint32_t kMsgViewRadioMode = 2258;
  // Commands page commands post to the owner.
  static constexpr uint32_t kCmdUnfoldLowerPane = 1019;
  static constexpr uint32_t kCmdUpgradePrompt = 1017;
  // The longest a call into a page waits for the page's answer.
  static constexpr int kCallTimeoutMs = 5000;

  using LogSink = std::function<void(const std::string&)>;

  explicit WebPageWindow(QWidget* parent = nullptr, LogSink log = {});
  ~WebPageWindow() override;

  // Set before Open. The owner outlives the window (it is usually its parent).
  void SetOwner(WebPageOwner* owner) { m_owner = owner; }
  void SetNotifyWindow(platform::WindowBase* window) { m_notifyWindow = window; }
  void SetPageUrl(const std::string& url) { m_pageUrl = url; }
  void SetCoverUrl(const std::string& url) { m_coverUrl = url; }

  // The window opens: the cover page when there is one (the real page follows once it has
  // loaded), else the page.
  void Open();

  // Sends the page pane to `url` unless it is empty, or it is the current address and
  // neither `force` nor the force-reload flag asks for it again.
  void NavigateTo(const std::string& url, bool force);
  // Writes `html` into a freshly loaded blank page.
  void LoadHtml(const std::string& html);
  // Calls a function of the page's script and waits for it (events other than input are
  // served meanwhile). False before the page pane's first document has loaded, without such
  // a function, when it threw, or when the page did not answer within kCallTimeoutMs.
  bool CallPageFunction(const PageCall& call);
  bool CallPageFunction(const std::string& name, std::vector<std::string> arguments = {}) {
    return CallPageFunction(PageCall(name, std::move(arguments)));
  }
  // Asks the opener page to open `url` ("LoginOpenPopup" when `popup`, else "LoginOpen").
  bool LoginOpen(const std::string& url, bool popup);
  // Reloads the page pane's page, if it shows one.
  void RefreshPage();

  // A call run after every completed document of the page pane until replaced or cleared
  // (an empty call); each run posts kMsgPendingCallRan to the notify window.
  void SetPendingCall(PageCall call) { m_pendingCall = std::move(call); }
  const PageCall& PendingCall() const { return m_pendingCall; }
  void SetForceReload(bool force) { m_forceReload = force; }

  const std::string& PageUrl() const { return m_pageUrl; }
  const std::string& CoverUrl() const { return m_coverUrl; }
  const std::string& CurrentUrl() const { return m_currentUrl; }
  // The pane on show: the cover pane while a cover is set, else the page pane; null before
  // Open.
  QWebEngineView* VisiblePane() const;
  QWebEngineView* PagePaneView() const;

  // The last plain web address each frame of the page navigated to, by frame ("" the
  // page's top frame, "frame" any inner frame: the engine does not tell inner frames apart).
  struct FrameRecord {
    std::string address, flags, target, postData, headers;
  };
  const std::map<std::string, FrameRecord>& FrameLog() const { return m_frameLog; }

 signals:
  // A document of the page pane completed (after the window's own work on it).
  void DocumentComplete(const QString& url);
  // A page command was carried out or ignored (after its work).
  void PageCommandHandled(const QString& command);

 protected:
  // Moves the window a drag command names; tests watch it.
  virtual void StartDrag(QWidget* window);

  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  friend class PagePane;

  PagePane* MakePane(uint32_t id);
  // The check before every navigation of either pane; false cancels it.
  bool BeforeNavigate(PagePane* pane, const QUrl& url, int type, bool mainFrame);
  void RunPageCommand(const PageCommand& command);
  void OnPageLoadFinished(bool ok);
  void OnCoverLoadFinished(bool ok);
  void LayOut();
  void Log(const std::string& line) const;
  QWidget* CommandTarget() const;

  LogSink m_log;
  WebPageOwner* m_owner = nullptr;
  QPointer<platform::WindowBase> m_notifyWindow;
  PagePane* m_pagePane = nullptr;
  PagePane* m_coverPane = nullptr;

  std::string m_pageUrl;
  std::string m_coverUrl;
  std::string m_currentUrl;
  std::string m_pendingHtml;
  PageCall m_pendingCall;
  bool m_topFramePending = false;
  bool m_documentLoaded = false;      // a document of the page pane has completed
  bool m_awaitingCommit = false;      // the program's navigation has not replaced the document yet
  bool m_programLoadStarted = false;  // the engine began loading the program's address
  bool m_reissued = false;
  bool m_forceReload = false;
  std::map<std::string, FrameRecord> m_frameLog;
  std::optional<QPoint> m_lastPress;  // the last left press on a pane, in screen coordinates
};

}  // namespace web
