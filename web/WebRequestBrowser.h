#pragma once

#include <memory>
#include <string>

#include "CurlHandle.h"
#include "MessagePump.h"

class QObject;
class QTimer;

// The hidden browser through which the player posts forms and reads back the reply page.
// Nothing is drawn: the control's rectangle, owner and id are kept as the callers give them.
//
// A request runs in the background (libcurl's multi interface, driven by a short timer of
// the UI thread's event loop and by ReadReplyText's waits), so Request returns at once and a
// reply nobody reads is still sent. A new request abandons the one before it.
class WebRequestBrowser {
 public:
  struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
  };

  // The id owners pass for the hidden control.
  static constexpr int kControlId = 0xE900;

  explicit WebRequestBrowser(MessagePump pump = DispatchPendingMessage);
  ~WebRequestBrowser();
  WebRequestBrowser(const WebRequestBrowser&) = delete;
  WebRequestBrowser& operator=(const WebRequestBrowser&) = delete;

  // Starts a GET (empty `postBody`) or a form POST of `postBody` (sent whole, whatever its
  // length), with "Content-Type: application/x-www-form-urlencoded" and, when `userAgent`
  // is not empty, "User-Agent: <userAgent>". An identical non-empty body is never posted
  // twice in a row by any browser of the process: such a request returns false and sends
  // nothing. "about:blank" starts nothing and leaves a blank page. True when the request
  // started.
  bool Request(const std::string& url, const Rect& rect, bool useRect, QObject* owner,
               const std::string& postBody, const std::string& userAgent, int controlId);

  // Waits for the reply: up to `ticks` rounds of 100 ms, stopping at the first round that
  // finds a complete page other than "about:blank", or at once once the request has failed
  // (refused, broken off, an error status): no page can come then. The pump runs at the start of
  // every kPumpIntervalMs of waiting (twice a round), so windows stay responsive; when what it runs
  // destroys this browser, the wait ends with "". Returns the page's text (an HTML page's
  // body as rendered text, plain text as it is), "" when no complete page arrived in time,
  // when the request failed, or when `ticks` is 1 or less.
  std::string ReadReplyText(int ticks);

  const std::string& LastUrl() const { return m_lastUrl; }
  const Rect& LastRect() const { return m_rect; }
  int ControlId() const { return m_controlId; }

  // Forgets the process-wide last post body (for tests that post the same form again).
  static void ForgetLastPostBody();

 private:
  void Abandon();
  // Moves the transfer on for up to `waitMs` (0: only what is ready now).
  void Drive(int waitMs);
  void Finish(CURLcode result);
  void StartTimer();

  MessagePump m_pump;
  Rect m_rect;
  QObject* m_owner = nullptr;
  int m_controlId = 0;
  std::string m_lastUrl;

  web::CurlMulti m_multi;
  web::CurlEasy m_easy;
  web::CurlSlist m_headers;
  std::unique_ptr<QTimer> m_timer;
  bool m_running = false;
  bool m_complete = false;  // the page of the last request is loaded
  bool m_failed = false;    // the last request ended without a page: no reply will come
  std::string m_body;
  std::string m_contentType;
  std::string m_location;  // the address of the page shown
  // Expires with the browser, so a wait can tell that its pump destroyed it.
  std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};
