#pragma once

#include <curl/curl.h>

#include <memory>

// RAII owners for libcurl's handles, and the options every request of ours shares.
namespace web {

struct CurlEasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlMultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct CurlSlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

// Connect and total time-outs, so a dead or stalled server never holds the window for long.
struct WebTimeouts {
  long connectMs = 10'000;
  // 0: no total limit (downloads use the stall limit instead).
  long totalMs = 30'000;
  // A transfer slower than one byte per second for this long ends (0: no stall limit).
  long stallSeconds = 0;
};

// A new easy handle with the common options: redirects followed, the system's proxy
// variables (http_proxy, https_proxy, no_proxy) honoured, no signals, the given time-outs,
// and cookies shared by every request of the process, as one browser session would.
// Null when libcurl cannot make one.
CurlEasy NewCurlEasy(const WebTimeouts& timeouts);

// The HTTP status of a finished transfer (0 when none, e.g. for file: addresses).
long ResponseCode(CURL* easy);

}  // namespace web
