/*
 * Implements the time-shift plug-in's component methods: type negotiation for its single input and
 * output stream, holding one host input buffer at a time, and a pass of each chunk through the
 * ring that may yield a time report. ProcessInput holds the host's buffer, ProcessOutput moves it
 * through m_ring in chunks no larger than the output buffer and releases it once consumed, and
 * SendReport then tells the hub the ring's state once m_lock is released. Hub events arrive
 * through SpoolaxEventsSink, which forwards them to this instance until FinalRelease detaches it.
 * FinalConstruct connects to the hub and FinalRelease disconnects after freeing the ring.
 */
#include "Spoolax.h"

#include <algorithm>

#include "ClassRegistry.h"
#include "ConnectionPoint.h"
#include "ProgramPaths.h"
#include "RegistryStore.h"
#include "SpoolaxTrace.h"
#include "SpoolaxTypes.h"

using namespace component;

namespace spoolax {

// The plug-in's sink on the hub. It forwards to its plug-in until the plug-in detaches,
// which waits for an event being forwarded at that moment, so the plug-in can go while the
// hub still delivers to a list that holds this sink.
class SpoolaxEventsSink final : public gateway::GatewayEventsSink {
 public:
  // Holds a raw pointer to the plug-in; the sink never keeps the plug-in alive, and Detach clears
  // the pointer before the plug-in goes.
  explicit SpoolaxEventsSink(CSpoolax* owner) : m_owner(owner) {}

  // Taking the mutex makes Detach wait for any forward in progress on another thread; once it
  // returns, no further event reaches the plug-in.
  void Detach() {
    std::lock_guard lock(m_mutex);
    m_owner = nullptr;
  }

 protected:
  // Each forward runs under the mutex, so the owner cannot be detached between the null check and
  // the call.
  void OnInit(bool useRec) override {
    std::lock_guard lock(m_mutex);
    if (m_owner) m_owner->OnGatewayInit(useRec);
  }
  void OnSetMode(bool play) override {
    std::lock_guard lock(m_mutex);
    // Unlike the other events, a mode change arriving after Detach is traced before it is dropped.
    if (!m_owner) {
      SpoolaxTrace("Fire_SetMode (!m_pSpoolax) ");
      return;
    }
    m_owner->OnGatewaySetMode(play);
  }
  void OnSetPosition(int32_t seconds) override {
    std::lock_guard lock(m_mutex);
    if (m_owner) m_owner->OnGatewaySetPosition(seconds);
  }

 private:
  // Recursive: an event handler of the plug-in may lead the hub back to this sink on the
  // same thread. Held while forwarding (hub threads) and by Detach (the releasing thread).
  std::recursive_mutex m_mutex;
  CSpoolax* m_owner;
};

namespace {

// Runs the sweep of stale ring files in the temporary folder once per process, with the default
// age limit, however many plug-ins are created.
void RemoveStaleRingFilesOnce() {
  static std::once_flag once;
  std::call_once(once, [] { RemoveStaleRingFiles(platform::TempFolder()); });
}

}  // namespace

CSpoolax::CSpoolax() = default;

CSpoolax::~CSpoolax() = default;

HRESULT CSpoolax::FinalConstruct() {
  // E_NOINTERFACE leaves the plug-in without a hub: m_gateway stays empty and no sink is made; any
  // other failure fails the creation.
  HRESULT hr = CreateInstance(gateway::kClsidGateway, m_gateway);
  if (Failed(hr) && hr != E_NOINTERFACE) return hr;
  if (m_gateway) {
    // The sink receives this raw pointer and forwards to it until FinalRelease detaches it.
    m_sink = MakeObject<SpoolaxEventsSink>(this);
    // Without the connection the plug-in only receives no events.
    AdviseSink(m_gateway.Get(), gateway::IGatewayEvents::kIid, m_sink.Get(), &m_cookie);
  }
  SpoolaxTrace("GateWay.DLL Create!!");
  RemoveStaleRingFilesOnce();

  SpoolaxTrace("FinalConstruct Start!!");
  const auto& store = platform::RegistryStore::CurrentUser();
  // A saved "DelayTime" does not set the ring length: creation always starts at 300 s.
  if (store.ReadDword(kSettingsKey, "DelayTime")) m_ring.SetDelayTime(300);
  // The saved mode, when present, is applied to the ring; otherwise the ring's mode is left as it
  // was.
  if (auto mode = store.ReadDword(kSettingsKey, "Mode")) {
    m_ring.SetMode(static_cast<int32_t>(*mode));
  }
  SpoolaxTrace("FinalConstruct End!!");
  return S_OK;
}

// Frees the ring and the held input first, then unadvises and detaches the sink; because Detach
// waits for an event being forwarded, none reaches this object after it returns.
void CSpoolax::FinalRelease() {
  SpoolaxTrace("FinalRelease Start!!");
  FreeStreamingResources();
  SpoolaxTrace("FinalRelease End!!");
  if (m_gateway) {
    // A cookie still zero means no connection was recorded, so there is nothing to unadvise.
    if (m_cookie) UnadviseSink(m_gateway.Get(), gateway::IGatewayEvents::kIid, m_cookie);
    if (m_sink) m_sink->Detach();
    m_sink.Reset();
    m_gateway.Reset();
    SpoolaxTrace("GateWay.DLL Release!!");
  }
}

// ISpoolax

HRESULT CSpoolax::get_delay(uint32_t* seconds) {
  if (!seconds) return E_POINTER;
  std::lock_guard lock(m_lock);
  *seconds = m_ring.DelayTime();
  return S_OK;
}

HRESULT CSpoolax::put_delay(uint32_t seconds) {
  std::lock_guard lock(m_lock);
  // The ring gets the current input format, or none before an input type is set, and its result is
  // returned to the caller.
  return m_ring.PutDelay(seconds, InputFormatLocked());
}

HRESULT CSpoolax::get_mode(int32_t* mode) {
  if (!mode) return E_POINTER;
  std::lock_guard lock(m_lock);
  *mode = m_ring.Mode();
  return S_OK;
}

HRESULT CSpoolax::put_mode(int32_t mode) {
  std::lock_guard lock(m_lock);
  // The ring's result is not passed on; the caller always gets S_OK.
  m_ring.PutMode(mode, InputFormatLocked());
  return S_OK;
}

HRESULT CSpoolax::get_rectime(uint32_t* milliseconds) {
  if (!milliseconds) return E_POINTER;
  std::lock_guard lock(m_lock);
  *milliseconds = m_ring.RecTimeMs();
  return S_OK;
}

// Accepts and ignores the value.
HRESULT CSpoolax::put_unused(int32_t /*value*/) {
  return S_OK;
}

// IMediaObject

HRESULT CSpoolax::GetStreamCount(uint32_t* inputStreams, uint32_t* outputStreams) {
  if (!inputStreams || !outputStreams) return E_POINTER;
  *inputStreams = 1;
  *outputStreams = 1;
  return S_OK;
}

HRESULT CSpoolax::GetInputStreamInfo(uint32_t inputStream, uint32_t* flags) {
  if (inputStream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (!flags) return E_POINTER;
  *flags = 0;
  return S_OK;
}

HRESULT CSpoolax::GetOutputStreamInfo(uint32_t outputStream, uint32_t* flags) {
  return GetInputStreamInfo(outputStream, flags);
}

// Offers exactly one type per stream: a copy of the other stream's type once that is set,
// otherwise an empty audio PCM type with only major type and subtype filled in; any index from 1
// up reports no more items.
HRESULT CSpoolax::GetPreferredType(uint32_t stream, uint32_t typeIndex,
                                   const std::optional<DmoMediaType>& other,
                                   DmoMediaType* type) const {
  if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (typeIndex != 0) return DMO_E_NO_MORE_ITEMS;
  if (!type) return E_POINTER;
  if (other) {
    *type = *other;
  } else {
    *type = DmoMediaType{};
    type->majortype = MEDIATYPE_Audio;
    type->subtype = MEDIASUBTYPE_PCM;
  }
  return S_OK;
}

HRESULT CSpoolax::GetInputType(uint32_t inputStream, uint32_t typeIndex, DmoMediaType* type) {
  std::lock_guard lock(m_lock);
  // The input side is offered the current output type, and the output side the input type, so both
  // ends are steered to one format.
  return GetPreferredType(inputStream, typeIndex, m_outputType, type);
}

HRESULT CSpoolax::GetOutputType(uint32_t outputStream, uint32_t typeIndex, DmoMediaType* type) {
  std::lock_guard lock(m_lock);
  return GetPreferredType(outputStream, typeIndex, m_inputType, type);
}

HRESULT CSpoolax::SetType(uint32_t stream, const DmoMediaType* type, uint32_t flags,
                          std::optional<DmoMediaType>& slot,
                          const std::optional<DmoMediaType>& other) {
  if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
  // Clearing needs no type pointer and succeeds even when no type was set.
  if (flags & DMO_SET_TYPEF_CLEAR) {
    slot.reset();
    return S_OK;
  }
  if (!type) return E_POINTER;
  // The type is checked against the other stream's current type, if any; a rejected test-only call
  // answers S_FALSE instead of an error.
  if (Failed(ValidateSpoolaxType(*type, other ? &*other : nullptr))) {
    return (flags & DMO_SET_TYPEF_TEST_ONLY) ? S_FALSE : DMO_E_TYPE_NOT_ACCEPTED;
  }
  // Only a call with no flags stores the type; a test-only call that passes returns S_OK and
  // leaves the slot as it was.
  if (flags == 0) slot = *type;
  return S_OK;
}

HRESULT CSpoolax::SetInputType(uint32_t inputStream, const DmoMediaType* type, uint32_t flags) {
  std::lock_guard lock(m_lock);
  return SetType(inputStream, type, flags, m_inputType, m_outputType);
}

HRESULT CSpoolax::SetOutputType(uint32_t outputStream, const DmoMediaType* type, uint32_t flags) {
  std::lock_guard lock(m_lock);
  return SetType(outputStream, type, flags, m_outputType, m_inputType);
}

HRESULT CSpoolax::GetInputCurrentType(uint32_t inputStream, DmoMediaType* type) {
  if (inputStream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (!type) return E_POINTER;
  std::lock_guard lock(m_lock);
  if (!m_inputType) return DMO_E_TYPE_NOT_SET;
  *type = *m_inputType;
  return S_OK;
}

HRESULT CSpoolax::GetOutputCurrentType(uint32_t outputStream, DmoMediaType* type) {
  if (outputStream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (!type) return E_POINTER;
  std::lock_guard lock(m_lock);
  if (!m_outputType) return DMO_E_TYPE_NOT_SET;
  *type = *m_outputType;
  return S_OK;
}

HRESULT CSpoolax::GetInputSizeInfo(uint32_t inputStream, uint32_t* size, uint32_t* maxLookahead,
                                   uint32_t* alignment) {
  if (inputStream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (!size || !maxLookahead || !alignment) return E_POINTER;
  std::lock_guard lock(m_lock);
  if (!m_inputType) return DMO_E_TYPE_NOT_SET;
  *size = m_inputType->lSampleSize;
  *maxLookahead = 0;
  *alignment = WaveFormatOf(*m_inputType)->nBlockAlign;
  return S_OK;
}

HRESULT CSpoolax::GetOutputSizeInfo(uint32_t outputStream, uint32_t* size, uint32_t* alignment) {
  if (outputStream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (!size || !alignment) return E_POINTER;
  std::lock_guard lock(m_lock);
  if (!m_outputType) return DMO_E_TYPE_NOT_SET;
  *size = m_outputType->lSampleSize;
  *alignment = WaveFormatOf(*m_outputType)->nBlockAlign;
  return S_OK;
}

HRESULT CSpoolax::GetInputMaxLatency(uint32_t, ReferenceTime*) {
  return E_NOTIMPL;
}

HRESULT CSpoolax::SetInputMaxLatency(uint32_t, ReferenceTime) {
  return E_NOTIMPL;
}

HRESULT CSpoolax::Flush() {
  std::lock_guard lock(m_lock);
  // Drops only the held input buffer and its timestamp; the ring and its recorded audio are
  // untouched.
  ReleaseInputLocked();
  return S_OK;
}

void CSpoolax::ReleaseInputLocked() {
  // Clears the read pointer and timing together with the buffer reference, so nothing points into
  // a buffer no longer held.
  m_inputBuffer.Reset();
  m_inputData = nullptr;
  m_inputLength = 0;
  m_inputTimeValid = false;
  m_inputTime = 0;
}

HRESULT CSpoolax::Discontinuity(uint32_t inputStream) {
  return inputStream != 0 ? DMO_E_INVALIDSTREAMINDEX : S_OK;
}

// None until an input type with a wave format is set; the ring receives only block size and sample
// rate.
std::optional<RingFormat> CSpoolax::InputFormatLocked() const {
  if (!m_inputType) return std::nullopt;
  auto wave = WaveFormatOf(*m_inputType);
  if (!wave) return std::nullopt;
  return RingFormat{wave->nBlockAlign, wave->nSamplesPerSec};
}

HRESULT CSpoolax::AllocateStreamingResources() {
  std::lock_guard lock(m_lock);
  return m_ring.Allocate(InputFormatLocked());
}

// Also reached from FinalRelease; the held input is released before the ring is freed, both under
// the lock.
HRESULT CSpoolax::FreeStreamingResources() {
  SpoolaxTrace("FreeStreamingResources Start!!");
  std::lock_guard lock(m_lock);
  ReleaseInputLocked();
  m_ring.Free();
  SpoolaxTrace("FreeStreamingResources End!!");
  return S_OK;
}

HRESULT CSpoolax::GetInputStatus(uint32_t inputStream, uint32_t* flags) {
  if (inputStream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (!flags) return E_POINTER;
  std::lock_guard lock(m_lock);
  *flags = m_inputBuffer ? 0 : DMO_INPUT_STATUSF_ACCEPT_DATA;
  return S_OK;
}

HRESULT CSpoolax::ProcessInput(uint32_t inputStream, IMediaBuffer* buffer, uint32_t flags,
                               ReferenceTime timestamp, ReferenceTime /*timelength*/) {
  if (inputStream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (!buffer) return E_POINTER;
  std::lock_guard lock(m_lock);
  if (!m_inputType) return DMO_E_TYPE_NOT_SET;
  uint8_t* data = nullptr;
  uint32_t length = 0;
  HRESULT hr = buffer->GetBufferAndLength(&data, &length);
  if (Failed(hr)) return hr;
  // Any buffer still held is dropped, with its timestamp, before the new one is taken.
  ReleaseInputLocked();
  m_inputBuffer = ComPtr<IMediaBuffer>(buffer);
  m_inputData = data;
  // A null data pointer is kept with length zero, so ProcessOutput then moves an empty chunk.
  m_inputLength = data ? length : 0;
  // Without the time flag the timestamp stays invalid from the release above, and ProcessOutput
  // stamps no time on the output.
  if (flags & DMO_INPUT_DATA_BUFFERF_TIME) {
    m_inputTimeValid = true;
    m_inputTime = timestamp;
  }
  return S_OK;
}

HRESULT CSpoolax::ProcessOutput(uint32_t /*flags*/, uint32_t bufferCount,
                                DmoOutputDataBuffer* buffers, uint32_t* status) {
  if (!buffers) return E_POINTER;
  if (bufferCount != 1) return E_INVALIDARG;
  std::optional<RingReport> report;
  {
    std::lock_guard lock(m_lock);
    if (!m_outputType) return DMO_E_TYPE_NOT_SET;
    if (status) *status = 0;
    DmoOutputDataBuffer& output = buffers[0];
    output.dwStatus = 0;
    // With nothing to process or nowhere to write, the answer is S_FALSE and any output buffer is
    // set to length zero.
    if (!m_inputBuffer || !output.pBuffer) {
      if (output.pBuffer) output.pBuffer->SetLength(0);
      return S_FALSE;
    }
    uint8_t* out = nullptr;
    uint32_t outLength = 0;
    uint32_t maxLength = 0;
    // A buffer that reports capacity but no memory is refused.
    if (Failed(output.pBuffer->GetBufferAndLength(&out, &outLength)) ||
        Failed(output.pBuffer->GetMaxLength(&maxLength)) || (!out && maxLength)) {
      return E_POINTER;
    }
    // Each call moves at most the output buffer's capacity: 8820 held bytes into a 4410-byte
    // buffer give a 4410-byte chunk marked incomplete, and the next call moves the remaining 4410
    // and releases the input.
    const uint32_t chunk = std::min(m_inputLength, maxLength);
    const bool complete = m_inputLength <= maxLength;

    const uint16_t bits = WaveFormatOf(*m_inputType)->wBitsPerSample;
    // The ring reads the chunk from the input and writes as many bytes to out; it is told whether
    // a hub exists, and any report it returns is sent only after the lock is released.
    report = m_ring.Transform(m_inputData, out, chunk, bits, static_cast<bool>(m_gateway));
    output.pBuffer->SetLength(chunk);

    if (m_inputTimeValid) {
      const uint64_t avgBytes = WaveFormatOf(*m_outputType)->nAvgBytesPerSec;
      // Duration in 100-ns units, rounded to nearest: 4410 bytes at 176400 bytes per second give
      // (44,100,000,000 + 88,200) / 176,400 = 250,000, that is 25 ms.
      const auto duration =
          static_cast<ReferenceTime>((uint64_t{chunk} * 10'000'000 + avgBytes / 2) / avgBytes);
      output.rtTimestamp = m_inputTime;
      output.rtTimelength = duration;
      output.dwStatus |= DMO_OUTPUT_DATA_BUFFERF_TIME | DMO_OUTPUT_DATA_BUFFERF_TIMELENGTH;
      // Advancing the time lets the rest of the same input continue where this chunk ended.
      m_inputTime += duration;
    }
    if (complete) {
      ReleaseInputLocked();
    } else {
      output.dwStatus |= DMO_OUTPUT_DATA_BUFFERF_INCOMPLETE;
      m_inputData += chunk;
      m_inputLength -= chunk;
    }
  }
  // Sent after the lock's scope ends, through the hub pointer that only FinalConstruct and
  // FinalRelease change.
  if (report) SendReport(*report);
  return S_OK;
}

void CSpoolax::SendReport(const RingReport& report) {
  try {
    m_gateway->ReportTime(report.state, report.position, report.total);
  } catch (...) {
    // The chunk's output stands; the player misses one report, the next change resends.
  }
}

// Accepts every lock request without doing anything.
HRESULT CSpoolax::Lock(int32_t) {
  return S_OK;
}

// IWMPPluginEnable

HRESULT CSpoolax::SetEnable(bool enable) {
  std::lock_guard lock(m_lock);
  m_bEnabled = enable;
  return S_OK;
}

HRESULT CSpoolax::GetEnable(bool* enable) {
  if (!enable) return E_POINTER;
  std::lock_guard lock(m_lock);
  *enable = m_bEnabled;
  return S_OK;
}

// ISpecifyPropertyPages

HRESULT CSpoolax::GetPages(std::vector<Guid>* pages) {
  // Names the single property page class, which the module registers alongside the plug-in.
  if (!pages) return E_POINTER;
  *pages = {kClsidSpoolaxPropertyPage};
  return S_OK;
}

// Hub events

void CSpoolax::OnGatewayInit(bool useRec) {
  // Off frees only the ring, not the input the host handed over: that is still processed.
  std::lock_guard lock(m_lock);
  m_ring.Init(useRec, InputFormatLocked());
}

void CSpoolax::OnGatewaySetMode(bool play) {
  SpoolaxTrace(play ? "Fire_SetMode (put_mode(1)) " : "Fire_SetMode (put_mode(0)) ");
  // Goes through put_mode, which takes m_lock itself, so this handler must not hold the lock; true
  // selects mode 1 and false mode 0.
  put_mode(play ? 1 : 0);
}

void CSpoolax::OnGatewaySetPosition(int32_t seconds) {
  std::lock_guard lock(m_lock);
  // The seek is handed to the ring under the lock, so it lands between chunks, never during one.
  m_ring.Seek(seconds);
}

}  // namespace spoolax
