#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace popup {

// The ending popup's about box (dialog 100): the program's icon, its name and version, one
// line about what it is, and an OK button. Shown modally from the popup's menu.
class VelumoAboutDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 100;
  static constexpr int kIdOk = 1;

  explicit VelumoAboutDlg(QWidget* parent = nullptr);

  QLabel* VersionLine() const { return m_version; }
  QLabel* AboutLine() const { return m_about; }
  QPushButton* OkButton() const { return m_ok; }

 private:
  QLabel* m_version;
  QLabel* m_about;
  QPushButton* m_ok;
};

}  // namespace popup
