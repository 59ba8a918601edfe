/*
 * Turns the story box's events into plain decisions without touching a window or the network.
 * Focus changes yield replacement text, a send builds a form-encoded StoryPost, and ReadAnswer
 * parses the broadcaster's "$"-separated reply into AnswerEffects. A StoryBox keeps state across
 * these calls: the encoded last sent text until an answer confirms it, the last result message
 * that IsSendable refuses, the last programme details, and a machine key fetched at the first
 * send. Free functions build the failure-report, memo-board and log strings.
 */
#include "StoryBox.h"

#include <QString>
#include <QUrl>
#include <algorithm>
#include <cstdio>

#include "FormEncoding.h"
#include "LoginProtocol.h"
#include "WebAddress.h"

namespace story {
namespace {

bool IsContinuationByte(char c) {
  // Masking with 0xC0 keeps the top two bits, so 0xA9 gives 0x80 and continues a character, while
  // 0xC3 gives 0xC0 and starts one.
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte length of the first `characters` UTF-8 characters of `text`.
size_t CharactersLength(std::string_view text, size_t characters) {
  size_t end = 0;
  // Each pass steps over one lead byte, then its continuation bytes: for "aé!" (61 C3 A9 21) and 2
  // characters, end goes to 1, then to 3. A count past the text gives text.size().
  for (size_t counted = 0; end < text.size() && counted < characters; ++counted) {
    ++end;
    while (end < text.size() && IsContinuationByte(text[end])) ++end;
  }
  return end;
}

// Every line break as "\n", so texts compare as the listener sees them.
std::string WithPlainLineBreaks(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // A "\r\n" pair becomes one "\n" by skipping its "\n", and a lone "\r" also becomes "\n", so
      // "a\r\nb" and "a\rb" both give "a\nb".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      plain.push_back('\n');
    } else {
      plain.push_back(text[i]);
    }
  }
  return plain;
}

void RemoveAll(std::string& text, std::string_view part) {
  // The search restarts at the erase position, so a match that the erasure joins together is
  // removed too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
    text.erase(at, part.size());
}

// The last "POPUP_ONCE" address opened. Process-wide because the broadcaster means "once per
// run of the program": a player window opened again must not show the same page again. Used
// by the user-interface thread only.
std::string& LastOncePopup() {
  static std::string address;
  return address;
}

}  // namespace

std::string StoryPost::LogLine() const {
  return "사연보내기 : " + url + "\r\n POST : " + body;
}

// The key source is only stored here; SendStory calls it when the key is still empty.
StoryBox::StoryBox(std::function<std::string()> machineKey)
    : m_machineKeySource(std::move(machineKey)) {}

bool StoryBox::IsSendable(std::string_view text) const {
  const std::string plain = WithPlainLineBreaks(text);
  // The placeholder holds "\r\n", so both sides are normalised: the placeholder handed back with
  // "\n" still counts as not sendable.
  return plain != WithPlainLineBreaks(kPlaceholder) && plain != kFailureText &&
         plain != WithPlainLineBreaks(m_lastResultMessage);
}

std::optional<std::string> StoryBox::OnFocusGained(std::string_view text) const {
  // The listener's own text stays. Only non-sendable text is replaced, by the decoded last sent
  // text, which is empty once a post was confirmed.
  if (IsSendable(text)) return std::nullopt;
  return FormDecode(m_lastSentText);
}

std::optional<std::string> StoryBox::ProgrammeDetailsFor(std::string_view shown,
                                                         std::string details) {
  const std::string plain = WithPlainLineBreaks(shown);
  const bool listenersStory = IsSendable(shown) && !login::Trimmed(plain).empty() &&
                              plain != WithPlainLineBreaks(m_lastProgrammeDetails);
  if (listenersStory) return std::nullopt;
  // Remembered so that the next call can replace these details instead of taking them for the
  // listener's story.
  m_lastProgrammeDetails = details;
  return details;
}

std::optional<std::string> StoryBox::OnFocusLost(std::string_view text) {
  if (!text.empty()) return std::nullopt;
  return std::string(kPlaceholder);
}

std::optional<StoryPost> StoryBox::OnSendButton(std::string_view text, const StoryContext& context,
                                                int64_t uptimeMs) {
  const std::string trimmed = login::Trimmed(text);
  if (trimmed.empty()) return std::nullopt;
  // SendStory gets the trimmed text, so the post carries no leading or trailing blanks.
  return SendStory(trimmed, context, uptimeMs);
}

std::optional<StoryPost> StoryBox::SendStory(std::string_view text, const StoryContext& context,
                                             int64_t uptimeMs) {
  m_lastSentText.clear();
  if (!IsSendable(text)) return std::nullopt;
  // Asked only while the key is empty, so a source that returned "" is asked again at the next
  // send.
  if (m_machineKey.empty() && m_machineKeySource) m_machineKey = m_machineKeySource();

  // Cut before encoding, so the limit counts characters as shown, not encoded bytes.
  const std::string encodedText = FormEncode(LimitStoryText(text));
  StoryPost post;
  post.url = context.webServer + kPostPath + "?tm=" + std::to_string(uptimeMs);
  post.body = "sKey=" + FormEncode(m_machineKey) + "&sID=" + FormEncode(context.id) +
              "&sPW=" + FormEncode(context.pw) + "&sPrgID=" + FormEncode(context.programmeId) +
              "&TEXT=" + encodedText + "&sHUrl=" + FormEncode(context.programmeHomeUrl);
  m_lastSentText = encodedText;
  return post;
}

AnswerEffects StoryBox::ReadAnswer(std::string_view pageText) {
  AnswerEffects effects;
  // Cleared first, so a result text from an earlier answer no longer blocks sending it.
  m_lastResultMessage.clear();
  const std::string answer = login::Trimmed(pageText);
  // rfind at position 0 tests for a prefix: "OKAY" passes, while "ok" fails.
  if (answer.rfind("OK", 0) != 0) {
    effects.boxText = kFailureText;
    effects.failureReportText = kFailureText;
    return effects;
  }

  // "OK" and the separator after it; then "$"-separated items of key "|" value.
  const std::string_view list = std::string_view(answer).substr(CharactersLength(answer, 3));
  // CharactersLength(answer, 3) skips "OK" and the one character after it, even a multi-byte one:
  // "OK$RETURN|1" leaves the list "RETURN|1".
  bool returnFailed = false;
  size_t start = 0;
  // "<=" lets the last item be read; for "a$b" the items are "a" (start becomes 2) and "b" (start
  // becomes 4, ending the loop).
  while (start <= list.size()) {
    const size_t end = std::min(list.find('$', start), list.size());
    const std::string_view item = list.substr(start, end - start);
    start = end + 1;
    // "OK$" or "a$$b" leave empty items, which carry nothing.
    if (item.empty()) continue;
    const size_t bar = item.find('|');
    const std::string_view key = item.substr(0, bar);
    // Without "|" the whole item is the key and the value is empty, so a bare "RETURN" counts as a
    // failed return.
    const std::string_view value =
        bar == std::string_view::npos ? std::string_view() : item.substr(bar + 1);

    if (key == kKeyReturn) {
      if (value == "1") {
        m_lastSentText.clear();
      } else {
        // Any value but exactly "1" fails; this is acted on after the loop, so the other items are
        // still read.
        returnFailed = true;
      }
    } else if (key == kKeyMessage) {
      ShowResult(effects, value);
    } else if (key == kKeyPopup || key == kKeyPopupOnce) {
      const std::string address = login::Trimmed(value);
      const bool once = key == kKeyPopupOnce;
      // Addresses that are not absolute, and any beyond the first kMaxOpenedPerAnswer opened, are
      // refused for the log.
      if (!platform::IsAbsoluteWebAddress(address) ||
          effects.openAddresses.size() >= kMaxOpenedPerAnswer) {
        effects.refusedAddresses.push_back(address);
      } else if (!once || address != LastOncePopup()) {
        effects.openAddresses.push_back(address);
        if (once) LastOncePopup() = address;
      }
    } else {
      // An unknown key is shown as a message: the key itself, minus kReturnValuePrefix, and the
      // sent text is dropped as on a confirmed return.
      m_lastSentText.clear();
      std::string shown(key);
      RemoveAll(shown, kReturnValuePrefix);
      ShowResult(effects, shown);
    }
  }
  // A failed return sends a failure report with empty text, while the box keeps any message shown.
  if (returnFailed) effects.failureReportText = std::string();
  return effects;
}

void StoryBox::ShowResult(AnswerEffects& effects, std::string_view text) {
  // The box holds what it can show, so that the text compared later is the text shown.
  m_lastResultMessage = LimitStoryText(text);
  effects.boxText = m_lastResultMessage;
}

std::string LimitStoryText(std::string_view text) {
  // 250 characters give the bytes of the first 200; shorter text comes back whole.
  return std::string(text.substr(0, CharactersLength(text, kMaxCharacters)));
}

std::string AnswerLogLine(std::string_view pageText) {
  return "admin.. 방명록 쓰기 결과 : " + std::string(pageText);
}

std::string FailureReportUrl(std::string_view playerWebServer, std::string_view userId,
                             std::string_view failureText, int64_t uptimeMs) {
  char number[16];
  // "%X" writes the number as eight upper-case hex digits without a prefix, which fit in 16 bytes
  // with the terminator.
  std::snprintf(number, sizeof number, "%X", kFailureErrorNumber);
  const std::string_view text =
      failureText.substr(0, CharactersLength(failureText, kFailureReportTextLimit));
  return std::string(playerWebServer) + login::kErrorLogPath + "?ERRNO=" + number +
         "&UID=" + FormEncode(userId) + "&ERR=" + FormEncode(text) +
         "&tm=" + std::to_string(uptimeMs);
}

std::string MemoBoardUrl(std::string_view webServer, std::string_view programmeId,
                         int64_t uptimeMs) {
  return std::string(webServer) + kMemoBoardPath + "?ProgCode=" + FormEncode(programmeId) +
         "&tm=" + std::to_string(uptimeMs);
}

}  // namespace story
