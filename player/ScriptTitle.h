#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace player {

// The agreed text form of a script command carried as a stream title:
//
//   "SCRIPT <type> <param>"
//
// where <type> is one word and <param> is the parameter's UTF-8 bytes percent-encoded, every
// byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) escaped, so that tab, vertical tab,
// "'", ";" and "%" survive the ICY title. Any other title is an ordinary now-playing title.
struct ScriptCommandText {
  std::string type;
  std::string param;  // decoded bytes, exactly as sent
  bool operator==(const ScriptCommandText&) const = default;
};

std::optional<ScriptCommandText> ParseScriptTitle(std::string_view title);
std::string FormatScriptTitle(std::string_view type, std::string_view param);

// Percent-decoding of the parameter; an escape that is not "%" and two hex digits is kept as
// it stands.
std::string PercentDecode(std::string_view text);

}  // namespace player
