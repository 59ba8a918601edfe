/*
 * Builds the start-up request for the server's last script commands and splits its answer into log
 * lines and commands to replay, in the answer's order.
 */
#include "SomItemAnswer.h"

std::string SomItemAddress(std::string_view webServer) {
  return std::string(webServer) + "/SomItem.asp";
}

std::string SomItemRequestLogLine(std::string_view address) {
  return "\t\tLASTSCRIPTCOMMAND_WEB : " + std::string(address);
}

SomItemReplay ParseSomItemAnswer(long bytesRead, std::string_view text) {
  constexpr size_t kTypeLength = 4;
  constexpr size_t kHeadLength = kTypeLength + 1;  // the type and its separator
  SomItemReplay replay;
  // An answer of 5 bytes or fewer cannot hold a type, a separator and any parameter; a zero or
  // negative count also lands here.
  if (bytesRead <= static_cast<long>(kHeadLength)) {
    replay.logLines.push_back("마지막 선곡 데이터 없음");
    return replay;
  }
  replay.logLines.push_back(" body : " + std::string(text));
  while (!text.empty() && replay.commands.size() < kMaxReplayedCommands) {
    // Either character ends a line, so "0001 x\r\n0002 y" yields "0001 x", an empty line and "0002
    // y"; the length check drops the empty one.
    const size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    // The separator character itself is never checked, and a line of exactly 5 characters has an
    // empty parameter and is skipped.
    if (line.size() > kHeadLength)
      replay.commands.push_back(
          {std::string(line.substr(0, kTypeLength)), std::string(line.substr(kHeadLength))});
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return replay;
}
