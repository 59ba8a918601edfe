#include "WebPageWindow.h"

#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "ShellOpen.h"
#include "WebEngineStart.h"
#include "WindowDrag.h"

namespace web {
namespace {

// What a page asked to open in a new window ("window.open", a link with a target): handed to
// the desktop's browser, as the page's own browser would have shown it, and never loaded here.
class NewWindowCatcher : public QWebEnginePage {
 public:
  NewWindowCatcher(QWebEngineProfile* profile, QObject* parent, WebPageWindow::LogSink log)
      : QWebEnginePage(profile, parent), m_log(std::move(log)) {
    // Never shown; gone shortly after even when nothing navigates it.
    QTimer::singleShot(10'000, this, &QObject::deleteLater);
  }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    if (isMainFrame && !m_done) {
      m_done = true;
      platform::OpenAddress(url.toString(QUrl::FullyEncoded).toStdString(), m_log);
      deleteLater();
    }
    return false;
  }

 private:
  WebPageWindow::LogSink m_log;
  bool m_done = false;
};

std::string Text(const QUrl& url) {
  return url.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace

// One browser pane: a view whose page reports every navigation to the window first.
class PagePane : public QWebEngineView {
 public:
  class Page : public QWebEnginePage {
   public:
    Page(QWebEngineProfile* profile, PagePane* pane)
        : QWebEnginePage(profile, pane), m_pane(pane) {}

   protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
      return m_pane->m_window->BeforeNavigate(m_pane, url, type, isMainFrame);
    }
    QWebEnginePage* createWindow(WebWindowType) override {
      return new NewWindowCatcher(profile(), this, m_pane->m_window->m_log);
    }
    // The page's console goes to the diagnostic log, not to the program's output.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                  const QString& source) override {
      m_pane->m_window->Log("page console: " + message.toStdString() + " (" + source.toStdString() +
                            ":" + std::to_string(line) + ")");
    }

   private:
    PagePane* m_pane;
  };

  PagePane(WebPageWindow* window, uint32_t id) : QWebEngineView(window), m_window(window) {
    setObjectName(QString::number(id));
    setContextMenuPolicy(Qt::NoContextMenu);
    auto* page = new Page(SharedWebProfile(), this);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // A failed navigation keeps what the pane showed instead of the engine's error page.
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // Page commands are often sent by script; without this the engine drops those silently.
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    // The opener page opens addresses in new windows, which go to the desktop's browser.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    setPage(page);
    page->setBackgroundColor(Qt::white);
  }

 protected:
  // The render widget appears once the view shows a page; right-button releases stop there,
  // so a page never sees the release that would open its context menu.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ChildPolished || event->type() == QEvent::ChildAdded) {
      if (QWidget* proxy = focusProxy(); proxy && proxy != m_filtered) {
        proxy->installEventFilter(this);
        m_filtered = proxy;
      }
    }
    return QWebEngineView::event(event);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      m_window->m_lastPress = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
      return true;
    return QWebEngineView::eventFilter(watched, event);
  }

 private:
  WebPageWindow* m_window;
  QPointer<QWidget> m_filtered;
};

WebPageWindow::WebPageWindow(QWidget* parent, LogSink log)
    : platform::WindowBase(parent), m_log(std::move(log)) {
  setObjectName(QString::number(kDialogId));
}

WebPageWindow::~WebPageWindow() = default;

PagePane* WebPageWindow::MakePane(uint32_t id) {
  auto* pane = new PagePane(this, id);
  pane->resize(0, 0);
  return pane;
}

void WebPageWindow::Open() {
  if (!m_pagePane) {
    m_pagePane = MakePane(kPagePaneId);
    connect(m_pagePane, &QWebEngineView::loadFinished, this, &WebPageWindow::OnPageLoadFinished);
    connect(m_pagePane, &QWebEngineView::urlChanged, this, [this] { m_awaitingCommit = false; });
    connect(m_pagePane->page(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) {
              if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus &&
                  Text(info.url()) == Text(QUrl(QString::fromStdString(m_currentUrl))))
                m_programLoadStarted = true;
            });
  }
  if (!m_coverUrl.empty()) {
    if (!m_coverPane) {
      m_coverPane = MakePane(kCoverPaneId);
      connect(m_coverPane, &QWebEngineView::loadFinished, this,
              &WebPageWindow::OnCoverLoadFinished);
    }
    m_currentUrl = m_coverUrl;
    LayOut();
    m_coverPane->load(QUrl(QString::fromStdString(m_coverUrl)));
  } else {
    LayOut();
    NavigateTo(m_pageUrl, false);
  }
}

QWebEngineView* WebPageWindow::VisiblePane() const {
  if (!m_coverUrl.empty() && m_coverPane) return m_coverPane;
  return m_pagePane;
}

QWebEngineView* WebPageWindow::PagePaneView() const {
  return m_pagePane;
}

void WebPageWindow::NavigateTo(const std::string& url, bool force) {
  if (!m_pagePane || url.empty()) return;
  if (!force && !m_forceReload && url == m_currentUrl) return;
  m_frameLog.clear();
  m_topFramePending = true;
  m_awaitingCommit = true;
  m_programLoadStarted = false;
  m_reissued = false;
  m_currentUrl = url;
  // A navigation the old document started is dropped first, or it could still replace the
  // program's page when it completes.
  m_pagePane->stop();
  m_pagePane->load(QUrl(QString::fromStdString(url)));
}

void WebPageWindow::LoadHtml(const std::string& html) {
  m_pendingHtml = html;
  if (!html.empty()) NavigateTo("about:blank", true);
}

bool WebPageWindow::CallPageFunction(const PageCall& call) {
  // Before the first document has loaded there is nothing to call, and the engine would only
  // answer once its renderer runs: callers fall back at once instead of waiting for it.
  if (!m_pagePane || call.Empty() || !m_documentLoaded) return false;
  // The answer may come after the wait gave up, or after this window is gone: it lands in
  // state the callback owns.
  struct Answer {
    bool arrived = false;
    bool ok = false;
    QEventLoop loop;
  };
  auto answer = std::make_shared<Answer>();
  m_pagePane->page()->runJavaScript(QString::fromStdString(PageCallScript(call)),
                                    QWebEngineScript::MainWorld, [answer](const QVariant& result) {
                                      answer->arrived = true;
                                      answer->ok =
                                          result.typeId() == QMetaType::Bool && result.toBool();
                                      answer->loop.quit();
                                    });
  if (!answer->arrived) {
    QTimer timeout;
    timeout.setTimerType(Qt::PreciseTimer);
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &answer->loop, &QEventLoop::quit);
    timeout.start(kCallTimeoutMs);
    QPointer<WebPageWindow> alive(this);
    answer->loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!alive) return false;
  }
  return answer->arrived && answer->ok;
}

bool WebPageWindow::LoginOpen(const std::string& url, bool popup) {
  return CallPageFunction(popup ? "LoginOpenPopup" : "LoginOpen", {url});
}

void WebPageWindow::RefreshPage() {
  if (m_pagePane && !m_pagePane->url().isEmpty()) m_pagePane->reload();
}

bool WebPageWindow::BeforeNavigate(PagePane* pane, const QUrl& url, int type, bool mainFrame) {
  // The engine lower-cases the scheme ("event:DRAG"); the rest keeps its case.
  const std::string address = url.toString().toStdString();
  if (IsPageCommandAddress(address)) {
    if (address.size() > kMaxPageCommandBytes) {
      Log(address.substr(0, 64) + "... (" + std::to_string(address.size()) + " bytes, ignored)");
      emit PageCommandHandled(QString());
      return false;
    }
    Log(address);
    // Carried out once the engine has returned from asking: a command may call back into the
    // page, which cannot answer while the engine waits for this decision.
    const std::string command(CommandOfAddress(address));
    QTimer::singleShot(0, this, [this, command] {
      RunPageCommand(ParsePageCommand(command));
      emit PageCommandHandled(QString::fromStdString(command));
    });
    return false;
  }
  // Until the address the program sent has replaced the old document, that document may not
  // send the pane elsewhere: a page that navigates in a loop would otherwise win every time.
  if (pane == m_pagePane && mainFrame && m_awaitingCommit &&
      type != QWebEnginePage::NavigationTypeTyped &&
      type != QWebEnginePage::NavigationTypeRedirect &&
      type != QWebEnginePage::NavigationTypeReload) {
    Log("page navigation ignored while loading " + m_currentUrl + ": " + Text(url));
    return false;
  }
  // The engine does not show a navigation's post data or headers; a submitted form is the
  // one navigation that may carry them, so it is not recorded.
  const bool formSubmission = type == QWebEnginePage::NavigationTypeFormSubmitted;
  if (address.size() >= 4 &&
      QString::fromStdString(address.substr(0, 4))
              .compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
      !formSubmission) {
    FrameRecord record{Text(url), "0", mainFrame ? "" : "frame", "", ""};
    Log("OnBeforeNavigate2Webpage : " + record.address + " " + record.flags + " " + record.target +
        " " + record.postData + " " + record.headers);
    m_frameLog[record.target] = std::move(record);
  }
  return true;
}

QWidget* WebPageWindow::CommandTarget() const {
  if (m_owner) return &m_owner->OwnerWindow();
  return parentWidget();
}

void WebPageWindow::RunPageCommand(const PageCommand& command) {
  using Kind = PageCommand::Kind;
  switch (command.kind) {
    case Kind::None:
      return;
    case Kind::Drag:
      if (QWidget* target = CommandTarget()) StartDrag(target->window());
      return;
    case Kind::ViewRadioMode:
      if (auto* target = qobject_cast<platform::WindowBase*>(CommandTarget()))
        target->SendMessage(kMsgViewRadioMode,
                            static_cast<platform::WParam>(command.viewRadioMode));
      return;
    default:
      break;
  }
  // The rest speak to the owner and mean nothing without one.
  if (!m_owner) return;
  switch (command.kind) {
    case Kind::MusicTab:
    case Kind::EditTab:
      m_owner->SetLowerPaneMode(command.kind == Kind::MusicTab ? 1 : 0);
      m_owner->OwnerWindow().PostCommand(kCmdUnfoldLowerPane);
      return;
    case Kind::ViewRadio:
      m_owner->OwnerWindow().PostCommand(kCmdUpgradePrompt);
      return;
    case Kind::Home:
      CallPageFunction(command.function, {m_owner->CurrentProgramme().homeUrl});
      return;
    case Kind::ProgramId: {
      const auto programme = m_owner->CurrentProgramme();
      CallPageFunction(command.function, {programme.id, programme.name, programme.homeUrl, "0"});
      return;
    }
    default:
      return;
  }
}

void WebPageWindow::StartDrag(QWidget* window) {
  // The page asks after its own press handler ran; the window catches up from that press.
  platform::StartWindowDrag(window, m_lastPress);
}

void WebPageWindow::OnPageLoadFinished(bool ok) {
  if (m_awaitingCommit && !m_programLoadStarted && !m_reissued) {
    // A load the old document had started ended after the program asked for its page, and
    // took the program's request with it: ask once more.
    m_reissued = true;
    Log("page load lost to the old page's own navigation; loading again: " + m_currentUrl);
    m_pagePane->load(QUrl(QString::fromStdString(m_currentUrl)));
    return;
  }
  m_awaitingCommit = false;
  if (!ok) {
    // A failed navigation, or one a page command cancelled: the pane keeps its content.
    LayOut();
    return;
  }
  m_documentLoaded = true;
  if (m_topFramePending) {
    m_topFramePending = false;
    m_coverUrl.clear();
    LayOut();
  }
  QPointer<WebPageWindow> alive(this);
  if (!m_pendingHtml.empty()) {
    const std::string script = "document.open(); document.writeln(" +
                               ScriptStringLiteral(m_pendingHtml) + "); document.close();";
    m_pendingHtml.clear();
    m_pagePane->page()->runJavaScript(QString::fromStdString(script), QWebEngineScript::MainWorld);
  }
  if (!m_pendingCall.Empty()) {
    const bool called = CallPageFunction(m_pendingCall);
    if (!alive) return;
    if (m_notifyWindow) m_notifyWindow->PostMessage(kMsgPendingCallRan, called ? 1 : 0);
  }
  m_forceReload = false;
  emit DocumentComplete(m_pagePane->url().toString());
}

void WebPageWindow::OnCoverLoadFinished(bool) {
  // Whether or not the cover loaded, the real page comes next.
  NavigateTo(m_pageUrl, false);
}

void WebPageWindow::LayOut() {
  for (PagePane* pane : {m_pagePane, m_coverPane})
    if (pane) pane->setGeometry(0, 0, 0, 0);
  if (QWebEngineView* visible = VisiblePane()) {
    // Our panes draw no frame, and scroll bars are off in their settings: the pane fills the
    // window exactly.
    visible->setGeometry(rect());
    visible->show();
  }
}

void WebPageWindow::resizeEvent(QResizeEvent* event) {
  platform::WindowBase::resizeEvent(event);
  LayOut();
}

void WebPageWindow::mousePressEvent(QMouseEvent* event) {
  // Outside the panes the window is the parent's caption.
  if (event->button() == Qt::LeftButton && parentWidget()) {
    m_lastPress = event->globalPosition().toPoint();
    StartDrag(parentWidget()->window());
    return;
  }
  platform::WindowBase::mousePressEvent(event);
}

void WebPageWindow::Log(const std::string& line) const {
  if (m_log) m_log(line);
}

}  // namespace web
