#include "ScriptTitle.h"

namespace player {

namespace {

constexpr std::string_view kPrefix = "SCRIPT ";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string PercentEncode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::optional<ScriptCommandText> ParseScriptTitle(std::string_view title) {
  if (title.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  std::string_view rest = title.substr(kPrefix.size());
  size_t space = rest.find(' ');
  std::string_view type = rest.substr(0, space);
  if (type.empty()) return std::nullopt;
  std::string_view param =
      space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
  return ScriptCommandText{std::string{type}, PercentDecode(param)};
}

std::string FormatScriptTitle(std::string_view type, std::string_view param) {
  std::string title{kPrefix};
  title += type;
  title += ' ';
  title += PercentEncode(param);
  return title;
}

}  // namespace player
