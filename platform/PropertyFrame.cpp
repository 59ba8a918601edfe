/*
 * Builds a modal tabbed dialog from property pages made by class id, with all pages bound to the
 * same objects and with OK, Cancel and Apply buttons. Each page gets its own PropertyFrameSite,
 * whose callback enables Apply when the page reports itself dirty. ApplyAll applies the dirty
 * pages in tab order and stops at the first failure. ClosePages detaches the sites and unbinds the
 * pages before the frame goes. ShowPropertyFrame and ShowPluginPropertyFrame take the page list
 * from the object when none is given, and show nothing when no page could be made.
 */
#include "PropertyFrame.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>

#include "ClassRegistry.h"
#include "ComObject.h"
#include "PluginInterfaces.h"

using namespace component;

namespace platform {

// The frame's side of its pages. It outlives neither: the frame takes it from every page
// before it goes, so a late status change reaches nothing.
class PropertyFrameSite final : public ComObject<IPropertyPageSite> {
 public:
  explicit PropertyFrameSite(std::function<void(uint32_t)> onChange)
      : m_onChange(std::move(onChange)) {}
  // Once cleared, a page that still holds the site reaches nothing through OnStatusChange.
  void Detach() { m_onChange = nullptr; }

  HRESULT OnStatusChange(uint32_t flags) override {
    if (m_onChange) m_onChange(flags);
    return S_OK;
  }

 private:
  std::function<void(uint32_t)> m_onChange;
};

PropertyFrame::PropertyFrame(QWidget* owner, const std::string& caption,
                             std::vector<ComPtr<IUnknown>> objects, const std::vector<Guid>& pages)
    : QDialog(owner), m_objects(std::move(objects)) {
  setWindowTitle(QString::fromStdString(caption + " Properties"));
  m_tabs = new QTabWidget(this);
  m_buttons = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tabs);
  layout->addWidget(m_buttons);
  connect(m_buttons, &QDialogButtonBox::accepted, this, &PropertyFrame::accept);
  connect(m_buttons, &QDialogButtonBox::rejected, this, &PropertyFrame::reject);
  // Dirtiness is read again after applying, so a page that failed to apply keeps Apply enabled.
  connect(ApplyButton(), &QPushButton::clicked, this, [this] {
    ApplyAll();
    UpdateApply();
  });

  // Pages get raw pointers, and m_objects keeps the references alive as long as the frame exists.
  std::vector<IUnknown*> raw;
  for (const auto& object : m_objects) raw.push_back(object.Get());
  for (const Guid& clsid : pages) {
    Page entry;
    // A class id that cannot be made, or that gives no page, is skipped without notice, so
    // PageCount can be less than pages.size().
    if (Failed(CreateInstance(clsid, entry.page)) || !entry.page) continue;
    PropPageInfo info;
    if (Failed(entry.page->GetPageInfo(&info))) continue;
    // The callback captures this. This holds only because ClosePages detaches every site before
    // the frame is destroyed.
    entry.site = MakeObject<PropertyFrameSite>([this](uint32_t flags) { OnStatusChange(flags); });
    entry.page->SetPageSite(entry.site.Get());
    entry.page->SetObjects(static_cast<uint32_t>(raw.size()), raw.data());
    auto* holder = new QWidget;
    holder->setFixedSize(info.width, info.height);
    m_tabs->addTab(holder, QString::fromStdString(info.title));
    // A page that fails to activate is fully unbound and its holder deleted. It never enters
    // m_pages.
    if (Failed(entry.page->Activate(holder, {0, 0, info.width, info.height}, true))) {
      entry.site->Detach();
      entry.page->SetPageSite(nullptr);
      entry.page->SetObjects(0, nullptr);
      delete holder;
      continue;
    }
    m_pages.push_back(std::move(entry));
  }
  // Apply starts disabled unless a page is already dirty.
  UpdateApply();
}

PropertyFrame::~PropertyFrame() {
  ClosePages();
}

int PropertyFrame::PageCount() const {
  return static_cast<int>(m_pages.size());
}

QPushButton* PropertyFrame::OkButton() const {
  return m_buttons->button(QDialogButtonBox::Ok);
}

QPushButton* PropertyFrame::CancelButton() const {
  return m_buttons->button(QDialogButtonBox::Cancel);
}

QPushButton* PropertyFrame::ApplyButton() const {
  return m_buttons->button(QDialogButtonBox::Apply);
}

void PropertyFrame::accept() {
  // OK applies first. On a failure the dialog stays open with the failing page's tab shown.
  if (!ApplyAll()) {
    UpdateApply();
    return;
  }
  QDialog::accept();
}

void PropertyFrame::OnStatusChange(uint32_t flags) {
  // Apply is only ever enabled here. Disabling it is left to UpdateApply.
  if (flags & PROPPAGESTATUS_DIRTY) ApplyButton()->setEnabled(true);
}

bool PropertyFrame::ApplyAll() {
  for (auto& entry : m_pages) {
    // A page counts as dirty only when IsPageDirty returns exactly S_OK. Any other result,
    // failures included, skips the page.
    if (entry.page->IsPageDirty() != S_OK) continue;
    if (entry.page->Apply() != S_OK) {
      // The tab index equals the page's position in m_pages, because a page that failed to
      // activate was added to neither.
      m_tabs->setCurrentIndex(static_cast<int>(&entry - m_pages.data()));
      return false;
    }
  }
  return true;
}

void PropertyFrame::UpdateApply() {
  bool dirty = false;
  for (auto& entry : m_pages) dirty = dirty || entry.page->IsPageDirty() == S_OK;
  ApplyButton()->setEnabled(dirty);
}

void PropertyFrame::ClosePages() {
  for (auto& entry : m_pages) {
    // The site is detached first, so nothing a page reports while deactivating reaches the frame.
    entry.site->Detach();
    entry.page->Deactivate();
    entry.page->SetPageSite(nullptr);
    entry.page->SetObjects(0, nullptr);
  }
  m_pages.clear();
}

std::vector<Guid> PagesOf(IUnknown* object) {
  std::vector<Guid> pages;
  ComPtr<ISpecifyPropertyPages> specify;
  // No object, or an object without ISpecifyPropertyPages, gives an empty list.
  if (object && Succeeded(QueryInterface(object, specify)) && specify) specify->GetPages(&pages);
  return pages;
}

bool ShowPropertyFrame(QWidget* owner, const std::string& caption,
                       std::vector<ComPtr<IUnknown>> objects, std::vector<Guid> pages) {
  // When no pages are given, only the first object's page list is used.
  if (pages.empty() && !objects.empty()) pages = PagesOf(objects.front().Get());
  PropertyFrame frame(owner, caption, std::move(objects), pages);
  // With no usable page the dialog is never shown, and false is returned.
  if (frame.PageCount() == 0) return false;
  frame.exec();
  return true;
}

bool ShowPluginPropertyFrame(QWidget* owner, const EnrolledDspPlugin& plugin,
                             ComPtr<IUnknown> running) {
  // A running instance is edited directly, with the pages it names itself.
  if (running) return ShowPropertyFrame(owner, plugin.name, {running});
  std::vector<Guid> pages;
  {
    // Otherwise a temporary instance is made only to ask for its page list. It is released at the
    // end of this block, and the pages are then shown with no objects bound.
    ComPtr<IUnknown> probe;
    if (Succeeded(CreateInstance(plugin.clsid, probe))) pages = PagesOf(probe.Get());
  }
  // False when the plug-in cannot be made or names no pages.
  return !pages.empty() && ShowPropertyFrame(owner, plugin.name, {}, pages);
}

}  // namespace platform
