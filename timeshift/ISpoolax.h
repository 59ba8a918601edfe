#pragma once

#include <cstdint>

#include "Unknown.h"

// The time-shift plug-in's own interface and class identifiers, for the media player's
// host, the property page and tests.
namespace spoolax {

using component::Guid;
using component::HRESULT;

constexpr Guid kClsidSpoolax = component::GuidLiteral("{1A0BF5BF-D28F-41ED-A040-70A517E52F11}");
constexpr Guid kClsidSpoolaxPropertyPage =
    component::GuidLiteral("{461E378E-523C-4146-AFBE-912EF3CE16A2}");

// The plug-in's own settings in the registry store (current user): 32-bit "DelayTime" and
// "Mode". Written by the property page; at creation only "Mode" is taken.
constexpr std::string_view kSettingsKey = "Software\\Spoolax\\DSP Plugin";

struct ISpoolax : component::IUnknown {
  static constexpr Guid kIid = component::GuidLiteral("{C5E3ED6D-A1D6-4470-872F-63C44B0CE6C4}");

  // Ring length in seconds.
  virtual HRESULT get_delay(uint32_t* seconds) = 0;
  // A new length reallocates the ring, which empties it. No range check.
  virtual HRESULT put_delay(uint32_t seconds) = 0;
  // 0 record, non-zero play.
  virtual HRESULT get_mode(int32_t* mode) = 0;
  // Going back to 0 (or any change while time-shift is off) empties the ring.
  virtual HRESULT put_mode(int32_t mode) = 0;
  // Milliseconds on record: 0 until the ring is full, then the whole ring.
  virtual HRESULT get_rectime(uint32_t* milliseconds) = 0;
  // Takes a value and does nothing.
  virtual HRESULT put_unused(int32_t value) = 0;
};

}  // namespace spoolax
