#include "VelumoAboutDlg.h"

#include <QLabel>
#include <QPushButton>

namespace popup {
namespace {

constexpr QRect kIconRect{14, 14, 32, 32};
constexpr QRect kVersionRect{60, 14, 200, 18};
constexpr QRect kAboutRect{60, 34, 200, 18};
constexpr QRect kOkRect{196, 62, 64, 24};
constexpr QSize kSize{274, 98};

}  // namespace

VelumoAboutDlg::VelumoAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Velumo 정보"));
  setFixedSize(kSize);

  auto* icon = new QLabel(this);
  icon->setGeometry(kIconRect);
  icon->setPixmap(windowIcon().pixmap(kIconRect.size()));

  m_version = new QLabel(QStringLiteral("Velumo 버전 1.0"), this);
  m_version->setGeometry(kVersionRect);
  m_about = new QLabel(QStringLiteral("키보 라디오의 마무리 안내를 보여 주는 창"), this);
  m_about->setGeometry(kAboutRect);

  m_ok = new QPushButton(QStringLiteral("확인"), this);
  m_ok->setObjectName(QString::number(kIdOk));
  m_ok->setGeometry(kOkRect);
  m_ok->setDefault(true);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace popup
