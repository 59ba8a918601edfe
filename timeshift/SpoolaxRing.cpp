#include "SpoolaxRing.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "HResult.h"
#include "ProgramPaths.h"
#include "SpoolaxTrace.h"

RingReportMemory& LastReportedRingValues() {
  // See the declaration: one memory for all instances of the process. Never destroyed, so
  // a streaming thread still running during exit never finds it gone.
  static RingReportMemory* const memory = new RingReportMemory;
  return *memory;
}

SpoolaxRing::SpoolaxRing(RingReportMemory& reports) : m_reports(reports) {}

int32_t SpoolaxRing::Allocate(const std::optional<RingFormat>& format) {
  if (!m_bUseRec) {
    SpoolaxTrace("AllocateStreamingResources (!m_bUseRec) , return S_OK");
    return component::S_OK;
  }
  if (!format) {
    SpoolaxTrace("AllocateStreamingResources (NULL == pWave) , return E_FAIL");
    return component::E_FAIL;
  }
  const uint64_t bytesPerSec = uint64_t{format->blockAlign} * format->samplesPerSec;
  m_dwBytesPerMs = static_cast<uint32_t>(bytesPerSec / 1000);
  const uint64_t ringBytes = uint64_t{m_dwDelayTime} * bytesPerSec;
  // Offsets are 32-bit: a ring they cannot address is refused like a file that cannot be
  // sized.
  const bool addressable = ringBytes <= std::numeric_limits<uint32_t>::max();
  m_dwRingSize = addressable ? static_cast<uint32_t>(ringBytes) : 0;

  if (!m_file.IsOpen()) {
    if (!m_file.Create(m_folder.empty() ? platform::TempFolder() : m_folder)) {
      SpoolaxTrace("AllocateStreamingResources (m_hFile == INVALID_HANDLE_VALUE) , return S_OK");
      m_dwRingSize = 0;
      ResetPositions();
      return component::S_OK;
    }
  }
  if (!addressable || !m_file.Resize(m_dwRingSize)) {
    SpoolaxTrace("AllocateStreamingResources (!SetEndOfFile(m_hFile)) , return S_OK");
    m_file.Close();
    m_dwRingSize = 0;
    ResetPositions();
    return component::S_OK;
  }
  ResetPositions();
  SpoolaxTrace("AllocateStreamingResources (SUCCESS!!) , return S_OK");
  return component::S_OK;
}

void SpoolaxRing::Free() {
  if (m_file.IsOpen()) {
    m_file.Close();
    SpoolaxTrace("FreeStreamingResources (m_hFile Delete)");
  }
  m_dwRingSize = 0;
  // The recorded audio is gone, so nothing may read as recorded any more.
  ResetPositions();
}

void SpoolaxRing::Reset() {
  ResetPositions();
}

void SpoolaxRing::ResetPositions() {
  m_dwWritePos = 0;
  m_dwOldest = 0;
  m_dwNewest = 0;
  m_dwPlayPos = 0;
  m_bFull = false;
}

uint32_t SpoolaxRing::Seconds(uint32_t bytes) const {
  if (bytes == 0 || m_dwBytesPerMs == 0) return 0;
  return bytes / m_dwBytesPerMs / 1000;
}

void SpoolaxRing::Seek(int32_t seconds) {
  if (!m_bUseRec) return;
  const uint64_t bytesPerSecond = uint64_t{m_dwBytesPerMs} * 1000;
  const auto unsignedSeconds = static_cast<uint32_t>(seconds);
  if (m_bFull && unsignedSeconds < m_dwDelayTime) {
    uint64_t position = m_dwOldest + unsignedSeconds * bytesPerSecond;
    if (position >= m_dwRingSize) position -= m_dwRingSize;
    m_dwPlayPos = static_cast<uint32_t>(position);
    return;
  }
  const uint32_t span = Seconds(m_dwNewest - m_dwOldest);
  if (m_dwNewest <= m_dwOldest || span == 0) return;
  if (seconds > 0 && unsignedSeconds < span) {
    m_dwPlayPos = static_cast<uint32_t>(m_dwOldest + unsignedSeconds * bytesPerSecond);
  }
}

int32_t SpoolaxRing::PutDelay(uint32_t seconds, const std::optional<RingFormat>& format) {
  if (seconds == m_dwDelayTime) return component::S_OK;
  m_dwDelayTime = seconds;
  return Allocate(format);
}

void SpoolaxRing::PutMode(int32_t mode, const std::optional<RingFormat>& format) {
  const bool backToRecord = mode == 0 && m_nMode != 0;
  if ((backToRecord || !m_bUseRec) && format) Reset();
  m_nMode = mode;
}

void SpoolaxRing::Init(bool useRec, const std::optional<RingFormat>& format) {
  m_bUseRec = useRec;
  if (useRec) {
    if (!m_file.IsOpen()) {
      SpoolaxTrace("Fire_Init (bUseRec==true) AllocateStreamingResources Call!!");
      Allocate(format);
    } else {
      // The file and what it holds stay as they are.
      SpoolaxTrace("Fire_Init (bUseRec==true) ");
    }
  } else if (m_file.IsOpen()) {
    SpoolaxTrace("Fire_Init (bUseRec==false) FreeStreamingResources Call!!");
    Free();
  } else {
    SpoolaxTrace("Fire_Init (bUseRec==false)");
  }
}

uint32_t SpoolaxRing::RecTimeMs() const {
  if (m_bFull) return m_dwDelayTime * 1000;
  if (m_dwNewest && m_dwOldest && m_dwBytesPerMs && m_dwNewest != m_dwOldest) {
    return (m_dwNewest - m_dwOldest) / m_dwBytesPerMs;
  }
  return 0;
}

std::optional<RingReport> SpoolaxRing::Transform(const uint8_t* in, uint8_t* out, uint32_t length,
                                                 uint16_t bitsPerSample, bool hubPresent) {
  if (m_bUseRec && m_file.IsOpen() && bitsPerSample == 16 && m_dwRingSize > 0) {
    if (m_nMode == 0) return Record(in, out, length, hubPresent);
    // Play only what is on record; too little audio, or a position past the recorded
    // span, passes the live input through instead.
    const uint32_t recorded = m_bFull ? m_dwRingSize : m_dwNewest;
    const bool playable =
        length <= recorded && m_dwPlayPos < m_dwRingSize && (m_bFull || m_dwPlayPos <= m_dwNewest);
    if (playable) return Play(in, out, length, hubPresent);
  }
  if (length && in != out) std::memmove(out, in, length);
  return std::nullopt;
}

std::optional<RingReport> SpoolaxRing::Record(const uint8_t* in, uint8_t* out, uint32_t length,
                                              bool hubPresent) {
  if (in != out) std::memmove(out, in, length);
  // Usually one write, or two across the end of the ring. A chunk longer than the whole
  // ring goes round more than once; only its newest bytes stay.
  const uint8_t* source = in;
  uint32_t left = length;
  while (left > 0) {
    const uint32_t part = std::min(left, m_dwRingSize - m_dwWritePos);
    if (m_file.WriteAt(source, part, m_dwWritePos) != part) {
      // A full or failing disk: a ring with holes would play silence as recorded audio.
      // Time-shift ends for this stream (the live audio is already in `out`); the next
      // stream's allocation tries again.
      SpoolaxTrace("ProcessOutput (WriteFile fail) FreeStreamingResources Call!!");
      Free();
      if (!hubPresent) return std::nullopt;
      std::lock_guard lock(m_reports.mutex);
      if (m_reports.recordTotal == 0) return std::nullopt;
      m_reports.recordTotal = 0;
      return RingReport{0, 0, 0};
    }
    source += part;
    left -= part;
    m_dwWritePos += part;
    if (m_dwWritePos == m_dwRingSize) {
      m_dwWritePos = 0;
      m_bFull = true;
    }
  }
  m_dwNewest = m_dwWritePos;
  if (m_bFull) m_dwOldest = m_dwWritePos;
  m_dwPlayPos = m_dwOldest;

  const auto total =
      static_cast<int32_t>(m_bFull ? m_dwDelayTime : Seconds(m_dwWritePos - m_dwOldest));
  if (!hubPresent) return std::nullopt;
  std::lock_guard lock(m_reports.mutex);
  if (total == m_reports.recordTotal) return std::nullopt;
  m_reports.recordTotal = total;
  return RingReport{0, 0, total};
}

uint32_t SpoolaxRing::ReadInto(uint8_t* out, uint32_t length, uint32_t offset) {
  const uint32_t got = m_file.ReadAt(out, length, offset);
  if (got < length) std::memset(out + got, 0, length - got);
  return got;
}

std::optional<RingReport> SpoolaxRing::Play(const uint8_t* /*in*/, uint8_t* out, uint32_t length,
                                            bool hubPresent) {
  // After the newest byte comes the oldest: a full ring wraps at its end, a partly filled
  // one at the newest byte back to offset 0.
  const uint32_t limit = m_bFull ? m_dwRingSize : m_dwNewest;
  uint32_t done = 0;
  if (uint64_t{m_dwPlayPos} + length >= limit) {
    done = limit - m_dwPlayPos;
    ReadInto(out, done, m_dwPlayPos);
    m_dwPlayPos = 0;
  }
  m_dwPlayPos += ReadInto(out + done, length - done, m_dwPlayPos);

  const auto total =
      static_cast<int32_t>(m_bFull ? m_dwDelayTime : Seconds(m_dwNewest - m_dwOldest));
  int32_t position = 0;
  if (m_dwBytesPerMs != 0) {
    // A position exactly at the oldest point reads as the whole ring.
    position = static_cast<int32_t>(m_dwPlayPos > m_dwOldest
                                        ? Seconds(m_dwPlayPos - m_dwOldest)
                                        : Seconds(m_dwRingSize - (m_dwOldest - m_dwPlayPos)));
  }
  if (!hubPresent) return std::nullopt;
  std::lock_guard lock(m_reports.mutex);
  if (position == m_reports.playPosition && total == m_reports.playTotal) return std::nullopt;
  m_reports.playPosition = position;
  m_reports.playTotal = total;
  return RingReport{0, position, total};
}
