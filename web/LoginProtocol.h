#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The broadcaster's login service as plain functions: the request addresses the log-on
// builds and what its answers mean. The dialog (LoginDlg.h) only runs them.
namespace login {

inline constexpr char kCheckPath[] = "/player/CheckID.asp";
inline constexpr char kLogPath[] = "/player/CheckID_Log.asp";
inline constexpr char kMemberPagePath[] = "/player/memcheck.asp";
inline constexpr char kErrorLogPath[] = "/player/ErrorLog/ErrorLog.asp";
inline constexpr char kProgramName[] = "Kivo_App";
// The error number of an unexpected log-on answer, -65535 printed as a 32-bit "%X".
inline constexpr int32_t kUnexpectedAnswerErrorNumber = -65535;
inline constexpr size_t kErrorTextLimit = 2000;

// Request types: a log-on, or the silent notice that the listener logged off.
inline constexpr int kTypeLogOff = 0;
inline constexpr int kTypeLogOn = 1;

// A value percent-encoded for a query: Base64's "+", "/" and "=" (and anything else outside
// the unreserved characters) would otherwise be read back as something else.
std::string QueryEscape(std::string_view value);

// "<server>/player/CheckID.asp?sKey=..&sID=..&sPW=..&sID2=..&sPW2=..&Type=.."; the scrambled
// values and the key are escaped.
std::string CheckRequestUrl(std::string_view loginServer, std::string_view computerKey,
                            std::string_view id, std::string_view pw, std::string_view id2,
                            std::string_view pw2, int type);
// "<server>/player/CheckID_Log.asp?PRG=Kivo_App&sKey=..&sID=..&sPW=..&Type=..".
std::string LogRequestUrl(std::string_view loginServer, std::string_view computerKey,
                          std::string_view id, std::string_view pw, int type);

enum class CheckResult {
  Success,              // "S": the credentials are good and become the last good ones
  SuccessKeepPrevious,  // "$": good, and the last good ones stay as they are
  Failure,
};
// Only the exact texts "S" and "$" are a success.
CheckResult ClassifyCheckAnswer(std::string_view answer);

// What a failed log-on tells the listener, by the answer's first character.
enum class LoginField { None, Id, Password };
struct FailureReaction {
  const char* message;   // nullptr: no message (no answer at all)
  LoginField select;     // the field whose text is selected
  bool focus;            // whether that field also takes the focus
  bool sendErrorReport;  // an unexpected answer is reported to the broadcaster
};
FailureReaction ReactionToFailedCheck(std::string_view answer);

inline constexpr char kMessageEnterId[] = "아이디를 입력해주세요.";
inline constexpr char kMessageEnterPassword[] = "비밀번호를 입력해주세요.";
inline constexpr char kMessageCheckId[] = "아이디를 확인해주세요.";
inline constexpr char kMessageCannotLogOn[] = "로그인 할 수 없습니다.";
inline constexpr char kMessageCheckPassword[] = "비밀번호를 확인해주세요.";
inline constexpr char kMessageTryLater[] = "로그인에 실패했습니다. 잠시 후 다시 시도해 주세요.";
inline constexpr char kMessagePublicComputer[] =
    "공용 컴퓨터에서는 아이디와 비밀번호를 저장하지 마세요.";
inline constexpr char kLogAnswerPrefix[] = "\r\n\t\t\t\t\t리턴값 : ";

// The log request's answer: member text 1, vertical tab, member text 2, vertical tab, then
// items ("SWF:<movie>", "URL:<address>", others ignored) separated by vertical tabs or line
// breaks.
struct LogAnswer {
  std::string memberText1;
  std::string memberText2;
  std::vector<std::string> items;  // trimmed, none empty
};
LogAnswer ParseLogAnswer(std::string_view answer);

// An item's payload when it starts with `prefix` ("SWF:" or "URL:"), else nothing.
bool ItemPayload(std::string_view item, std::string_view prefix, std::string& payload);

// The answer as an error report carries it: without "&" and "'", tabs as blanks, runs of
// blanks as one, at most 2000 bytes (never cutting a UTF-8 character in two).
std::string CleanErrorText(std::string_view answer);
// "<server>/player/ErrorLog/ErrorLog.asp?ERRNO=FFFF0001&UID=<id>&ERR=<text>&tm=<ms>", the
// id and the cleaned text escaped.
std::string ErrorReportUrl(std::string_view playerWebServer, std::string_view typedId,
                           std::string_view answer, int64_t uptimeMs);

// Leading and trailing blanks, tabs and line breaks removed.
std::string Trimmed(std::string_view text);

}  // namespace login
