#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "Guid.h"
#include "PluginEnrolment.h"
#include "PropertyPage.h"

class QDialogButtonBox;
class QPushButton;
class QTabWidget;

namespace platform {

class PropertyFrameSite;

// The standard frame around property pages: one tab per page, made by class id through the
// component layer, given the same objects, with OK (apply every dirty page, then close; a
// page that refuses keeps the frame open), Cancel and Apply (enabled while a page reports
// itself dirty). Pages that cannot be made are left out.
class PropertyFrame : public QDialog {
  Q_OBJECT

 public:
  PropertyFrame(QWidget* owner, const std::string& caption,
                std::vector<component::ComPtr<component::IUnknown>> objects,
                const std::vector<component::Guid>& pages);
  ~PropertyFrame() override;

  int PageCount() const;
  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;
  QPushButton* ApplyButton() const;

  void accept() override;

 private:
  struct Page {
    component::ComPtr<component::IPropertyPage> page;
    component::ComPtr<PropertyFrameSite> site;
  };

  void OnStatusChange(uint32_t flags);
  // Applies every dirty page; false when one of them refused.
  bool ApplyAll();
  void UpdateApply();
  void ClosePages();

  std::vector<component::ComPtr<component::IUnknown>> m_objects;
  std::vector<Page> m_pages;
  QTabWidget* m_tabs = nullptr;
  QDialogButtonBox* m_buttons = nullptr;
};

// Opens the frame over `owner` for `objects` and the pages their first object names
// (ISpecifyPropertyPages), or `pages` when given, and returns when it closes. False when
// there was no page to show.
bool ShowPropertyFrame(QWidget* owner, const std::string& caption,
                       std::vector<component::ComPtr<component::IUnknown>> objects,
                       std::vector<component::Guid> pages = {});

// Opens the settings pages of the DSP plug-in `plugin`, captioned with its name. With
// `running` (the plug-in object in the audio path) the pages work on that object, so a
// change reaches what plays; without, the pages come from an object made only to ask for
// them and get no object, so they show and write the stored settings. False when the
// plug-in names no page.
bool ShowPluginPropertyFrame(QWidget* owner, const component::EnrolledDspPlugin& plugin,
                             component::ComPtr<component::IUnknown> running);

// The page classes an object names; empty when it names none.
std::vector<component::Guid> PagesOf(component::IUnknown* object);

}  // namespace platform
