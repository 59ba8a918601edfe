#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

#include "RingFile.h"

// The time-shift ring of the plug-in, without any media-object or hub machinery: the last
// `m_dwDelayTime` seconds of 16-bit PCM kept in a ring file, recorded in record mode and
// played back (in a loop) in play mode, with the whole-second reports for the player.
//
// Not thread-safe: its owner serialises every call (the plug-in holds one lock per instance
// for a whole chunk and for each control operation).
//
// Offsets are bytes from the start of the file. One "second" here is m_dwBytesPerMs × 1000
// bytes, a little less than a real second when the rate is not a multiple of 1000.

struct RingReport {
  int32_t state = 0;
  int32_t position = 0;
  int32_t total = 0;
  friend bool operator==(const RingReport&, const RingReport&) = default;
};

// The values last reported to the hub: the recorded total in record mode, and the
// position and total in play mode. Reports are sent only when these change.
struct RingReportMemory {
  std::mutex mutex;  // instances on different streaming threads share one memory
  int32_t recordTotal = 0;
  int32_t playPosition = 0;
  int32_t playTotal = 0;
};

// The process's report memory. Process-wide because the player hears one stream of reports
// whichever plug-in instance sends them: a new instance (the media player makes one per
// stream) does not repeat a value the player already has.
RingReportMemory& LastReportedRingValues();

// The parts of the input format the ring needs.
struct RingFormat {
  uint16_t blockAlign = 0;
  uint32_t samplesPerSec = 0;
};

class SpoolaxRing {
 public:
  explicit SpoolaxRing(RingReportMemory& reports = LastReportedRingValues());

  // Where ring files go ($TMPDIR, else /tmp, unless set).
  void SetFolder(std::filesystem::path folder) { m_folder = std::move(folder); }

  uint32_t DelayTime() const { return m_dwDelayTime; }
  void SetDelayTime(uint32_t seconds) { m_dwDelayTime = seconds; }
  int32_t Mode() const { return m_nMode; }
  void SetMode(int32_t mode) { m_nMode = mode; }
  bool UseRec() const { return m_bUseRec; }
  void SetUseRec(bool useRec) { m_bUseRec = useRec; }

  // Sizes the ring for `format` (null when the input type is unknown: E_FAIL) and empties
  // it, creating the ring file when none is open. Without time-shift in use it does
  // nothing. A file that cannot be made or sized leaves no ring (audio passes through);
  // that is still success.
  int32_t Allocate(const std::optional<RingFormat>& format);
  // Closes and deletes the ring file; everything recorded is gone.
  void Free();
  // Drops everything recorded; the file stays open.
  void Reset();
  // Moves the play position to `seconds` after the oldest recorded point.
  void Seek(int32_t seconds);

  // The control operations of the plug-in, on the ring. `format` is the input format, none
  // while the input type is not set.
  // A new length reallocates (and so empties) the ring.
  int32_t PutDelay(uint32_t seconds, const std::optional<RingFormat>& format);
  // Going back to record mode, or any mode change while time-shift is off, empties the ring
  // (when the input format is known).
  void PutMode(int32_t mode, const std::optional<RingFormat>& format);
  // The player's Init: on makes a ring unless one is open (an open one keeps its audio);
  // off deletes the ring.
  void Init(bool useRec, const std::optional<RingFormat>& format);
  // Milliseconds on record as the property page shows them.
  uint32_t RecTimeMs() const;

  // Turns `length` bytes of input into as many bytes of output (`in` and `out` may be the
  // same memory). Returns the report to send to the hub, if one is due; `hubPresent` says
  // whether there is a hub to send it to (without one nothing is remembered as sent).
  std::optional<RingReport> Transform(const uint8_t* in, uint8_t* out, uint32_t length,
                                      uint16_t bitsPerSample, bool hubPresent);

  bool FileOpen() const { return m_file.IsOpen(); }
  const std::string& FileName() const { return m_file.Name(); }
  uint32_t BytesPerMs() const { return m_dwBytesPerMs; }
  uint32_t RingSize() const { return m_dwRingSize; }
  uint32_t WritePos() const { return m_dwWritePos; }
  uint32_t Newest() const { return m_dwNewest; }
  uint32_t Oldest() const { return m_dwOldest; }
  uint32_t PlayPos() const { return m_dwPlayPos; }
  bool Full() const { return m_bFull; }

 private:
  std::optional<RingReport> Record(const uint8_t* in, uint8_t* out, uint32_t length,
                                   bool hubPresent);
  std::optional<RingReport> Play(const uint8_t* in, uint8_t* out, uint32_t length, bool hubPresent);
  // Reads `length` bytes at `offset` into `out`; what the file does not give is silence.
  uint32_t ReadInto(uint8_t* out, uint32_t length, uint32_t offset);
  // Whole "seconds" in `bytes` (0 without a rate).
  uint32_t Seconds(uint32_t bytes) const;
  void ResetPositions();

  RingReportMemory& m_reports;
  std::filesystem::path m_folder;
  RingFile m_file;

  uint32_t m_dwDelayTime = 300;
  int32_t m_nMode = 0;
  bool m_bUseRec = false;
  uint32_t m_dwBytesPerMs = 0;
  uint32_t m_dwRingSize = 0;
  uint32_t m_dwWritePos = 0;
  uint32_t m_dwNewest = 0;
  uint32_t m_dwOldest = 0;
  uint32_t m_dwPlayPos = 0;
  bool m_bFull = false;
};
