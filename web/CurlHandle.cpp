#include "CurlHandle.h"

#include <mutex>

namespace web {
namespace {

// One cookie and name-resolution store for the process: the original platform's requests
// and browser controls shared one session. Requests run on the UI thread only, so the share
// needs no lock callbacks.
CURLSH* ProcessShare() {
  static CURLSH* share = [] {
    CURLSH* handle = curl_share_init();
    if (handle) {
      curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
      curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    return handle;
  }();
  return share;
}

}  // namespace

CurlEasy NewCurlEasy(const WebTimeouts& timeouts) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  CurlEasy easy(curl_easy_init());
  if (!easy) return easy;
  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Every address we fetch is the broadcaster's or comes from its answers: only the web may
  // answer, never a local file or another protocol, also not through a redirect.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeouts.totalMs);
  if (timeouts.stallSeconds > 0) {
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, timeouts.stallSeconds);
  }
  // An empty cookie file switches the cookie engine on without reading anything.
  curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
  if (CURLSH* share = ProcessShare()) curl_easy_setopt(h, CURLOPT_SHARE, share);
  return easy;
}

long ResponseCode(CURL* easy) {
  long code = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

}  // namespace web
