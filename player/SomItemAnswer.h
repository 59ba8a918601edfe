#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptTitle.h"

// The web server's memory of the last script commands ("/SomItem.asp"), replayed once at
// start-up so the music name shows before the stream sends its next command. The answer is
// text lines separated by carriage returns and line feeds; each line is the command type
// (4 characters), one separator character, then the parameter.

// The server remembers one command per channel; an answer of more lines than this is not
// one of its answers, and its excess is not replayed (each could raise a notice).
inline constexpr size_t kMaxReplayedCommands = 64;

// The request's address without its "tm" parameter, on the broadcaster's web server.
std::string SomItemAddress(std::string_view webServer);

// The log line of the request, given the address with its "tm" parameter.
std::string SomItemRequestLogLine(std::string_view address);

struct SomItemReplay {
  std::vector<std::string> logLines;
  // Each for the window's OnScriptCommand, in the answer's order.
  std::vector<player::ScriptCommandText> commands;
};

// What to replay of an answer: `bytesRead` is what the download reported, `text` the text
// it gave. More than 5 bytes: the body is logged and every line longer than 5 characters
// becomes a command, up to kMaxReplayedCommands; else only "마지막 선곡 데이터 없음" is logged.
// Lines are cut by bytes, as the server writes the type in ASCII.
SomItemReplay ParseSomItemAnswer(long bytesRead, std::string_view text);
