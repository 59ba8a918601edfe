#pragma once

#include <cstdint>

#include "ComObject.h"
#include "Guid.h"

// The hub through which the player and the time-shift plug-in talk. Both create it by class
// id (every creation in one process reaches the same hub), call its operations, and connect
// a sink to its event interface. Every call of an operation, by anyone, is delivered to
// every connected sink as the event of the same name and arguments, in call order, on the
// caller's thread.
namespace gateway {

using component::Guid;
using component::HRESULT;

constexpr Guid kClsidGateway = component::GuidLiteral("{E8E9F025-7BCC-4638-A6DD-DFB4E2650586}");

struct IGateway : component::IUnknown {
  static constexpr Guid kIid = component::GuidLiteral("{C183FD4B-C100-464C-9DD6-DBB4105AA5B7}");

  // Sent by the plug-in: state (always 0 from it), play position and recorded total, in
  // seconds.
  virtual HRESULT ReportTime(int32_t state, int32_t position, int32_t total) = 0;
  // Sent by the player: non-zero = play from the ring, zero = live.
  virtual HRESULT SetMode(int16_t mode) = 0;
  // Sent by the player: seconds from the oldest recorded point.
  virtual HRESULT SetPosition(int32_t seconds) = 0;
  // Sent by the player: use time-shift (non-zero) or not.
  virtual HRESULT Init(int16_t useRec) = 0;
};

// Event numbers of the outgoing interface. Number 3 is not used.
enum GatewayEvent : int32_t {
  kEventReportTime = 1,
  kEventSetMode = 2,
  kEventSetPosition = 4,
  kEventInit = 5,
};

// The outgoing interface, dispatch style: one Invoke per event with its number and its
// arguments in the operation's order (16-bit truth values widened to 32 bits, so read only
// their low 16 bits). A sink ignores the numbers it does not handle.
struct IGatewayEvents : component::IUnknown {
  static constexpr Guid kIid = component::GuidLiteral("{50EB1458-2713-41D0-A3D3-5627700E4116}");

  virtual HRESULT Invoke(int32_t event, const int32_t* args, uint32_t argCount) = 0;
};

// A 16-bit truth value as the hub carries it: any non-zero low 16 bits is true.
constexpr bool TruthValue(int32_t arg) {
  return (arg & 0xFFFF) != 0;
}

// A sink base that decodes the events into one handler each (default: ignore).
class GatewayEventsSink : public component::ComObject<IGatewayEvents> {
 public:
  HRESULT Invoke(int32_t event, const int32_t* args, uint32_t argCount) override {
    if (argCount > 0 && !args) return component::E_POINTER;
    switch (event) {
      case kEventReportTime:
        if (argCount < 3) return component::E_INVALIDARG;
        OnReportTime(args[0], args[1], args[2]);
        return component::S_OK;
      case kEventSetMode:
        if (argCount < 1) return component::E_INVALIDARG;
        OnSetMode(TruthValue(args[0]));
        return component::S_OK;
      case kEventSetPosition:
        if (argCount < 1) return component::E_INVALIDARG;
        OnSetPosition(args[0]);
        return component::S_OK;
      case kEventInit:
        if (argCount < 1) return component::E_INVALIDARG;
        OnInit(TruthValue(args[0]));
        return component::S_OK;
      default:
        return component::S_OK;
    }
  }

 protected:
  virtual void OnReportTime(int32_t /*state*/, int32_t /*position*/, int32_t /*total*/) {}
  virtual void OnSetMode(bool /*play*/) {}
  virtual void OnSetPosition(int32_t /*seconds*/) {}
  virtual void OnInit(bool /*useRec*/) {}
};

}  // namespace gateway
