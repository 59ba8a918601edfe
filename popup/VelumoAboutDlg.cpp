/*
 * Builds the ending popup's about box. An icon spans two rows beside the version and description
 * lines, and a default OK button accepts the dialog. A fixed-size grid sizes the dialog to fit its
 * contents.
 */
#include "VelumoAboutDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace popup {
namespace {

constexpr int kIconSize = 32;

}  // namespace

VelumoAboutDlg::VelumoAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Velumo 정보"));

  auto* icon = new QLabel(this);
  // The label shows whatever windowIcon() returns for this dialog, drawn at 32 by 32 pixels.
  icon->setPixmap(windowIcon().pixmap(kIconSize, kIconSize));
  icon->setAlignment(Qt::AlignTop);
  m_version = new QLabel(QStringLiteral("Velumo 버전 1.0"), this);
  m_about = new QLabel(QStringLiteral("키보 라디오가 끝날 때 마무리 인사를 보여 줍니다."), this);
  m_ok = new QPushButton(QStringLiteral("확인"), this);
  // Like the dialog itself, the button carries its control id as its object name, so it can be
  // found by id.
  m_ok->setObjectName(QString::number(kIdOk));
  m_ok->setDefault(true);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

  // Laid out around the texts, so they fit whatever font the desktop gives them.
  auto* layout = new QGridLayout(this);
  // SetFixedSize makes the dialog take the layout's size hint and keeps the user from resizing it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setContentsMargins(14, 14, 14, 12);
  layout->setHorizontalSpacing(14);
  layout->addWidget(icon, 0, 0, 2, 1);
  layout->addWidget(m_version, 0, 1);
  layout->addWidget(m_about, 1, 1);
  layout->addWidget(m_ok, 2, 1, Qt::AlignRight);
  // The OK row is kept at least 34 pixels high, even when the button's own hint is smaller.
  layout->setRowMinimumHeight(2, 34);
}

}  // namespace popup
