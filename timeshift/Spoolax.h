#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "ComObject.h"
#include "IGateway.h"
#include "ISpoolax.h"
#include "MediaObject.h"
#include "PluginInterfaces.h"
#include "SpoolaxRing.h"

namespace spoolax {

class SpoolaxEventsSink;

// The time-shift plug-in: a media object with one 16-bit PCM input and one output that
// copies the live audio into its ring and, in play mode, plays from the ring instead. The
// player drives it through the hub (Init, SetMode, SetPosition) and hears from it through
// the hub (ReportTime).
//
// Threads: the media operations run on the host's streaming thread; hub events and the
// property page's calls arrive on other threads. One lock per instance serialises them, held
// for a whole chunk and for each control operation; ReportTime is sent after the lock is
// released, so a sink may call back into the plug-in.
class CSpoolax final
    : public component::ComObject<ISpoolax, component::IMediaObject, component::IWMPPluginEnable,
                                  component::ISpecifyPropertyPages> {
 public:
  CSpoolax();
  ~CSpoolax() override;

  // Connects to the hub (a missing hub interface is tolerated, any other failure fails the
  // creation) and reads the saved mode.
  HRESULT FinalConstruct() override;

  // ISpoolax
  HRESULT get_delay(uint32_t* seconds) override;
  HRESULT put_delay(uint32_t seconds) override;
  HRESULT get_mode(int32_t* mode) override;
  HRESULT put_mode(int32_t mode) override;
  HRESULT get_rectime(uint32_t* milliseconds) override;
  HRESULT put_unused(int32_t value) override;

  // IMediaObject
  HRESULT GetStreamCount(uint32_t* inputStreams, uint32_t* outputStreams) override;
  HRESULT GetInputStreamInfo(uint32_t inputStream, uint32_t* flags) override;
  HRESULT GetOutputStreamInfo(uint32_t outputStream, uint32_t* flags) override;
  HRESULT GetInputType(uint32_t inputStream, uint32_t typeIndex,
                       component::DmoMediaType* type) override;
  HRESULT GetOutputType(uint32_t outputStream, uint32_t typeIndex,
                        component::DmoMediaType* type) override;
  HRESULT SetInputType(uint32_t inputStream, const component::DmoMediaType* type,
                       uint32_t flags) override;
  HRESULT SetOutputType(uint32_t outputStream, const component::DmoMediaType* type,
                        uint32_t flags) override;
  HRESULT GetInputCurrentType(uint32_t inputStream, component::DmoMediaType* type) override;
  HRESULT GetOutputCurrentType(uint32_t outputStream, component::DmoMediaType* type) override;
  HRESULT GetInputSizeInfo(uint32_t inputStream, uint32_t* size, uint32_t* maxLookahead,
                           uint32_t* alignment) override;
  HRESULT GetOutputSizeInfo(uint32_t outputStream, uint32_t* size, uint32_t* alignment) override;
  HRESULT GetInputMaxLatency(uint32_t inputStream, component::ReferenceTime* maxLatency) override;
  HRESULT SetInputMaxLatency(uint32_t inputStream, component::ReferenceTime maxLatency) override;
  HRESULT Flush() override;
  HRESULT Discontinuity(uint32_t inputStream) override;
  HRESULT AllocateStreamingResources() override;
  HRESULT FreeStreamingResources() override;
  HRESULT GetInputStatus(uint32_t inputStream, uint32_t* flags) override;
  HRESULT ProcessInput(uint32_t inputStream, component::IMediaBuffer* buffer, uint32_t flags,
                       component::ReferenceTime timestamp,
                       component::ReferenceTime timelength) override;
  HRESULT ProcessOutput(uint32_t flags, uint32_t bufferCount,
                        component::DmoOutputDataBuffer* buffers, uint32_t* status) override;
  HRESULT Lock(int32_t lock) override;

  // IWMPPluginEnable
  HRESULT SetEnable(bool enable) override;
  HRESULT GetEnable(bool* enable) override;

  // ISpecifyPropertyPages
  HRESULT GetPages(std::vector<Guid>* pages) override;

  // Hub events, forwarded by the sink.
  void OnGatewayInit(bool useRec);
  void OnGatewaySetMode(bool play);
  void OnGatewaySetPosition(int32_t seconds);

 protected:
  void FinalRelease() override;

 private:
  // The callers hold m_lock.
  void ReleaseInputLocked();
  std::optional<RingFormat> InputFormatLocked() const;
  HRESULT GetPreferredType(uint32_t stream, uint32_t typeIndex,
                           const std::optional<component::DmoMediaType>& other,
                           component::DmoMediaType* type) const;
  HRESULT SetType(uint32_t stream, const component::DmoMediaType* type, uint32_t flags,
                  std::optional<component::DmoMediaType>& slot,
                  const std::optional<component::DmoMediaType>& other);

  // Sends a report outside the lock; a failing hub or sink never reaches the host.
  void SendReport(const RingReport& report);

  // Serialises the streaming thread's processing with hub events and page calls (see
  // the class comment); guards every member below except the hub connection.
  mutable std::mutex m_lock;
  SpoolaxRing m_ring;
  bool m_bEnabled = true;
  std::optional<component::DmoMediaType> m_inputType;
  std::optional<component::DmoMediaType> m_outputType;

  // The held input buffer, from ProcessInput until ProcessOutput has consumed it.
  component::ComPtr<component::IMediaBuffer> m_inputBuffer;
  const uint8_t* m_inputData = nullptr;
  uint32_t m_inputLength = 0;
  bool m_inputTimeValid = false;
  component::ReferenceTime m_inputTime = 0;

  // Set in FinalConstruct and cleared in FinalRelease, when no other call can run.
  component::ComPtr<gateway::IGateway> m_gateway;
  component::ComPtr<SpoolaxEventsSink> m_sink;
  uint32_t m_cookie = 0;
};

}  // namespace spoolax
