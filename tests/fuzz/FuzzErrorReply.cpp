// The broadcaster's answer to an error report, as the error window reads it: what is shown is
// never longer than its limit, keeps no "|" and no ". ", and a help address is only ever a
// web address. The answer's text also goes through the request as a value (it must leave
// nothing raw in the query) and through the system-value readers.
#include <cctype>
#include <string>
#include <string_view>

#include "ErrorReport.h"

#include "FuzzSupport.h"
#include "WebAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view reply = fuzz::AsText(data, size);

  const std::string text = player::ErrorWindowTextForReply(reply, "local message");
  if (text.size() > player::kMaxErrorTextBytes) fuzz::Broken("shown text over its limit");
  const player::ErrorWindowText read = player::ReadErrorWindowText(text);
  if (read.message.find('|') != std::string::npos) fuzz::Broken("a \"|\" in the message");
  if (read.message.find(". ") != std::string::npos) fuzz::Broken("\". \" left in the message");
  if (!read.helpAddress.empty()) {
    std::string scheme = read.helpAddress.substr(0, read.helpAddress.find("://") + 3);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((scheme != "http://" && scheme != "https://") ||
        !platform::IsAbsoluteWebAddress(read.helpAddress))
      fuzz::Broken("help address", read.helpAddress);
  }

  player::ErrorReportValues values;
  values.err = std::string(reply);
  values.file2 = text;
  const std::string url = player::ErrorReportUrl("http://127.0.0.1:8080", values);
  for (const char c : std::string_view(url).substr(url.find('?') + 1))
    if (!std::isalnum(static_cast<unsigned char>(c)) &&
        std::string_view("-._~%&=").find(c) == std::string_view::npos)
      fuzz::Broken("a raw byte in the query", url);

  const std::string os = player::OsVersionFromRelease(reply);
  if (!os.empty() && os.size() > 3 * 9 + 2) fuzz::Broken("system version too long", os);
  const player::LanguageIds ids = player::LanguageIdsForLocale(reply);
  if (ids.lang2 != (ids.lang1 & 0x3FF) || ids.lang3 != (ids.lang1 >> 10))
    fuzz::Broken("language parts");
  return 0;
}
