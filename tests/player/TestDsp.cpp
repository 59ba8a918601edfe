// A small DSP plug-in for the host's tests, built as a component library like any other.
#include "TestDsp.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "ComModule.h"
#include "MediaObject.h"

using namespace component;

namespace {

// Loaded on every ProcessOutput call, so changing the mode affects objects that are already
// streaming.
std::atomic<int> g_mode{kTestDspEighth};
// Read once per object at construction (see m_float), so it affects only objects created after it
// is set.
std::atomic<bool> g_takeFloat{false};
// Process-wide counters shared by all objects and never reset; TivelTestDspCounts() reports them.
std::atomic<int> g_created{0}, g_allocations{0}, g_frees{0}, g_flushes{0}, g_inputs{0},
    g_outputs{0}, g_refused{0};

// At most this much output per ProcessOutput call.
constexpr uint32_t kPieceBytes = 1024;

// The type must be audio with at least one channel and a non-zero rate. Both the subtype and the
// wave format tag must match the one sample format the object takes: 16-bit PCM, or 32-bit float
// when takeFloat is set.
bool Takes(const DmoMediaType& type, bool takeFloat) {
  auto wave = WaveFormatOf(type);
  if (type.majortype != MEDIATYPE_Audio || !wave || wave->nChannels < 1 ||
      wave->nSamplesPerSec == 0) {
    return false;
  }
  if (takeFloat) {
    return type.subtype == MEDIASUBTYPE_IEEE_FLOAT && wave->wFormatTag == WAVE_FORMAT_IEEE_FLOAT &&
           wave->wBitsPerSample == 32;
  }
  return type.subtype == MEDIASUBTYPE_PCM && wave->wFormatTag == WAVE_FORMAT_PCM &&
         wave->wBitsPerSample == 16;
}

// Compares the subtype, channels, rate and bit depth only; the format tag and other wave fields
// may differ.
bool SameFormat(const DmoMediaType& a, const DmoMediaType& b) {
  auto wa = WaveFormatOf(a);
  auto wb = WaveFormatOf(b);
  return a.subtype == b.subtype && wa && wb && wa->nChannels == wb->nChannels &&
         wa->nSamplesPerSec == wb->nSamplesPerSec && wa->wBitsPerSample == wb->wBitsPerSample;
}

class CTestDsp final : public ComObject<IMediaObject> {
 public:
  CTestDsp() { ++g_created; }

  HRESULT GetStreamCount(uint32_t* in, uint32_t* out) override {
    if (!in || !out) return E_POINTER;
    *in = *out = 1;
    return S_OK;
  }
  HRESULT GetInputStreamInfo(uint32_t, uint32_t* flags) override { return Zero(flags); }
  HRESULT GetOutputStreamInfo(uint32_t, uint32_t* flags) override { return Zero(flags); }
  // The object offers no preferred types, so the host must propose its own through SetInputType
  // and SetOutputType.
  HRESULT GetInputType(uint32_t, uint32_t, DmoMediaType*) override { return DMO_E_NO_MORE_ITEMS; }
  HRESULT GetOutputType(uint32_t, uint32_t, DmoMediaType*) override { return DMO_E_NO_MORE_ITEMS; }
  HRESULT SetInputType(uint32_t stream, const DmoMediaType* type, uint32_t flags) override {
    return SetType(stream, type, flags, m_input, m_output);
  }
  HRESULT SetOutputType(uint32_t stream, const DmoMediaType* type, uint32_t flags) override {
    return SetType(stream, type, flags, m_output, m_input);
  }
  HRESULT GetInputCurrentType(uint32_t, DmoMediaType* type) override {
    return Current(m_input, type);
  }
  HRESULT GetOutputCurrentType(uint32_t, DmoMediaType* type) override {
    return Current(m_output, type);
  }
  // These are minimum sizes; how much output comes per call is limited separately in
  // ProcessOutput.
  HRESULT GetInputSizeInfo(uint32_t, uint32_t* size, uint32_t* lookahead,
                           uint32_t* alignment) override {
    if (!size || !lookahead || !alignment) return E_POINTER;
    *size = 4;
    *lookahead = 0;
    *alignment = 1;
    return S_OK;
  }
  HRESULT GetOutputSizeInfo(uint32_t, uint32_t* size, uint32_t* alignment) override {
    if (!size || !alignment) return E_POINTER;
    *size = 4;
    *alignment = 1;
    return S_OK;
  }
  HRESULT GetInputMaxLatency(uint32_t, ReferenceTime*) override { return E_NOTIMPL; }
  HRESULT SetInputMaxLatency(uint32_t, ReferenceTime) override { return E_NOTIMPL; }
  // Drops the rest of the held input, so the next ProcessInput is accepted.
  HRESULT Flush() override {
    ++g_flushes;
    std::lock_guard lock(m_lock);
    m_pending.clear();
    return S_OK;
  }
  HRESULT Discontinuity(uint32_t) override { return S_OK; }
  HRESULT AllocateStreamingResources() override {
    ++g_allocations;
    return S_OK;
  }
  HRESULT FreeStreamingResources() override {
    ++g_frees;
    return S_OK;
  }
  // Only one input buffer is held at a time; new data is accepted only after the previous one has
  // been fully emitted.
  HRESULT GetInputStatus(uint32_t, uint32_t* flags) override {
    if (!flags) return E_POINTER;
    std::lock_guard lock(m_lock);
    *flags = m_pending.empty() ? DMO_INPUT_STATUSF_ACCEPT_DATA : 0;
    return S_OK;
  }
  HRESULT ProcessInput(uint32_t, IMediaBuffer* buffer, uint32_t, ReferenceTime,
                       ReferenceTime) override {
    if (!buffer) return E_POINTER;
    std::lock_guard lock(m_lock);
    // Both types must be set before any data is taken.
    if (!m_input || !m_output) return DMO_E_TYPE_NOT_SET;
    // A second input before the first is drained is refused; the host must call ProcessOutput
    // until the incomplete flag clears.
    if (!m_pending.empty()) return DMO_E_NOTACCEPTING;
    uint8_t* data = nullptr;
    uint32_t length = 0;
    buffer->GetBufferAndLength(&data, &length);
    // The whole input is copied, so the host's buffer is not referenced after this returns; output
    // restarts at the beginning.
    m_pending.assign(data, data + length);
    m_offset = 0;
    ++g_inputs;
    return S_OK;
  }
  HRESULT ProcessOutput(uint32_t, uint32_t count, DmoOutputDataBuffer* buffers,
                        uint32_t* status) override {
    // Exactly one output buffer per call is supported.
    if (!buffers || !status || count != 1 || !buffers[0].pBuffer) return E_POINTER;
    std::lock_guard lock(m_lock);
    *status = 0;
    buffers[0].dwStatus = 0;
    // With nothing held, the result is S_FALSE with status 0 and no data.
    if (m_pending.empty()) return S_FALSE;
    uint8_t* out = nullptr;
    uint32_t maxLength = 0;
    buffers[0].pBuffer->GetMaxLength(&maxLength);
    buffers[0].pBuffer->GetBufferAndLength(&out, nullptr);
    const uint32_t sampleBytes = m_float ? 4 : 2;
    // The piece is the smallest of 1024 bytes, the buffer's capacity and the bytes left, rounded
    // down to whole samples. For example, 3000 pending bytes of 16-bit audio with a 4096-byte
    // buffer come out as 1024, 1024 and 952 bytes over three calls; the first two are flagged
    // incomplete.
    uint32_t piece =
        std::min<uint32_t>({kPieceBytes, maxLength, uint32_t(m_pending.size() - m_offset)});
    piece -= piece % sampleBytes;
    // The mode is loaded once, so a single piece never mixes modes.
    const int mode = g_mode.load();
    for (uint32_t i = 0; i + sampleBytes <= piece; i += sampleBytes) {
      const uint8_t* in = m_pending.data() + m_offset + i;
      if (m_float) {
        float sample;
        std::memcpy(&sample, in, 4);
        sample = mode == kTestDspSilence ? 0.0f : sample / 8;
        std::memcpy(out + i, &sample, 4);
      } else {
        int16_t sample;
        std::memcpy(&sample, in, 2);
        // Integer division truncates toward zero: 100 becomes 12, and -7 becomes 0.
        sample = mode == kTestDspSilence ? int16_t(0) : int16_t(sample / 8);
        std::memcpy(out + i, &sample, 2);
      }
    }
    // The output length is exactly the processed piece, whatever the buffer's capacity.
    buffers[0].pBuffer->SetLength(piece);
    m_offset += piece;
    ++g_outputs;
    // While input bytes remain, the incomplete flag tells the host to call again. Once everything
    // is emitted, the held input is cleared and GetInputStatus accepts data again.
    if (m_offset < m_pending.size()) {
      buffers[0].dwStatus |= DMO_OUTPUT_DATA_BUFFERF_INCOMPLETE;
    } else {
      m_pending.clear();
    }
    return S_OK;
  }
  HRESULT Lock(int32_t) override { return S_OK; }

 private:
  static HRESULT Zero(uint32_t* flags) {
    if (!flags) return E_POINTER;
    *flags = 0;
    return S_OK;
  }
  // Works in place, as the time-shift plug-in does: a type that differs from the other
  // side's current one is refused until that one is cleared.
  HRESULT SetType(uint32_t stream, const DmoMediaType* type, uint32_t flags,
                  std::optional<DmoMediaType>& slot, const std::optional<DmoMediaType>& other) {
    if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
    std::lock_guard lock(m_lock);
    // Clearing always succeeds without checks. A test-only request runs every check but stores
    // nothing, and every refusal is counted.
    if (flags & DMO_SET_TYPEF_CLEAR) {
      slot.reset();
      return S_OK;
    }
    if (!type) return E_POINTER;
    // The other side is compared only when it is set, so whichever side is set first needs only to
    // pass Takes.
    if (!Takes(*type, m_float) || (other && !SameFormat(*type, *other))) {
      ++g_refused;
      return DMO_E_TYPE_NOT_ACCEPTED;
    }
    if (!(flags & DMO_SET_TYPEF_TEST_ONLY)) slot = *type;
    return S_OK;
  }
  HRESULT Current(const std::optional<DmoMediaType>& slot, DmoMediaType* type) {
    if (!type) return E_POINTER;
    std::lock_guard lock(m_lock);
    if (!slot) return DMO_E_TYPE_NOT_SET;
    *type = *slot;
    return S_OK;
  }

  // Fixed for the object's lifetime from the global flag at construction time.
  const bool m_float = g_takeFloat.load();
  std::mutex m_lock;  // the host's streaming thread and its state changes
  std::optional<DmoMediaType> m_input, m_output;
  std::vector<uint8_t> m_pending;
  uint32_t m_offset = 0;
};

// The one class the exported entry points create, look up, register and unregister.
constexpr ClassEntry kClasses[] = {
    {kClsidTestDsp, "Tivel Test DSP", &CreateClassFactory<CTestDsp>},
};

}  // namespace

COMPONENT_EXPORT HRESULT DllGetClassObject(const Guid& clsid, const Guid& iid, void** object) {
  return ModuleGetClassObject(kClasses, clsid, iid, object);
}
COMPONENT_EXPORT HRESULT DllCanUnloadNow() {
  return ModuleCanUnloadNow();
}
COMPONENT_EXPORT HRESULT DllRegisterServer() {
  // The library's own path is found from the address of one of its functions, so registration
  // records wherever this library was loaded from.
  return ModuleRegisterClasses(kClasses,
                               ModulePath(reinterpret_cast<const void*>(&DllRegisterServer)));
}
COMPONENT_EXPORT HRESULT DllUnregisterServer() {
  return ModuleUnregisterClasses(kClasses);
}

// Applies to every object, existing or future, from its next ProcessOutput call.
COMPONENT_EXPORT void TivelTestDspSetMode(int mode) {
  g_mode = mode;
}
COMPONENT_EXPORT void TivelTestDspTakeFloat(bool takeFloat) {
  g_takeFloat = takeFloat;
}
// Each counter is loaded separately, so the values are not one consistent snapshot.
COMPONENT_EXPORT TestDspCounts TivelTestDspCounts() {
  return {g_created, g_allocations, g_frees, g_flushes, g_inputs, g_outputs, g_refused};
}
