/*
 * Builds the login service's request addresses and reads its answers with stateless functions that
 * the dialog calls in order. CheckRequestUrl comes first, then ClassifyCheckAnswer. After a
 * success or a log-off notice come LogRequestUrl and ParseLogAnswer, with ItemPayload for each
 * item. After a failure comes ReactionToFailedCheck, and for an unknown answer ErrorReportUrl with
 * CleanErrorText. Query values go through QueryEscape.
 */
#include "LoginProtocol.h"

#include <QByteArray>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cstdio>

namespace login {
namespace {

// The failure letters of the login service and what each tells the listener; every other
// first character is an answer we do not understand.
struct FailureLetter {
  char letter;
  FailureReaction reaction;
};
// Only the first character is looked up: C, N and W all ask to check the ID, and each known letter
// selects and focuses its field without an error report.
constexpr std::array kFailureLetters{
    FailureLetter{'C', {kMessageCheckId, LoginField::Id, true, false}},
    FailureLetter{'N', {kMessageCheckId, LoginField::Id, true, false}},
    FailureLetter{'W', {kMessageCheckId, LoginField::Id, true, false}},
    FailureLetter{'D', {kMessageCannotLogOn, LoginField::Id, true, false}},
    FailureLetter{'P', {kMessageCheckPassword, LoginField::Password, true, false}},
};
// An unknown first letter shows the try-later message, selects the ID without focusing it, and
// asks for an error report.
constexpr FailureReaction kUnexpectedAnswer{kMessageTryLater, LoginField::Id, false, true};
constexpr FailureReaction kNoAnswer{nullptr, LoginField::None, false, false};

constexpr char kVerticalTab = '\x0B';

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Splits at any of `separators`, trimming each part and dropping empty ones.
std::vector<std::string> SplitItems(std::string_view text, std::string_view separators) {
  std::vector<std::string> items;
  size_t start = 0;
  // The <= bound and the break on npos let the part after the last separator be read; empty parts
  // are dropped, so "a\v\rb\n" gives {"a", "b"}.
  while (start <= text.size()) {
    const size_t end = text.find_first_of(separators, start);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    std::string item = Trimmed(text.substr(start, stop - start));
    if (!item.empty()) items.push_back(std::move(item));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return items;
}

}  // namespace

std::string Trimmed(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string QueryEscape(std::string_view value) {
  // QUrl::toPercentEncoding leaves letters, digits, "-", ".", "_" and "~" as they are and encodes
  // every other byte as %XX.
  return QUrl::toPercentEncoding(QByteArray(value.data(), qsizetype(value.size()))).toStdString();
}

std::string CheckRequestUrl(std::string_view loginServer, std::string_view computerKey,
                            std::string_view id, std::string_view pw, std::string_view id2,
                            std::string_view pw2, int type) {
  std::string url(loginServer);
  url += kCheckPath;
  url += "?sKey=" + QueryEscape(computerKey);
  url += "&sID=" + QueryEscape(id);
  url += "&sPW=" + QueryEscape(pw);
  url += "&sID2=" + QueryEscape(id2);
  url += "&sPW2=" + QueryEscape(pw2);
  url += "&Type=" + std::to_string(type);
  return url;
}

std::string LogRequestUrl(std::string_view loginServer, std::string_view computerKey,
                          std::string_view id, std::string_view pw, int type) {
  std::string url(loginServer);
  url += kLogPath;
  url += std::string("?PRG=") + kProgramName;
  url += "&sKey=" + QueryEscape(computerKey);
  url += "&sID=" + QueryEscape(id);
  url += "&sPW=" + QueryEscape(pw);
  url += "&Type=" + std::to_string(type);
  return url;
}

CheckResult ClassifyCheckAnswer(std::string_view answer) {
  // The comparison is exact: "S " or "Sx" is a failure, and so is an empty answer.
  if (answer == "S") return CheckResult::Success;
  if (answer == "$") return CheckResult::SuccessKeepPrevious;
  return CheckResult::Failure;
}

FailureReaction ReactionToFailedCheck(std::string_view answer) {
  if (answer.empty()) return kNoAnswer;
  for (const FailureLetter& entry : kFailureLetters)
    if (answer.front() == entry.letter) return entry.reaction;
  return kUnexpectedAnswer;
}

LogAnswer ParseLogAnswer(std::string_view answer) {
  LogAnswer parsed;
  // With no vertical tab the whole answer is member text 1, since substr(0, npos) takes
  // everything; "A\vB\vSWF:m\r\nURL:u" gives "A", "B" and items {"SWF:m", "URL:u"}.
  const size_t first = answer.find(kVerticalTab);
  parsed.memberText1 = std::string(answer.substr(0, first));
  if (first == std::string_view::npos) return parsed;
  const std::string_view rest = answer.substr(first + 1);
  const size_t second = rest.find(kVerticalTab);
  parsed.memberText2 = std::string(rest.substr(0, second));
  if (second == std::string_view::npos) return parsed;
  parsed.items = SplitItems(rest.substr(second + 1), "\x0B\r\n");
  return parsed;
}

bool ItemPayload(std::string_view item, std::string_view prefix, std::string& payload) {
  // The prefix match is case-sensitive; "URL: x " gives the payload "x".
  if (item.size() < prefix.size() || item.substr(0, prefix.size()) != prefix) return false;
  payload = Trimmed(item.substr(prefix.size()));
  return true;
}

std::string CleanErrorText(std::string_view answer) {
  std::string cleaned;
  cleaned.reserve(std::min(answer.size(), kErrorTextLimit));
  for (char c : answer) {
    if (c == '&' || c == '\'') continue;
    if (c == '\t') c = ' ';
    // Tabs become blanks first, so a run that mixes tabs and blanks also collapses to one blank.
    if (c == ' ' && !cleaned.empty() && cleaned.back() == ' ') continue;
    cleaned.push_back(c);
    if (cleaned.size() == kErrorTextLimit) break;
  }
  // A cut inside a UTF-8 sequence would leave a broken character at the end.
  size_t end = cleaned.size();
  // Steps back over continuation bytes (10xxxxxx) to the last lead byte, whose high bits give the
  // sequence length. A tail of E3 81 has 2 of 3 bytes, so end moves back before E3; an ASCII last
  // byte needs 1 byte and is kept.
  size_t lead = end;
  while (lead > 0 && (static_cast<unsigned char>(cleaned[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead > 0) {
    const auto c = static_cast<unsigned char>(cleaned[lead - 1]);
    const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (end - (lead - 1) < need) end = lead - 1;
  }
  cleaned.resize(end);
  return cleaned;
}

std::string ErrorReportUrl(std::string_view playerWebServer, std::string_view typedId,
                           std::string_view answer, int64_t uptimeMs) {
  char number[16];
  // -65535 as an unsigned 32-bit value is 0xFFFF0001, printed as "FFFF0001" with no prefix.
  std::snprintf(number, sizeof number, "%X", static_cast<uint32_t>(kUnexpectedAnswerErrorNumber));
  std::string url(playerWebServer);
  url += kErrorLogPath;
  url += std::string("?ERRNO=") + number;
  url += "&UID=" + QueryEscape(typedId);
  url += "&ERR=" + QueryEscape(CleanErrorText(answer));
  url += "&tm=" + std::to_string(uptimeMs);
  return url;
}

}  // namespace login
