#pragma once

#include <vector>

#include "Unknown.h"

// The small interfaces a media player asks of its plug-ins besides IMediaObject.
namespace component {

// The media player's switch for a plug-in; the plug-in stores it and reports it back.
struct IWMPPluginEnable : IUnknown {
  static constexpr Guid kIid = GuidLiteral("{5FCA444C-7AD1-479D-A4EF-40566A5309D6}");

  virtual HRESULT SetEnable(bool enable) = 0;
  virtual HRESULT GetEnable(bool* enable) = 0;
};

// The class identifiers of the property pages that edit an object's settings.
struct ISpecifyPropertyPages : IUnknown {
  static constexpr Guid kIid = GuidLiteral("{B196B28B-BAB4-101A-B69C-00AA00341D07}");

  // Replaces *pages with the page class identifiers.
  virtual HRESULT GetPages(std::vector<Guid>* pages) = 0;
};

}  // namespace component
