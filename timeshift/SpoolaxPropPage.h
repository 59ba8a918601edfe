#pragma once

#include <QPointer>

#include "ComObject.h"
#include "ISpoolax.h"
#include "PropertyPage.h"

class QLineEdit;
class QWidget;

namespace spoolax {

// The plug-in's settings page (dialog 108): the ring length (edit 201), the mode (edit 203)
// and, for information, the recorded time (edit 204). It keeps the first of its objects that
// offers ISpoolax; without one it shows and writes only the stored settings. Created by the
// library's class factory and hosted by a property frame on the UI thread; its controls are
// named by their numbers, so a host or test finds edit 201 as the child named "201".
class CSpoolaxPropPage final : public component::ComObject<component::IPropertyPage> {
 public:
  static constexpr int kIdd = 108;
  static constexpr int kIdRecordTime = 201;
  static constexpr int kIdModeLabel = 202;
  static constexpr int kIdMode = 203;
  static constexpr int kIdRecTime = 204;
  // The page's size in dialog units.
  static constexpr int kWidthDlu = 202;
  static constexpr int kHeightDlu = 122;

  HRESULT SetPageSite(component::IPropertyPageSite* site) override;
  HRESULT Activate(component::WindowHandle parent, const component::PageRect& rect,
                   bool modal) override;
  HRESULT Deactivate() override;
  HRESULT GetPageInfo(component::PropPageInfo* info) override;
  HRESULT SetObjects(uint32_t count, component::IUnknown* const* objects) override;
  HRESULT Show(bool visible) override;
  HRESULT Move(const component::PageRect& rect) override;
  HRESULT IsPageDirty() override;
  HRESULT Apply() override;

 protected:
  void FinalRelease() override;

 private:
  void Fill();
  void OnEditChanged();
  QLineEdit* Edit(int id) const;

  component::ComPtr<component::IPropertyPageSite> m_site;
  component::ComPtr<ISpoolax> m_spoolax;
  QPointer<QWidget> m_dialog;
  bool m_dirty = false;
  // Set while the page writes its own edits, which is no change of the listener's.
  bool m_filling = false;
};

}  // namespace spoolax
