// The in-stream title form of script commands ("SCRIPT <type> <param>"): any title the stream
// may carry is read, and a command written in the form reads back as it was written.
#include "FuzzSupport.h"
#include "ScriptTitle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  player::ParseScriptTitle(text);
  player::PercentDecode(text);

  // The first line as a type, the rest as a parameter of any bytes.
  const auto [type, param] = fuzz::SplitFirstLine(text);
  const bool oneWord = !type.empty() && type.find_first_of(" \t\r\n\v\f") == std::string_view::npos;
  if (!oneWord) return 0;
  const std::string title = player::FormatScriptTitle(type, param);
  const auto back = player::ParseScriptTitle(title);
  if (!back || back->type != type || back->param != param)
    fuzz::Broken("a formatted command does not read back", title);
  return 0;
}
