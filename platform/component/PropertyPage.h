#pragma once

#include <cstdint>
#include <string>

#include "Unknown.h"

// A settings page a component library offers for its objects, and the frame that hosts it.
// The window handle is the host's toolkit window (a QWidget* in this program): the page makes
// its controls as a child of it, as a page makes its dialog in the frame's window.
namespace component {

using WindowHandle = void*;

struct PageRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Status flags a page reports to its site.
inline constexpr uint32_t PROPPAGESTATUS_DIRTY = 0x1;
inline constexpr uint32_t PROPPAGESTATUS_VALIDATE = 0x2;
inline constexpr uint32_t PROPPAGESTATUS_CLEAN = 0x4;

struct PropPageInfo {
  std::string title;
  // Size in pixels at the host's font.
  int32_t width = 0, height = 0;
  std::string docString;
  std::string helpFile;
};

// The frame's side of one page.
struct IPropertyPageSite : IUnknown {
  static constexpr Guid kIid = GuidLiteral("{B196B28C-BAB4-101A-B69C-00AA00341D07}");

  virtual HRESULT OnStatusChange(uint32_t flags) = 0;
};

struct IPropertyPage : IUnknown {
  static constexpr Guid kIid = GuidLiteral("{B196B28D-BAB4-101A-B69C-00AA00341D07}");

  // A null site ends the page's tie to its frame.
  virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;
  // Makes the page's controls in `parent` at `rect` and fills them from the objects.
  virtual HRESULT Activate(WindowHandle parent, const PageRect& rect, bool modal) = 0;
  // Destroys the controls; the objects stay.
  virtual HRESULT Deactivate() = 0;
  virtual HRESULT GetPageInfo(PropPageInfo* info) = 0;
  // The objects the page edits; zero objects lets go of them.
  virtual HRESULT SetObjects(uint32_t count, IUnknown* const* objects) = 0;
  virtual HRESULT Show(bool visible) = 0;
  virtual HRESULT Move(const PageRect& rect) = 0;
  // S_OK when dirty, S_FALSE when not.
  virtual HRESULT IsPageDirty() = 0;
  // S_OK when the values were taken; a failure keeps the page as it is.
  virtual HRESULT Apply() = 0;
};

}  // namespace component
