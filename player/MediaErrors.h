#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace player {

// Every kind of playback failure the media player reports. The error queue carries the
// code and description of the kind; the table in MediaErrors.cpp is the one place they are
// defined.
enum class MediaErrorKind {
  InvalidAddress,     // the address cannot be opened at all (no address, unknown scheme)
  AddressNotFound,    // the server's name does not resolve
  ConnectionRefused,  // nothing listens at the server's port
  TimedOut,           // the server accepted but did not answer in time
  NotFoundOnServer,   // the server has no such stream (HTTP 404)
  AccessDenied,       // the server refused the listener (HTTP 401/403)
  ServerFailed,       // the server answered with an error of its own (HTTP 5xx)
  UnsupportedFormat,  // the stream is not audio we can decode
  ConnectionLost,     // the connection broke while playing
  StreamEnded,        // the server ended the live stream
  AudioOutputFailed,  // the audio output could not be opened
  Failed,             // anything else
  Count
};

struct MediaErrorInfo {
  MediaErrorKind kind;
  int32_t code;             // our own 32-bit code, stable across versions
  const char* statusText;   // the phrase shown in `status`
  const char* description;  // the text of the error queue item
};

const MediaErrorInfo& MediaErrorFor(MediaErrorKind kind);

// What a failure looked like when the media framework reported it, in plain values.
struct MediaFailureReport {
  enum class Domain { Core, Library, Resource, Stream, Other };
  Domain domain = Domain::Other;
  int code = 0;  // the framework's code within its domain
  std::string_view message;
  std::string_view debug;
  bool fromAudioOutput = false;  // posted by an element of the audio output
  bool afterPlaying = false;     // audio had already started
};

// Sorts a framework failure into one of our kinds: the framework's domain and code first,
// then the wording of the network source's messages (which carry the HTTP status and the
// socket error only as text).
MediaErrorKind ClassifyFailure(const MediaFailureReport& report);

}  // namespace player
