/*
 * Shows the DSP plug-ins read once at construction in a list, with row i standing for
 * m_plugins[i]. The default Properties button, Return or a double click opens the selected
 * plug-in's property frame. The button is enabled only while a row is selected.
 */
#include "PluginSettingsDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "MessageBox.h"
#include "PropertyFrame.h"

using namespace component;

PluginSettingsDlg::PluginSettingsDlg(QWidget* parent)
    : QDialog(parent), m_plugins(ReadEnrolledDspPlugins()) {
  setWindowTitle(QStringLiteral("DSP plug-ins"));
  m_list = new QListWidget(this);
  for (const auto& plugin : m_plugins) {
    auto* item = new QListWidgetItem(QString::fromStdString(plugin.name), m_list);
    item->setToolTip(QString::fromStdString(plugin.description));
    // Each row also carries the plug-in's class id as text under Qt::UserRole.
    item->setData(Qt::UserRole, QString::fromStdString(GuidToString(plugin.clsid)));
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  m_properties = buttons->addButton(QStringLiteral("&Properties..."), QDialogButtonBox::ActionRole);
  // As the default button it also takes Return.
  m_properties->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(m_plugins.empty() ? QStringLiteral("No DSP plug-in is enrolled.")
                                                 : QStringLiteral("Enrolled DSP plug-ins:"),
                               this));
  layout->addWidget(m_list);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_properties, &QPushButton::clicked, this, [this] { OpenSelected(); });
  // Return reaches the default button by itself; a double click opens the pages too.
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OpenSelected(); });
  connect(m_list, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  // The first row starts selected, so the button is enabled; an empty list leaves no row selected
  // and the button disabled.
  if (!m_plugins.empty()) m_list->setCurrentRow(0);
  m_list->setFocus();
  UpdateButtons();
}

bool PluginSettingsDlg::OpenSelected() {
  const int row = m_list->currentRow();
  // Rejects no selection (row -1) and any row past the end of the plug-in vector.
  if (row < 0 || row >= static_cast<int>(m_plugins.size())) return false;
  const EnrolledDspPlugin& plugin = m_plugins[static_cast<size_t>(row)];
  // A false result is reported as the plug-in having no settings page.
  if (!platform::ShowPluginPropertyFrame(this, plugin, nullptr)) {
    platform::ShowMessageBox(this, plugin.name + " has no settings page.");
    return false;
  }
  return true;
}

void PluginSettingsDlg::UpdateButtons() {
  // currentRow is -1 when no row is selected.
  m_properties->setEnabled(m_list->currentRow() >= 0);
}
