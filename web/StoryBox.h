#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The story box of the player window (edit box 1020, send button 1016, memo-board button
// 1021) as plain decisions: what the box shows when it gains or loses the focus, what a send
// posts and where, and what the broadcaster's answer makes the player do. The player window
// carries the decisions out (its post pane, `OpenUrl`, the failure report's text fetch, its
// log); nothing here touches a window or the network.
namespace story {

inline constexpr char kPlaceholder[] = "사연&신청곡 남기기\r\n제작진에게 전달됩니다.";
inline constexpr char kFailureText[] = "전송이 실패되었습니다.";
// Characters (not bytes) the box holds.
inline constexpr size_t kMaxCharacters = 200;

inline constexpr char kPostPath[] = "/UserNote/RegisterKivoMemoInfo.aspx";
inline constexpr char kMemoBoardPath[] = "/Player/KivoMemoLinker.aspx";
inline constexpr char kNoteListPath[] = "/UserNote/RetrieveUserNoteList.aspx";
inline constexpr uint32_t kFailureErrorNumber = 0xFFFF0010;
// Characters of the failure text a failure report carries.
inline constexpr size_t kFailureReportTextLimit = 50;
// Addresses one answer may open. An answer is the broadcaster's, but a broken or hostile one
// with thousands of "POPUP" items must not flood the desktop with browser windows.
inline constexpr size_t kMaxOpenedPerAnswer = 4;

// Answer item keys.
inline constexpr char kKeyReturn[] = "RETURN";
inline constexpr char kKeyMessage[] = "MSG";
inline constexpr char kKeyPopup[] = "POPUP";
inline constexpr char kKeyPopupOnce[] = "POPUP_ONCE";
// Taken out of an unknown key before it is shown.
inline constexpr char kReturnValuePrefix[] = "RETURN VALUE : 1/";

// What the player knows when a story is sent.
struct StoryContext {
  std::string webServer;         // the broadcaster's web server, "http://host:port"
  std::string id;                // the saved "ID" of the LOGIN section
  std::string pw;                // the saved "PW" of the LOGIN section
  std::string programmeId;       // the programme on air
  std::string programmeHomeUrl;  // its home address
};

// A post to start through the player's hidden post pane, with content type
// "application/x-www-form-urlencoded". When the pane started it, the player logs LogLine() and
// posts message 1112 to itself; the story box is emptied either way.
struct StoryPost {
  std::string url;   // web server + "/UserNote/RegisterKivoMemoInfo.aspx?tm=<ms>"
  std::string body;  // "sKey=..&sID=..&sPW=..&sPrgID=..&TEXT=..&sHUrl=..", every value encoded
  std::string LogLine() const;
};

// What reading an answer (message 1112) makes the player do, in this order: show `boxText`
// in the box (when set), open each of `openAddresses` with `OpenUrl`, and send the failure
// report with `failureReportText` (when set; it may be empty). `refusedAddresses` are the
// "POPUP" addresses that were not opened, for the log.
struct AnswerEffects {
  std::optional<std::string> boxText;
  std::vector<std::string> openAddresses;
  std::vector<std::string> refusedAddresses;
  std::optional<std::string> failureReportText;
};

class StoryBox {
 public:
  // `machineKey` gives the post's "sKey"; it is asked once, at the first send.
  explicit StoryBox(std::function<std::string()> machineKey);

  // Not sendable: the placeholder, the failure text and the last result message. Line breaks
  // compare alike in every form ("\r\n", "\n", "\r"), as edit boxes hand them back in theirs.
  bool IsSendable(std::string_view text) const;

  // The box gained the focus while showing `text`: the text to put in (the last sent text,
  // decoded, or "" when none is kept), or nothing when the box stays as it is.
  std::optional<std::string> OnFocusGained(std::string_view text) const;
  // The box lost the focus: the placeholder when it is empty, else nothing.
  static std::optional<std::string> OnFocusLost(std::string_view text);

  // Send button 1016: the text trimmed; nothing when it is empty, else SendStory.
  std::optional<StoryPost> OnSendButton(std::string_view text, const StoryContext& context,
                                        int64_t uptimeMs);
  // The post for `text`, or nothing when it is not sendable (the call "returns -1"). Either
  // way the last sent text is first cleared; a post keeps its encoded text as the last sent
  // text until the broadcaster confirms it.
  std::optional<StoryPost> SendStory(std::string_view text, const StoryContext& context,
                                     int64_t uptimeMs);

  // Message 1112: the text of the post pane's page (as it was read, untrimmed).
  AnswerEffects ReadAnswer(std::string_view pageText);

  // The diagnostic mode puts a new programme's details into the box. They replace `shown`
  // only when it is not a story the listener is writing: empty, the placeholder, a result
  // text, or the details put in last time. Returns the text to put in, or nothing.
  std::optional<std::string> ProgrammeDetailsFor(std::string_view shown, std::string details);

  // The encoded text of the last post, until the broadcaster confirmed it.
  const std::string& LastSentText() const { return m_lastSentText; }
  const std::string& LastResultMessage() const { return m_lastResultMessage; }

 private:
  // Shows `text` in the box as a result and remembers it.
  void ShowResult(AnswerEffects& effects, std::string_view text);

  std::function<std::string()> m_machineKeySource;
  std::string m_machineKey;
  std::string m_lastSentText;
  std::string m_lastResultMessage;
  std::string m_lastProgrammeDetails;
};

// The text cut to the box's kMaxCharacters characters, never inside a UTF-8 character.
std::string LimitStoryText(std::string_view text);

// "admin.. 방명록 쓰기 결과 : " + the answer page's text.
std::string AnswerLogLine(std::string_view pageText);

// The failure report's address, fetched through the text fetch with the answer ignored:
// "<server>/player/ErrorLog/ErrorLog.asp?ERRNO=FFFF0010&UID=<id>&ERR=<text>&tm=<ms>", with the
// first 50 characters of the failure text; the id and the text encoded.
std::string FailureReportUrl(std::string_view playerWebServer, std::string_view userId,
                             std::string_view failureText, int64_t uptimeMs);

// Memo-board button 1021, opened with `OpenUrl`:
// "<web server>/Player/KivoMemoLinker.aspx?ProgCode=<programme id>&tm=<ms>".
std::string MemoBoardUrl(std::string_view webServer, std::string_view programmeId,
                         int64_t uptimeMs);

}  // namespace story
