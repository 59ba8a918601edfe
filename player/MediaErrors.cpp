/*
 * Gives each failure kind its fixed code, status phrase and description, and sorts GStreamer
 * failure reports into those kinds. The table is indexed by MediaErrorKind, and a compile-time
 * check ties each entry's position to its kind, so MediaErrorFor is a plain array lookup.
 * ClassifyFailure tests a report in a fixed order and the first match wins: audio output first,
 * then format codes, then the wording of the messages, then the remaining resource codes.
 */
#include "MediaErrors.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <gst/gst.h>

namespace player {

namespace {

// Codes are in a facility of our own (0xC0A7xxxx), severity "error", so they never read as
// a framework's or the platform's codes.
constexpr std::array<MediaErrorInfo, static_cast<size_t>(MediaErrorKind::Count)> kErrors{{
    {MediaErrorKind::InvalidAddress, static_cast<int32_t>(0xC0A70001), "Invalid address",
     "스트림 주소가 올바르지 않습니다. (Invalid stream address.)"},
    {MediaErrorKind::AddressNotFound, static_cast<int32_t>(0xC0A70002), "Server not found",
     "미디어 서버를 찾을 수 없습니다. (The media server's name does not resolve.)"},
    {MediaErrorKind::ConnectionRefused, static_cast<int32_t>(0xC0A70003), "Connection refused",
     "미디어 서버가 연결을 거부했습니다. (The media server refused the connection.)"},
    {MediaErrorKind::TimedOut, static_cast<int32_t>(0xC0A70004), "Timed out",
     "미디어 서버의 응답 시간이 초과되었습니다. (The media server did not answer in time.)"},
    {MediaErrorKind::NotFoundOnServer, static_cast<int32_t>(0xC0A70005), "Stream not found",
     "미디어 서버에 해당 방송이 없습니다. (The server has no such stream.)"},
    {MediaErrorKind::AccessDenied, static_cast<int32_t>(0xC0A70006), "Access denied",
     "방송을 들을 권한이 없습니다. (The server refused access to the stream.)"},
    {MediaErrorKind::ServerFailed, static_cast<int32_t>(0xC0A70007), "Server error",
     "미디어 서버에 오류가 있습니다. (The media server reported an error.)"},
    {MediaErrorKind::UnsupportedFormat, static_cast<int32_t>(0xC0A70008), "Unsupported format",
     "재생할 수 없는 형식입니다. (The stream's format cannot be played.)"},
    {MediaErrorKind::ConnectionLost, static_cast<int32_t>(0xC0A70009), "Connection lost",
     "미디어 서버와의 연결이 끊어졌습니다. (The connection to the media server broke.)"},
    {MediaErrorKind::StreamEnded, static_cast<int32_t>(0xC0A7000A), "Stream ended",
     "방송이 끝났습니다. (The media server ended the live stream.)"},
    {MediaErrorKind::AudioOutputFailed, static_cast<int32_t>(0xC0A7000B), "Audio output failed",
     "오디오 장치를 열 수 없습니다. (The audio output could not be opened.)"},
    {MediaErrorKind::Failed, static_cast<int32_t>(0xC0A7000F), "Playback failed",
     "재생 중 오류가 발생했습니다. (Playback failed.)"},
}};

// Walks the whole table, so a reordered entry, or a missing one, fails the static_assert below. A
// missing entry fails because its slot holds kind 0 at a later index.
constexpr bool TableInOrder() {
  for (size_t i = 0; i < kErrors.size(); ++i) {
    if (static_cast<size_t>(kErrors[i].kind) != i) return false;
  }
  return true;
}
static_assert(TableInOrder(), "the error table is indexed by MediaErrorKind");

// Compares bytes after lower-casing each through unsigned char, so "Not Found" and "NOT FOUND"
// both match "not found".
bool Contains(std::string_view haystack, std::string_view needle) {
  auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                        [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                        });
  return it != haystack.end();
}

}  // namespace

const MediaErrorInfo& MediaErrorFor(MediaErrorKind kind) {
  auto index = static_cast<size_t>(kind);
  // Any value at or past the table's end, Count included, gets the Failed entry. The reference
  // points into the static table.
  if (index >= kErrors.size()) index = static_cast<size_t>(MediaErrorKind::Failed);
  return kErrors[index];
}

MediaErrorKind ClassifyFailure(const MediaFailureReport& report) {
  using Domain = MediaFailureReport::Domain;
  // Message and debug text are searched as one. The newline between them means no phrase can match
  // across the join.
  std::string text{report.message};
  text += '\n';
  text += report.debug;

  // Taken first, so an output device that cannot open is never read as a network failure by the
  // text tests below.
  if (report.fromAudioOutput && report.domain == Domain::Resource) {
    return MediaErrorKind::AudioOutputFailed;
  }
  // Format failures are decided by code alone, before any wording is looked at.
  if ((report.domain == Domain::Stream &&
       (report.code == GST_STREAM_ERROR_TYPE_NOT_FOUND ||
        report.code == GST_STREAM_ERROR_WRONG_TYPE ||
        report.code == GST_STREAM_ERROR_CODEC_NOT_FOUND || report.code == GST_STREAM_ERROR_DECODE ||
        report.code == GST_STREAM_ERROR_FORMAT)) ||
      (report.domain == Domain::Core && report.code == GST_CORE_ERROR_MISSING_PLUGIN)) {
    return MediaErrorKind::UnsupportedFormat;
  }
  // Only Resource and Stream failures reach the text tests. Any Core, Library or Other failure not
  // caught above ends as Failed.
  if (report.domain == Domain::Resource || report.domain == Domain::Stream) {
    // The HTTP source words the status and the socket's failure in its texts.
    if (Contains(text, "resolve") || Contains(text, "unknown host") ||
        Contains(text, "name or service not known")) {
      return MediaErrorKind::AddressNotFound;
    }
    if (Contains(text, "refused")) return MediaErrorKind::ConnectionRefused;
    if (Contains(text, "timed out") || Contains(text, "timeout")) return MediaErrorKind::TimedOut;
    // The order settles overlaps. A text holding both "refused" and "not found" is
    // ConnectionRefused, and "404" wins over "403" when both appear.
    if (Contains(text, "404") || Contains(text, "not found")) {
      return MediaErrorKind::NotFoundOnServer;
    }
    if (report.code == GST_RESOURCE_ERROR_NOT_AUTHORIZED || Contains(text, "401") ||
        Contains(text, "403") || Contains(text, "forbidden") || Contains(text, "unauthorized")) {
      return MediaErrorKind::AccessDenied;
    }
    if (Contains(text, "server error") || Contains(text, "service unavailable") ||
        Contains(text, "internal server") || Contains(text, "bad gateway")) {
      return MediaErrorKind::ServerFailed;
    }
    // The codes below apply only when no wording matched. For example, a Resource NOT_FOUND with
    // unrecognised text is still NotFoundOnServer.
    if (report.domain == Domain::Resource && report.code == GST_RESOURCE_ERROR_NOT_FOUND) {
      return MediaErrorKind::NotFoundOnServer;
    }
    if (report.domain == Domain::Resource &&
        (report.code == GST_RESOURCE_ERROR_OPEN_READ ||
         report.code == GST_RESOURCE_ERROR_OPEN_READ_WRITE) &&
        !report.afterPlaying) {
      // A failed open before audio started counts as refused. Once audio has started, the same
      // code falls through to ConnectionLost.
      return MediaErrorKind::ConnectionRefused;
    }
    if (report.domain == Domain::Resource && report.code == GST_RESOURCE_ERROR_OPEN_WRITE) {
      return MediaErrorKind::AudioOutputFailed;
    }
    // Catches whatever remains after audio started, and any Resource read failure. For example, a
    // READ error before playing with the text "Could not read" ends here.
    if (report.afterPlaying ||
        (report.domain == Domain::Resource && report.code == GST_RESOURCE_ERROR_READ)) {
      return MediaErrorKind::ConnectionLost;
    }
  }
  return MediaErrorKind::Failed;
}

}  // namespace player
