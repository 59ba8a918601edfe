/*
 * Runs one HTTP GET or form POST at a time with libcurl's multi interface and turns the finished
 * reply into text. Request sets up an easy handle, adds it to the multi handle and drives it once.
 * After that, a 10 ms Qt timer and ReadReplyText's waits both call Drive, which performs ready
 * transfers and passes the done message to Finish. Finish records the content type, final address
 * and success, then Abandon detaches the handle and stops the timer.
 */
#include "WebRequestBrowser.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "WebText.h"

namespace {

// Process-wide: the original kept the last posted form in one place for every browser, so
// that a form sent from one window is not sent again from another (a double click, or the
// same story submitted twice).
std::string& LastPostBody() {
  static std::string body;
  return body;
}

// Round length for ReadReplyText: ticks 3 waits at most about 300 ms.
constexpr int kRoundMs = 100;
constexpr int kDriveIntervalMs = 10;
// The agent of the hidden browser itself, for requests that name none.
constexpr char kBrowserAgent[] = "Mozilla/5.0 (X11; Linux) Tivel";

// libcurl write callback: appends each chunk to m_body and reports every byte as taken, since a
// shorter count makes libcurl abort the transfer.
size_t AppendReceived(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

}  // namespace

WebRequestBrowser::WebRequestBrowser(MessagePump pump) : m_pump(std::move(pump)) {}

WebRequestBrowser::~WebRequestBrowser() {
  Abandon();
}

void WebRequestBrowser::ForgetLastPostBody() {
  LastPostBody().clear();
}

bool WebRequestBrowser::Request(const std::string& url, const Rect& rect, bool useRect,
                                QObject* owner, const std::string& postBody,
                                const std::string& userAgent, int controlId) {
  // The body is stored before anything can fail, so a post that then fails to start still blocks
  // the same body next time. An empty body (a GET) never matches and clears the stored one.
  if (!postBody.empty() && postBody == LastPostBody()) return false;
  LastPostBody() = postBody;

  if (useRect) m_rect = rect;
  m_owner = owner;
  m_controlId = controlId;
  // Created once and reused by every later request of this browser.
  if (!m_multi) m_multi.reset(curl_multi_init());
  if (!m_multi) return false;

  // Detaches the previous transfer before the buffers are reset, so its data can no longer land in
  // m_body.
  Abandon();
  m_body.clear();
  m_contentType.clear();
  m_complete = false;
  m_failed = false;
  // Starts no transfer. It counts as complete, yet ReadReplyText ignores this address and waits
  // out its ticks, returning "".
  if (url == "about:blank") {
    m_location = url;
    m_complete = true;
    m_lastUrl = url;
    return true;
  }
  m_location.clear();

  m_easy = web::NewCurlEasy({});
  if (!m_easy) return false;
  CURL* h = m_easy.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendReceived);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &m_body);
  curl_easy_setopt(h, CURLOPT_USERAGENT, kBrowserAgent);
  if (!postBody.empty()) {
    curl_slist* list =
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    // This header replaces the default agent only for posts; a GET always goes out with
    // kBrowserAgent.
    if (list && !userAgent.empty())
      list = curl_slist_append(list, ("User-Agent: " + userAgent).c_str());
    m_headers.reset(list);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, m_headers.get());
    // The size is set first so the whole body is sent, zero bytes included; COPYPOSTFIELDS makes
    // libcurl keep its own copy.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody.size()));
    curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, postBody.c_str());
  }
  if (curl_multi_add_handle(m_multi.get(), h) != CURLM_OK) {
    m_easy.reset();
    return false;
  }
  m_running = true;
  m_lastUrl = url;
  Drive(0);
  StartTimer();
  return true;
}

std::string WebRequestBrowser::ReadReplyText(int ticks) {
  if (ticks <= 1) return {};
  // Copies: the events the pump runs may destroy this browser and its pump with it.
  const MessagePump pump = m_pump;
  const std::weak_ptr<const bool> alive = m_alive;
  for (int round = 0; round < ticks; ++round) {
    for (int waited = 0; waited < kRoundMs; waited += kPumpIntervalMs) {
      if (pump) pump();
      // Checked right after the pump and before any member is touched, since the pumped events may
      // have deleted this browser.
      if (alive.expired()) return {};
      Drive(std::min(kPumpIntervalMs, kRoundMs - waited));
    }
    // Checked once per round, so a finished page is noticed up to one round late.
    if (m_complete && !m_location.empty() && m_location != "about:blank")
      return ReplyPageText(m_body, m_contentType);
    if (m_failed) return {};
  }
  return {};
}

void WebRequestBrowser::Abandon() {
  if (m_timer) m_timer->stop();
  if (m_easy && m_multi) curl_multi_remove_handle(m_multi.get(), m_easy.get());
  m_easy.reset();
  m_headers.reset();
  m_running = false;
}

void WebRequestBrowser::Drive(int waitMs) {
  using Clock = std::chrono::steady_clock;
  // With waitMs 0 the deadline is now: one perform pass, then a return without polling.
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  while (true) {
    if (m_running) {
      int still = 0;
      curl_multi_perform(m_multi.get(), &still);
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(m_multi.get(), &queued)) {
        // Only the current handle's done message counts.
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == m_easy.get()) Finish(msg->data.result);
      }
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return;
    // Sleeps until a socket of the transfer is ready or the deadline passes, then performs again.
    curl_multi_poll(m_multi.get(), nullptr, 0, static_cast<int>(left), nullptr);
  }
}

void WebRequestBrowser::Finish(CURLcode result) {
  const long status = web::ResponseCode(m_easy.get());
  const char* type = nullptr;
  curl_easy_getinfo(m_easy.get(), CURLINFO_CONTENT_TYPE, &type);
  m_contentType = type ? type : "";
  char* effective = nullptr;
  curl_easy_getinfo(m_easy.get(), CURLINFO_EFFECTIVE_URL, &effective);
  // A failed transfer or an error status leaves no page to read.
  const bool ok = result == CURLE_OK && (status == 0 || (status >= 200 && status < 400));
  m_complete = ok;
  m_failed = !ok;
  // Example: CURLE_OK with status 200, or with no response code (0), keeps the body and effective
  // address. Status 404 clears both and sets m_failed, which ends ReadReplyText's wait at that
  // round.
  m_location = ok && effective ? effective : "";
  if (!ok) m_body.clear();
  Abandon();
}

void WebRequestBrowser::StartTimer() {
  // Without an event loop the transfer moves only while ReadReplyText waits.
  if (QCoreApplication::instance() == nullptr) return;
  if (!m_timer) {
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(kDriveIntervalMs);
    // The timer belongs to this browser, so the captured this never outlives it.
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Drive(0); });
  }
  m_timer->start();
}
