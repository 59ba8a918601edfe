#pragma once

#include <QDialog>
#include <vector>

#include "PluginEnrolment.h"

class QListWidget;
class QPushButton;

// The window of `plugin-settings`: the DSP plug-ins enrolled with the media player, and a
// button that opens the chosen one's settings pages in the property frame. The pages come
// from the plug-in's class (an object made only to ask for them); the frame gets no object,
// since the object that plays lives in the player, so the pages show and write the stored
// settings.
class PluginSettingsDlg : public QDialog {
  Q_OBJECT

 public:
  explicit PluginSettingsDlg(QWidget* parent = nullptr);

  QListWidget* List() const { return m_list; }
  QPushButton* PropertiesButton() const { return m_properties; }
  // Opens the frame of the selected plug-in and returns when it closes; false when there is
  // no selection or the plug-in names no page.
  bool OpenSelected();

 private:
  void UpdateButtons();

  std::vector<component::EnrolledDspPlugin> m_plugins;
  QListWidget* m_list = nullptr;
  QPushButton* m_properties = nullptr;
};
