#include "FetchWebText.h"

#include <algorithm>

#include "WebText.h"

namespace {

size_t AppendReceived(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

}  // namespace

// `pump` is a copy of the caller's: it may belong to a window that the events it runs destroy.
long FetchWebText(const std::string& url, std::string& text, size_t blockSize, MessagePump pump,
                  const web::WebTimeouts& timeouts) {
  if (blockSize == 0) blockSize = 1024;
  web::CurlEasy easy = web::NewCurlEasy(timeouts);
  web::CurlMulti multi(curl_multi_init());
  if (!easy || !multi) return 0;

  std::string received;  // arrived from the network, not yet handed out as blocks
  size_t handedOut = 0;
  curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy.get(), CURLOPT_USERAGENT, "KIVO_ORVO");
  curl_easy_setopt(easy.get(), CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &AppendReceived);
  curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &received);
  if (curl_multi_add_handle(multi.get(), easy.get()) != CURLM_OK) return 0;

  // The blocks are handed out here, outside libcurl's callbacks, so that whatever the pump
  // runs may start requests of its own.
  std::string raw;
  long total = 0;
  bool running = true;
  while (true) {
    if (running) {
      int still = 0;
      if (curl_multi_perform(multi.get(), &still) != CURLM_OK) still = 0;
      running = still > 0;
    }
    while (received.size() - handedOut >= blockSize || (!running && received.size() > handedOut)) {
      const size_t n = std::min(blockSize, received.size() - handedOut);
      const std::string_view block(received.data() + handedOut, n);
      raw.append(block.substr(0, block.find('\0')));
      handedOut += n;
      total += static_cast<long>(n);
      if (pump) pump();
    }
    if (!running) break;
    if (handedOut > 64 * 1024) {
      received.erase(0, handedOut);
      handedOut = 0;
    }
    curl_multi_poll(multi.get(), nullptr, 0, kPumpIntervalMs, nullptr);
    if (pump) pump();
  }

  const char* contentType = nullptr;
  curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_TYPE, &contentType);
  text += DecodeServerText(raw, DeclaredCharset(contentType ? contentType : ""));
  curl_multi_remove_handle(multi.get(), easy.get());
  return total;
}
