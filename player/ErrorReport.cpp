/*
 * Builds the error-report request address and reads the broadcaster's reply for the error window,
 * all from plain values with no shared state. ErrorReportUrl writes ErrorReportValues as a query
 * of fifteen percent-encoded keys in a fixed order. OsVersionFromRelease and LanguageIdsForLocale
 * derive version and language values from system text. ErrorWindowTextForReply picks the text to
 * show, and ReadErrorWindowText splits it into a message and a help address.
 */
#include "ErrorReport.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "PercentEncoding.h"
#include "PrivateProfile.h"
#include "WebAddress.h"

namespace player {
namespace {

struct Key {
  const char* name;
  std::string value;
};

struct LanguageEntry {
  const char* language;
  const char* territory;
  int id;
};

// The platform's identifiers of the locales a listener of this broadcaster is likely to run.
constexpr std::array kLanguages{
    LanguageEntry{"ko", "KR", 0x0412}, LanguageEntry{"en", "US", 0x0409},
    LanguageEntry{"en", "GB", 0x0809}, LanguageEntry{"ja", "JP", 0x0411},
    LanguageEntry{"zh", "CN", 0x0804}, LanguageEntry{"zh", "TW", 0x0404},
    LanguageEntry{"de", "DE", 0x0407}, LanguageEntry{"fr", "FR", 0x040C},
};

// Lower-cases each byte through unsigned char, because a negative char passed to tolower is
// undefined; different lengths never match.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::string ErrorReportUrl(const std::string& playerWebServer, const ErrorReportValues& values) {
  char code[16];
  // Upper-case hex with no prefix or padding: 0xC0A70001 gives "C0A70001" and 0 gives "0". Sixteen
  // bytes hold any 32-bit value.
  std::snprintf(code, sizeof code, "%X", static_cast<unsigned>(values.code));
  const std::array<Key, 15> keys{{
      {"ERRNO", code},
      {"ID", values.id},
      {"UID", values.uid},
      {"WMPv", values.wmpv},
      {"OSv", values.osv},
      {"IEv", values.iev},
      {"PRGv", values.prgv},
      {"PRG", values.prg},
      {"lang1", std::to_string(values.lang1)},
      {"lang2", std::to_string(values.lang2)},
      {"lang3", std::to_string(values.lang3)},
      {"FILE1", ""},
      {"FILE2", values.file2},
      {"ERR", values.err},
      {"tm", std::to_string(values.tm)},
  }};
  std::string url = playerWebServer + kErrorReportPath;
  // The first key follows "?" and each later one "&". Only the values are encoded; the server text
  // is prepended as given.
  char separator = '?';
  for (const Key& key : keys) {
    url += separator;
    url += key.name;
    url += '=';
    url += platform::PercentEncode(key.value);
    separator = '&';
  }
  return url;
}

std::string OsVersionFromRelease(std::string_view release) {
  std::array<unsigned long, 3> parts{};
  size_t at = 0;
  // "6.1.0-18-amd64" yields 6, 1 and 0, then stops at "-". Both "5" and "6." leave the later parts
  // at 0, giving "5.0.0" and "6.0.0".
  for (size_t part = 0; part < parts.size(); ++part) {
    const size_t start = at;
    unsigned long value = 0;
    // At most nine digits go into a part, so the value stays below a billion.
    while (at < release.size() && std::isdigit(static_cast<unsigned char>(release[at])) &&
           at - start < 9)
      value = value * 10 + static_cast<unsigned long>(release[at++] - '0');
    if (at == start) {
      if (part == 0) return "";
      break;
    }
    parts[part] = value;
    // Skip what remains of an overlong number, then go on only past a ".".
    while (at < release.size() && std::isdigit(static_cast<unsigned char>(release[at]))) ++at;
    if (at >= release.size() || release[at] != '.') break;
    ++at;
  }
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
}

LanguageIds LanguageIdsForLocale(std::string_view localeName) {
  // "ko_KR.UTF-8@x" is matched as "ko_KR". A name with no "_" or "-", such as "C", gives all
  // zeros. The territory is everything after the first separator, so "en_US_x" matches nothing.
  const size_t end = localeName.find_first_of(".@");
  const std::string_view name = localeName.substr(0, end);
  const size_t separator = name.find_first_of("_-");
  if (separator == std::string_view::npos) return {};
  const std::string_view language = name.substr(0, separator);
  const std::string_view territory = name.substr(separator + 1);
  for (const LanguageEntry& entry : kLanguages) {
    if (EqualsIgnoringCase(language, entry.language) &&
        EqualsIgnoringCase(territory, entry.territory))
      return {entry.id, entry.id & 0x3FF, entry.id >> 10};
  }
  return {};
}

std::string ErrorWindowTextForReply(std::string_view reply, const std::string& localMessage) {
  // A reply shorter than two bytes falls back to the local message. "OKStream ended" shows "Stream
  // ended", and a bare "OK" shows nothing.
  const std::string_view text =
      reply.substr(0, 2) == "OK" ? reply.substr(2) : std::string_view(localMessage);
  return config::CutUtf8(text, kMaxErrorTextBytes);
}

ErrorWindowText ReadErrorWindowText(std::string_view text) {
  ErrorWindowText result;
  // Only the first "|" splits the text: the address is the whole rest, later bars included. With
  // no bar, the entire text is the message.
  const size_t bar = text.find('|');
  const std::string_view message = text.substr(0, bar);
  if (bar != std::string_view::npos) {
    const std::string_view address = text.substr(bar + 1);
    if (platform::IsAbsoluteWebAddress(address)) result.helpAddress = std::string(address);
  }
  result.message.reserve(message.size());
  for (size_t i = 0; i < message.size(); ++i) {
    // The space is replaced, not kept: "Done. Try again" becomes "Done.\r\nTry again". A final
    // period stays as it is.
    if (message[i] == '.' && i + 1 < message.size() && message[i + 1] == ' ') {
      result.message += ".\r\n";
      ++i;
    } else {
      result.message += message[i];
    }
  }
  return result;
}

}  // namespace player
