/*
 * Turns stream titles into script commands and back. ParseScriptTitle splits a "SCRIPT " title
 * into its type word and a percent-decoded parameter. FormatScriptTitle builds the same form using
 * the platform's percent-encoding, and PercentDecode undoes that encoding byte by byte.
 */
#include "ScriptTitle.h"

#include "PercentEncoding.h"

namespace player {

namespace {

constexpr std::string_view kPrefix = "SCRIPT ";

}  // namespace

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs two characters after the "%", so "a%41" gives "aA", while "%zz" or a "%4" at
    // the very end is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size() && platform::HexDigitValue(text[i + 1]) >= 0 &&
        platform::HexDigitValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(platform::HexDigitValue(text[i + 1]) * 16 +
                                      platform::HexDigitValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::optional<ScriptCommandText> ParseScriptTitle(std::string_view title) {
  if (title.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  std::string_view rest = title.substr(kPrefix.size());
  size_t space = rest.find(' ');
  std::string_view type = rest.substr(0, space);
  // "SCRIPT " alone, or "SCRIPT  x" with two blanks, has an empty type and is treated as an
  // ordinary title.
  if (type.empty()) return std::nullopt;
  // With no blank after the type, the parameter is empty, which the handler treats as a command
  // that does nothing.
  std::string_view param =
      space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
  return ScriptCommandText{std::string{type}, PercentDecode(param)};
}

std::string FormatScriptTitle(std::string_view type, std::string_view param) {
  std::string title{kPrefix};
  title += type;
  title += ' ';
  title += platform::PercentEncode(param);
  return title;
}

}  // namespace player
