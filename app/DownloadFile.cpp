/*
 * Streams a URL into a temporary file through a libcurl write callback. A Transfer record carries
 * the open file, a byte count and a write-failure flag between the callback and the caller. After
 * the transfer, the result, HTTP status, announced length and close result decide whether the
 * temporary is renamed over the target.
 */
#include "DownloadFile.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "CurlHandle.h"

namespace {

constexpr long kPieceBytes = 4096;
constexpr auto kPauseAfterPiece = std::chrono::milliseconds(10);

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct Transfer {
  std::FILE* file = nullptr;
  bool writeFailed = false;
  curl_off_t bytes = 0;
};

// Returning fewer bytes than offered makes libcurl stop with a write error.
size_t WritePiece(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (std::fwrite(data, 1, n, transfer->file) != n) {
    transfer->writeFailed = true;
    return 0;  // ends the transfer
  }
  transfer->bytes += static_cast<curl_off_t>(n);
  // With pieces of at most 4096 bytes, this pause caps throughput near 400 KB/s.
  std::this_thread::sleep_for(kPauseAfterPiece);
  return n;
}

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  // Example: "  a.New\n" gives "a.New"; an all-blank string gives "".
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

short DownloadFile(const std::string& url, const std::string& name, const std::string& folder) {
  const std::string target = folder + name;
  if (target.empty()) return -1;
  const std::string temporary = Trimmed(target + ".New");

  File file(std::fopen(temporary.c_str(), "wb"));
  // The File deleter closes the temporary on every early return below.
  if (!file) return 0;
  // Checked after fopen, so an empty ".New" file is already left behind.
  if (url.empty()) return -2;

  try {
    // No total time-out: a large file on a slow link may take long; a stalled one ends.
    web::CurlEasy easy = web::NewCurlEasy({.connectMs = 10'000, .totalMs = 0, .stallSeconds = 30});
    if (!easy) return 0;
    Transfer transfer{file.get()};
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_BUFFERSIZE, kPieceBytes);
    // HTTP statuses of 400 and above end the transfer as a libcurl error.
    curl_easy_setopt(easy.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &WritePiece);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &transfer);
    const CURLcode result = curl_easy_perform(easy.get());

    const long status = web::ResponseCode(easy.get());
    curl_off_t announced = -1;
    // Stays -1 when the server sent no length, which the check below treats as unknown.
    curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    // Ownership is released first so the deleter does not close the file again. The close result
    // counts because flushing buffered data can fail.
    const bool closed = std::fclose(file.release()) == 0;
    // A transfer that broke off would otherwise install a cut-off program.
    const bool complete = result == CURLE_OK && !transfer.writeFailed && closed && status >= 200 &&
                          status < 300 && transfer.bytes > 0 &&
                          (announced < 0 || announced == transfer.bytes);
    if (complete) {
      std::error_code ec;
      // Errors are ignored; the caller inspects the target afterwards.
      std::filesystem::rename(temporary, target, ec);  // replaces the target in one step
    }
  } catch (...) {
    // The temporary stays behind; the target is untouched.
  }
  return 0;
}
