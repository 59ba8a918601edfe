#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The error report the player sends to the broadcaster when the media player fails, and the
// reading of the broadcaster's answer for the error window. Plain values in, plain text out:
// the player window gathers the values and shows what this decides.
//
// Request: GET <player web server>/player/ErrorLog/ErrorLog.asp with the keys ERRNO, ID,
// UID, WMPv, OSv, IEv, PRGv, PRG, lang1, lang2, lang3, FILE1, FILE2, ERR and tm in that
// order (docs/protocols.md). Every value is percent-encoded, so a status text, an address
// with "?" and "&", or Korean text arrives whole and cannot forge a key.
namespace player {

inline constexpr const char* kErrorReportPath = "/player/ErrorLog/ErrorLog.asp";
inline constexpr const char* kErrorReportProgram = "kivo_App";

struct ErrorReportValues {
  uint32_t code = 0;  // ERRNO, written in upper-case hexadecimal
  std::string id;     // the programme code on air
  std::string uid;    // the logged-on user, empty when logged off
  std::string wmpv;   // the media player's version text
  std::string osv;    // "major.minor.patch" of the system, empty without a queued error
  std::string iev;    // the web engine's version
  std::string prgv;   // the program's own version, empty without a version record
  std::string prg = kErrorReportProgram;
  int lang1 = 0, lang2 = 0, lang3 = 0;
  std::string file2;  // the media player's current address
  std::string err;    // the message
  int64_t tm = 0;     // up-time in milliseconds when the request is built
};

std::string ErrorReportUrl(const std::string& playerWebServer, const ErrorReportValues& values);

// The system's version from the kernel's release text ("6.1.0-18-amd64" gives "6.1.0"): up
// to three leading decimal parts, missing ones 0; "" when the text starts with no number.
std::string OsVersionFromRelease(std::string_view release);

// The platform's language identifier for a locale name ("ko_KR", "ko-KR", "ko_KR.UTF-8@x"):
// language and territory are looked up in a fixed table; anything else is 0.
struct LanguageIds {
  int lang1 = 0;  // the 16-bit identifier
  int lang2 = 0;  // its primary language (lowest 10 bits)
  int lang3 = 0;  // its sub-language (the identifier shifted right by 10)
};
LanguageIds LanguageIdsForLocale(std::string_view localeName);

// What the error window shows for the broadcaster's reply: the rest after a leading "OK", else
// the local message. The text is cut to kMaxErrorTextBytes at a whole UTF-8 character.
inline constexpr size_t kMaxErrorTextBytes = 4096;
std::string ErrorWindowTextForReply(std::string_view reply, const std::string& localMessage);

// The window's reading of a text to show: the message before the first "|" with every ". "
// turned into ".\r\n", and the help address after it. An address that is not an absolute
// http or https address with a host is dropped (the help button stays hidden).
struct ErrorWindowText {
  std::string message;
  std::string helpAddress;
};
ErrorWindowText ReadErrorWindowText(std::string_view text);

}  // namespace player
