// A server's reply as the web requests read it: the first line is the Content-Type header's
// value, the rest the body, decoded per the declared (or the page's own) charset and rendered
// to text when it is HTML.
#include "FuzzSupport.h"
#include "WebText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [contentType, body] = fuzz::SplitFirstLine(fuzz::AsText(data, size));
  const std::string charset = DeclaredCharset(contentType);
  IsKoreanCharset(charset);
  DecodeServerText(body, "euc-kr");
  ReplyPageText(body, contentType);
  return 0;
}
