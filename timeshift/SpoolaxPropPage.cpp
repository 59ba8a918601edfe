/*
 * Implements the plug-in's property page as Qt widgets built from a control table laid out in
 * dialog units. Activate creates the dialog, Move places it and Fill loads it. Fill reads from the
 * ISpoolax object chosen by SetObjects, so SetObjects must run before Activate for the page to
 * show live values. Edits mark the page dirty once and tell the site. Apply checks the values,
 * stores them and pushes them to the object. Show, Move and Apply need an active page.
 */
#include "SpoolaxPropPage.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QWidget>

#include "SpoolaxPageRules.h"
#include "SpoolaxStrings.h"

using namespace component;

namespace spoolax {

namespace {

// Dialog units to pixels at the page's font, as a dialog template is laid out.
struct DialogUnits {
  explicit DialogUnits(const QWidget& widget) {
    const QFontMetrics metrics(widget.font());
    // The average width of the Latin letters, as dialog units are defined.
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Dividing the advance of 52 letters by 26 gives twice the average width; adding 1 and halving
    // rounds it to the nearest pixel. For example, an advance of 364 gives 14, and (14 + 1) / 2 =
    // 7.
    baseX = std::max(1, (metrics.horizontalAdvance(letters) / 26 + 1) / 2);
    baseY = std::max(1, metrics.height());
  }
  QRect Rect(int x, int y, int width, int height) const {
    // With baseX 7 and baseY 16, an x of 130 becomes 910 / 4 = 227 px and a y of 28 becomes 448 /
    // 8 = 56 px.
    return {x * baseX / 4, y * baseY / 8, width * baseX / 4, height * baseY / 8};
  }
  int baseX;
  int baseY;
};

struct Control {
  int id;  // -1 for a static without a number
  bool isEdit;
  const char* text;
  int x, y, width, height;  // dialog units
};

constexpr int kIdStatic = -1;
// Widgets are created in this order. Edits are later found only through the number given as their
// object name.
constexpr Control kControls[] = {
    {kIdStatic, false, "Record time (0 to 600):", 7, 10, 118, 8},
    {CSpoolaxPropPage::kIdRecordTime, true, "", 130, 8, 60, 12},
    {CSpoolaxPropPage::kIdModeLabel, false, "Mode(0: record, 1: Play)", 7, 30, 118, 8},
    {CSpoolaxPropPage::kIdMode, true, "", 130, 28, 60, 12},
    {kIdStatic, false, "Current Recording Time(ms)", 7, 50, 118, 8},
    {CSpoolaxPropPage::kIdRecTime, true, "", 130, 48, 60, 12},
    {kIdStatic, false, "Spoolax time-shift plug-in, December 2026", 7, 100, 188, 8},
};

QString Unsigned(uint32_t value) {
  return QString::number(value);
}

}  // namespace

HRESULT CSpoolaxPropPage::SetPageSite(IPropertyPageSite* site) {
  // The site is kept only so that OnEditChanged can report the dirty state.
  m_site = ComPtr<IPropertyPageSite>(site);
  return S_OK;
}

HRESULT CSpoolaxPropPage::Activate(WindowHandle parent, const PageRect& rect, bool /*modal*/) {
  // A second Activate without a Deactivate in between is refused, so the live dialog is never
  // replaced.
  if (m_dialog) return E_UNEXPECTED;
  auto* dialog = new QWidget(static_cast<QWidget*>(parent));
  dialog->setObjectName(QString::number(kIdd));
  const DialogUnits units(*dialog);
  for (const Control& control : kControls) {
    QWidget* widget = nullptr;
    if (control.isEdit) {
      auto* edit = new QLineEdit(dialog);
      // The recorded time is only shown; the page never reads it back.
      edit->setReadOnly(control.id == kIdRecTime);
      // The read-only edit changes only through Fill, whose m_filling flag keeps it from marking
      // the page dirty.
      QObject::connect(edit, &QLineEdit::textChanged, dialog, [this] { OnEditChanged(); });
      widget = edit;
    } else {
      widget = new QLabel(QString::fromUtf8(control.text), dialog);
    }
    // Statics get no object name, so Edit's lookup sees only numbered controls.
    if (control.id != kIdStatic) widget->setObjectName(QString::number(control.id));
    widget->setGeometry(units.Rect(control.x, control.y, control.width, control.height));
  }
  // Must be set before Move and Fill, which both look up the dialog through m_dialog.
  m_dialog = dialog;
  Move(rect);
  Fill();
  dialog->show();
  Edit(kIdRecordTime)->setFocus();
  return S_OK;
}

HRESULT CSpoolaxPropPage::Deactivate() {
  // Deleting the dialog also deletes its child controls. When no dialog exists the pointer is null
  // and the delete does nothing, so FinalRelease can call this after an earlier Deactivate.
  delete m_dialog.data();
  m_dialog.clear();
  return S_OK;
}

HRESULT CSpoolaxPropPage::GetPageInfo(PropPageInfo* info) {
  if (!info) return E_POINTER;
  // A throwaway widget supplies the font, because GetPageInfo can be called while no dialog
  // exists.
  QWidget probe;
  const DialogUnits units(probe);
  // For example, with baseX 7 and baseY 16, the 202 × 122 dialog units come to 353 × 244 px.
  const QRect size = units.Rect(0, 0, kWidthDlu, kHeightDlu);
  info->title = SpoolaxString(kIdsTitle);
  info->width = size.width();
  info->height = size.height();
  info->docString = SpoolaxString(kIdsDocString);
  info->helpFile = SpoolaxString(kIdsHelpFile);
  return S_OK;
}

HRESULT CSpoolaxPropPage::SetObjects(uint32_t count, IUnknown* const* objects) {
  // A count of zero with a null array is accepted and simply detaches the page from any object.
  if (count && !objects) return E_POINTER;
  m_spoolax.Reset();
  // Null entries are skipped, and the loop stops at the first object that offers ISpoolax.
  for (uint32_t i = 0; i < count && !m_spoolax; ++i) {
    if (objects[i]) component::QueryInterface(objects[i], m_spoolax);
  }
  return S_OK;
}

HRESULT CSpoolaxPropPage::Show(bool visible) {
  QWidget* dialog = m_dialog.data();
  if (!dialog) return E_UNEXPECTED;
  dialog->setVisible(visible);
  return S_OK;
}

HRESULT CSpoolaxPropPage::Move(const PageRect& rect) {
  QWidget* dialog = m_dialog.data();
  if (!dialog) return E_UNEXPECTED;
  dialog->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  return S_OK;
}

HRESULT CSpoolaxPropPage::IsPageDirty() {
  return m_dirty ? S_OK : S_FALSE;
}

HRESULT CSpoolaxPropPage::Apply() {
  QWidget* dialog = m_dialog.data();
  if (!dialog) return E_UNEXPECTED;
  PageValues values;
  // A non-zero result is the string id of the message to show.
  if (int message = CheckPageValues(Edit(kIdRecordTime)->text().toStdString(),
                                    Edit(kIdMode)->text().toStdString(), &values)) {
    QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromUtf8(SpoolaxString(message)),
                    QMessageBox::Ok, dialog->window());
    box.exec();
    // m_dirty stays set, so the page still reports changes after a refused apply.
    return E_FAIL;
  }
  // The values are stored even when an object is attached, so the stored settings follow every
  // successful apply.
  StorePageValues(values);
  if (m_spoolax) {
    // A new length empties the ring; so does a change back to recording.
    m_spoolax->put_delay(values.delaySeconds);
    m_spoolax->put_mode(values.mode);
  }
  // Cleared only after a successful apply.
  m_dirty = false;
  return S_OK;
}

void CSpoolaxPropPage::FinalRelease() {
  Deactivate();
}

void CSpoolaxPropPage::Fill() {
  PageValues values;
  uint32_t recTimeMs = 0;
  if (m_spoolax) {
    // The recorded time comes only from the object; without one it shows 0.
    m_spoolax->get_delay(&values.delaySeconds);
    m_spoolax->get_mode(&values.mode);
    m_spoolax->get_rectime(&recTimeMs);
  } else {
    values = StoredPageValues();
  }
  m_filling = true;
  Edit(kIdRecordTime)->setText(Unsigned(values.delaySeconds));
  // A negative mode is shown as its unsigned value; for example, -1 appears as 4294967295.
  Edit(kIdMode)->setText(Unsigned(static_cast<uint32_t>(values.mode)));
  Edit(kIdRecTime)->setText(Unsigned(recTimeMs));
  m_filling = false;
}

void CSpoolaxPropPage::OnEditChanged() {
  // The site is told only on the first change after a clean state.
  if (m_filling || m_dirty) return;
  m_dirty = true;
  if (m_site) m_site->OnStatusChange(PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE);
}

QLineEdit* CSpoolaxPropPage::Edit(int id) const {
  // Only called while the page is active, when every edit exists.
  return m_dialog.data()->findChild<QLineEdit*>(QString::number(id));
}

}  // namespace spoolax
