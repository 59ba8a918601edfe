/*
 * Builds the general settings page from a fixed table of checks; a click on any check is routed by
 * its id to OnClicked, which updates the page's GeneralSettings copy, and Show then sets every box
 * from that copy. The settings copy is the only source of the boxes' states, so rules such as the
 * hide/exit pair or the sound check's enablement reach the screen only through Show. Two checks
 * act at once through the callbacks given at construction; the rest only change the copy that
 * Settings() hands back.
 */
#include "GeneralPage.h"

#include <QCheckBox>
#include <QLabel>
#include <array>

namespace {

// One row of the table: the check's id, its UTF-8 caption and its fixed place on the page.
struct CheckRow {
  uint32_t id;
  const char* text;
  QRect rect;
};

// The page's checks, top to bottom.
constexpr std::array<CheckRow, 9> kChecks{{
    {GeneralPage::kIdAutoRun, "윈도우 실행시 자동실행", {14, 10, 280, 20}},
    {GeneralPage::kIdOnTop, "항상 위에 보이기", {14, 32, 280, 20}},
    {GeneralPage::kIdAutoLogin, "자동 로그인", {14, 54, 280, 20}},
    {GeneralPage::kIdMoveFree, "모니터간 이동 가능", {14, 76, 280, 20}},
    {GeneralPage::kIdHide, "숨기기", {26, 124, 100, 20}},
    {GeneralPage::kIdExit, "프로그램 종료", {130, 124, 160, 20}},
    {GeneralPage::kIdRewind, "사용", {26, 170, 100, 20}},
    {GeneralPage::kIdMemo, "사용", {26, 216, 100, 20}},
    {GeneralPage::kIdSound, "도착시 소리알림", {130, 216, 160, 20}},
}};

constexpr char kNotice[] = "바꾼 설정은 확인을 누르면 바로 적용됩니다.";

}  // namespace

GeneralPage::GeneralPage(QWidget* parent, GeneralSettings settings, const std::string& version,
                         AutoRun autoRun, OwnerTopmost ownerTopmost)
    : SettingsPage(parent),
      m_settings(settings),
      m_autoRun(std::move(autoRun)),
      m_ownerTopmost(std::move(ownerTopmost)) {
  AddCaption(QStringLiteral("> 플레이어 숨기기 기능 선택"), QRect(14, 102, 280, 18));
  AddCaption(QStringLiteral("> 되감기 기능"), QRect(14, 148, 280, 18));
  AddCaption(QStringLiteral("> kivo 쪽지 알림"), QRect(14, 194, 280, 18));
  for (const CheckRow& row : kChecks) {
    auto* check = new QCheckBox(QString::fromUtf8(row.text), this);
    check->setGeometry(row.rect);
    StyleControl(check);
    const uint32_t id = row.id;
    // The click handlers decide the checks' states, not the boxes themselves.
    connect(check, &QCheckBox::clicked, this, [this, id] { OnClicked(id); });
    m_checks[id] = check;
  }
  auto* notice = new QLabel(QString::fromUtf8(kNotice), this);
  notice->setGeometry(14, 246, 290, 18);
  StyleControl(notice);
  m_version =
      new QLabel(QStringLiteral("kivo Version %1").arg(QString::fromStdString(version)), this);
  m_version->setGeometry(14, 270, 290, 18);
  StyleControl(m_version);
  // Show must run only after all nine checks are in m_checks, because it looks each id up with
  // operator[]; called earlier it would insert null entries and call through them.
  Show();
}

QCheckBox* GeneralPage::Check(uint32_t id) const {
  const auto it = m_checks.find(id);
  return it == m_checks.end() ? nullptr : it->second;
}

void GeneralPage::OnClicked(uint32_t id) {
  // An id with no box is ignored.
  QCheckBox* check = Check(id);
  if (!check) return;
  const bool checked = check->isChecked();
  switch (id) {
    case kIdAutoRun: {
      int state = checked ? 1 : 0;
      // A failed write leaves the entry as it was: the check goes back off.
      if (!m_autoRun || m_autoRun(state, false) != 1) state = 0;
      m_settings.autoRun = state != 0;
      break;
    }
    case kIdOnTop:
      m_settings.onTop = checked;
      if (m_ownerTopmost) m_ownerTopmost(checked);
      break;
    case kIdAutoLogin:
      m_settings.autoLogin = checked;
      break;
    case kIdMoveFree:
      m_settings.moveFree = checked;
      break;
    case kIdHide:
      m_settings.ClickHide();
      break;
    case kIdExit:
      m_settings.ClickExit();
      break;
    case kIdRewind:
      m_settings.rewind = checked;
      break;
    case kIdMemo:
      m_settings.ClickMemo(checked);
      break;
    case kIdSound:
      m_settings.sound = checked;
      break;
    default:
      break;
  }
  // Setting the boxes from the settings carries over the rules applied above, such as ClickMemo
  // clearing the sound check.
  Show();
}

void GeneralPage::Show() {
  const std::pair<uint32_t, bool> states[] = {
      {kIdAutoRun, m_settings.autoRun},     {kIdOnTop, m_settings.onTop},
      {kIdAutoLogin, m_settings.autoLogin}, {kIdMoveFree, m_settings.moveFree},
      {kIdHide, m_settings.hide},           {kIdExit, m_settings.exit},
      {kIdRewind, m_settings.rewind},       {kIdMemo, m_settings.memo},
      {kIdSound, m_settings.sound},
  };
  for (const auto& [id, state] : states) m_checks[id]->setChecked(state);
  // The sound check is greyed out while memo alerts are off.
  m_checks[kIdSound]->setEnabled(m_settings.soundEnabled);
}
