/*
 * Drives the player's skinned main window: it builds and lays out the skinned controls, turns
 * button commands, timers and posted messages into channel changes, play and stop, volume, layout
 * and rewind actions, and receives the embedded media player's events. A channel change runs
 * SelectChannel, then RefreshChannelDisplay and DisplayData, then setURL and SetPlayMode. Media
 * errors run Error, then ReportPlayerError, which arms a retry timer and sends an error report.
 * Several calls into the host or web requests serve events while they wait, so the window checks a
 * QPointer to itself after them. Rewind times arrive from a streaming thread through atomics and a
 * posted message.
 */
#include "PlayerDialog.h"

#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QShortcut>
#include <QTime>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <ctime>

#include "AnimationWidget.h"
#include "BroadcasterHosts.h"
#include "ComputerKey.h"
#include "ErrorDlg.h"
#include "FetchWebText.h"
#include "IGateway.h"
#include "MessageBox.h"
#include "NoticeSound.h"
#include "NoticeWnd.h"
#include "PictureImage.h"
#include "PictureSlider.h"
#include "PlayerConfig.h"
#include "PrivateProfile.h"
#include "ProgramPaths.h"
#include "PropertyFrame.h"
#include "RewindRules.h"
#include "ScrollingTextLine.h"
#include "ShellOpen.h"
#include "SideAdWindow.h"
#include "SkinButton.h"
#include "SkinDescription.h"
#include "SomItemAnswer.h"
#include "StatusText.h"
#include "StreamToken.h"
#include "SystemVersion.h"
#include "TimeParameter.h"
#include "Uptime.h"
#include "WebRequestBrowser.h"
#include "WindowDrag.h"
#include "WindowShape.h"

namespace ids = player_ids;
using skin::SkinElementId;

namespace {

// The placeholder the story box starts with; eventFilter lets the story box swap it when the box
// gains or loses focus.
constexpr char kInitialStoryText[] = "사연&신청곡 남기기\n제작진에게 전달됩니다.";
// The story box's character limit; the textChanged handler in CreateControls cuts longer text back
// to it.
constexpr int kStoryMaxChars = 200;
constexpr uint16_t kNewsCoverBitmap = 205;
// Asked by UpgradePrompt; only a Yes answer posts the exit command.
constexpr char kUpgradeQuestion[] =
    "보이는 라디오가 탑재된 새로운 키보를 설치하시려면  \r\n현재 실행중인 키보를 종료해야 "
    "합니다. \r\n\r\n종료하지 않고 새로운 키보를 설치하시면 오류가 발생할 수 "
    "있습니다.\r\n\r\n키보를 종료하시겠습니까?";

// The skin elements of the channel buttons, by channel index.
struct ChannelElements {
  SkinElementId off;
  SkinElementId on;
};
// Indexed by channel index, so its order must follow kChannels; RefreshChannelDisplay gives the
// selected channel its on element and every other channel its off element.
constexpr std::array<ChannelElements, kChannels.size()> kChannelElements = {{
    {SkinElementId::VEXA, SkinElementId::VEXA_On},
    {SkinElementId::TOLO, SkinElementId::TOLO_On},
    {SkinElementId::DUNA, SkinElementId::DUNA_On},
}};
// Fails the build when a channel is added to kChannels without its button elements.
static_assert(kChannelElements.size() == kChannels.size());

// Every skinned button of the window.
constexpr uint32_t kButtonIds[] = {
    ids::kTolo,      ids::kVexa,    ids::kDuna,     ids::kPlay, ids::kStop,     ids::kLayoutSwitch,
    ids::kClose,     ids::kMute,    ids::kRewind,   ids::kMenu, ids::kSkinHome, ids::kSendStory,
    ids::kMemoBoard, ids::kEditTab, ids::kMusicTab, ids::kFold};

QRect ToQRect(const skin::SkinRect& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}

QColor ToQColor(skin::SkinColor c) {
  return QColor(skin::RedOf(c), skin::GreenOf(c), skin::BlueOf(c));
}

// Holds a re-entry flag for one handler run, also when the handler fails.
class ReentryGuard {
 public:
  // Sets the flag on entry, and the destructor clears it even when the handler throws, so
  // PlayStateChange and TrayTick are not locked out after a failed run.
  explicit ReentryGuard(bool& flag) : m_flag(flag) { m_flag = true; }
  ~ReentryGuard() { m_flag = false; }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;

 private:
  bool& m_flag;
};

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

// The story box is given a callable rather than a key, so the computer key is worked out from the
// configuration each time the box asks for it.
PlayerDialog::PlayerDialog(PlayerHost& host, QWidget* parent)
    : skin::SkinnedWindow(parent, Qt::Window | Qt::FramelessWindowHint),
      m_host(host),
      m_storyBox([this] { return ComputerKey(Cfg().PortableId); }),
      m_postPane(std::make_unique<WebRequestBrowser>()) {
  setObjectName(QStringLiteral("PlayerDialog"));
  setWindowTitle(QStringLiteral("Kivo"));
  // The window itself receives the media player's events; the destructor detaches it again.
  m_player = std::make_unique<player::MediaPlayer>(static_cast<MediaPlayerEvents*>(this));
  // The panes are children of this window, and this window is also their page owner.
  m_panes =
      std::make_unique<OnAirPanes>(this, this, [this](const std::string& line) { Log(line); });
  CreateControls();
  // A keyboard shortcut opens the DSP plug-in's settings page.
  auto* pluginSettings = new QShortcut(QKeySequence(QString::fromLatin1(kPluginSettingsKey)), this);
  connect(pluginSettings, &QShortcut::activated, this, &PlayerDialog::OpenPluginSettings);
  // Cached for clamping and docking, and recomputed whenever the primary screen's available area
  // changes.
  m_workArea = ComputeWorkArea();
  // A panel that appears, goes or moves changes the work area.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    connect(screen, &QScreen::availableGeometryChanged, this,
            [this] { m_workArea = ComputeWorkArea(); });
}

// The media player checks its receiver only when a queued event runs, so clearing it here keeps
// events away from this window while its members are torn down.
PlayerDialog::~PlayerDialog() {
  // The media player's events must not reach a half-destroyed window.
  if (m_player) m_player->SetEvents(nullptr);
}

void PlayerDialog::OpenPluginSettings() {
  // The enabled plug-in is the one the media player runs; without one, the first enrolled.
  const auto plugins = component::ReadEnrolledDspPlugins();
  // With nothing enrolled there is no settings page to show.
  if (plugins.empty()) return;
  auto chosen =
      std::find_if(plugins.begin(), plugins.end(), [](const auto& p) { return p.enabled; });
  if (chosen == plugins.end()) chosen = plugins.begin();
  // While a stream plays through the plug-in, its live object is passed, so a change reaches what
  // is heard; otherwise a null object is passed.
  platform::ShowPluginPropertyFrame(
      this, *chosen,
      m_player ? m_player->dspPluginObject() : component::ComPtr<component::IUnknown>());
}

// ---- controls --------------------------------------------------------------------------

void PlayerDialog::CreateControls() {
  // Each skinned button is stored in m_buttons under its control id, where Control and
  // SetButtonElement look it up.
  for (uint32_t id : kButtonIds) AddButton(id);

  m_volume = new skin::PictureSlider(this, ids::kVolume);
  m_volumeCompact = new skin::PictureSlider(this, ids::kVolumeCompact);
  // Both volume sliders get the same range and cursor; OnSliderMoving keeps their positions in
  // step.
  for (skin::PictureSlider* slider : {m_volume, m_volumeCompact}) {
    slider->setObjectName(QStringLiteral("ctl%1").arg(slider->ControlId()));
    slider->SetLimits(0, 100);
    slider->setCursor(Qt::PointingHandCursor);
  }

  m_programName = new skin::ScrollingTextLine(this);
  m_programName->setObjectName(QStringLiteral("ctl%1").arg(ids::kProgramName));
  m_musicName = new skin::ScrollingTextLine(this);
  m_musicName->setObjectName(QStringLiteral("ctl%1").arg(ids::kMusicName));
  m_musicName->setCursor(Qt::PointingHandCursor);
  // Clicks on the text lines are routed through PostCommand with the line's control id, which
  // OnCommand handles: the programme line opens the home page, and the music line shows the detail
  // line to administrators.
  connect(m_programName, &skin::ScrollingTextLine::clicked, this,
          [this] { PostCommand(ids::kProgramName); });
  connect(m_musicName, &skin::ScrollingTextLine::clicked, this,
          [this] { PostCommand(ids::kMusicName); });

  // The lines' own font ("굴림", or the Korean font standing in for it), a size smaller.
  QFont small = m_programName->NormalFont();
  // This 10-pixel font is shared by the status line, the date line and the story box.
  small.setPixelSize(10);
  m_statusLine = new QLabel(this);
  m_statusLine->setObjectName(QStringLiteral("ctl%1").arg(ids::kStatusLine));
  m_dateLine = new QLabel(this);
  m_dateLine->setObjectName(QStringLiteral("ctl%1").arg(ids::kDateLine));
  for (QLabel* label : {m_statusLine, m_dateLine}) {
    label->setFont(small);
    // The labels let mouse presses through to the window below, so a press on them still drags the
    // window in mousePressEvent.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  // A flat, borderless button shows the logo as its icon and still sends the kChannelLogo command
  // when clicked.
  m_channelLogo = new QPushButton(this);
  m_channelLogo->setObjectName(QStringLiteral("ctl%1").arg(ids::kChannelLogo));
  m_channelLogo->setFlat(true);
  m_channelLogo->setFocusPolicy(Qt::NoFocus);
  m_channelLogo->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
  connect(m_channelLogo, &QPushButton::clicked, this, [this] { PostCommand(ids::kChannelLogo); });

  m_storyText = new QPlainTextEdit(this);
  m_storyText->setObjectName(QStringLiteral("ctl%1").arg(ids::kStoryText));
  m_storyText->setFrameShape(QFrame::NoFrame);
  m_storyText->setFont(small);
  m_storyText->setPlainText(QString::fromUtf8(kInitialStoryText));
  m_storyText->installEventFilter(this);  // its focus changes swap the placeholder
  // Cutting the text back fires this handler once more with text at the limit, which then passes
  // untouched; pasting 250 characters leaves the first 200.
  connect(m_storyText, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = m_storyText->toPlainText();
    if (text.size() > kStoryMaxChars) m_storyText->setPlainText(text.left(kStoryMaxChars));
  });

  m_newsCover = new QLabel(this);
  m_newsCover->setObjectName(QStringLiteral("ctl%1").arg(ids::kNewsCover));
  // A missing built-in picture leaves the cover empty rather than failing.
  if (auto cover = skin::LoadBuiltinPicture(kNewsCoverBitmap, skin::ResourceKind::Bitmap);
      cover.picture)
    m_newsCover->setPixmap(QPixmap::fromImage(skin::ToQImage(*cover.picture)));
  m_newsCover->hide();  // the now-playing display decides when it covers the story area

  m_strip = new QLabel(this);
  m_strip->setObjectName(QStringLiteral("ctl%1").arg(ids::kStrip));
  // The strip starts hidden; ApplyLayout raises it only when it is visible after the window is
  // shaped.
  m_strip->hide();
}

skin::SkinButton* PlayerDialog::AddButton(uint32_t id) {
  auto* button = new skin::SkinButton(this, id);
  button->setObjectName(QStringLiteral("ctl%1").arg(id));
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  m_buttons[id] = button;
  return button;
}

// Buttons are looked up in the map first. The other controls are separate members, and an id found
// in neither gives null, which PlaceControls skips.
QWidget* PlayerDialog::Control(uint32_t id) const {
  if (auto it = m_buttons.find(id); it != m_buttons.end()) return it->second;
  switch (id) {
    case ids::kVolume:
      return m_volume;
    case ids::kVolumeCompact:
      return m_volumeCompact;
    case ids::kProgramName:
      return m_programName;
    case ids::kMusicName:
      return m_musicName;
    case ids::kStatusLine:
      return m_statusLine;
    case ids::kDateLine:
      return m_dateLine;
    case ids::kChannelLogo:
      return m_channelLogo;
    case ids::kStoryText:
      return m_storyText;
    case ids::kNewsCover:
      return m_newsCover;
    case ids::kStrip:
      return m_strip;
    default:
      return nullptr;
  }
}

const skin::SkinElement& PlayerDialog::Element(SkinElementId id) const {
  return Skin().Element(id);
}

// ShowType 0 is the compact layout, 1 and 2 are the normal layout with the short and the full
// shape, and -1 marks the player hidden to the tray.
bool PlayerDialog::Compact() const {
  return m_host.Config().ShowType == 0;
}

void PlayerDialog::Log(const std::string& text) {
  m_host.Log(text);
}

// An id without a button is ignored.
void PlayerDialog::SetButtonElement(uint32_t id, SkinElementId element) {
  if (auto it = m_buttons.find(id); it != m_buttons.end())
    skin::ApplySkinElementToButton(*it->second, Element(element));
}

void PlayerDialog::SetupSlider(skin::PictureSlider& slider, SkinElementId track,
                               SkinElementId filled, SkinElementId thumb) {
  const skin::SkinElement& trackElement = Element(track);
  // The track, filled and thumb pictures all come from their elements' hover state; the track's
  // hover rectangle is the slider's track area.
  slider.SetTrackPictures(0, 0, true, trackElement.hover.color, 0, 0, trackElement.hover.handle,
                          Element(filled).hover.handle, ToQRect(trackElement.hover.rect));
  const skin::SkinElement& thumbElement = Element(thumb);
  slider.SetThumbPictures(0, 0, true, thumbElement.hover.color, 0, 0, thumbElement.hover.handle,
                          nullptr);
}

// Runs only on full layouts. The rewind button keeps its lit picture if the rewind-light timer has
// already switched it on.
void PlayerDialog::LoadFullImages() {
  SetButtonElement(ids::kRewind, m_recLit ? SkinElementId::Rec_On : SkinElementId::Rec);
  SetButtonElement(ids::kMenu, SkinElementId::Setting);
  SetButtonElement(ids::kSkinHome, SkinElementId::SkinHome);
  SetupSlider(*m_volume, SkinElementId::Channel, SkinElementId::Channel_Act, SkinElementId::Thumb);
  SetupSlider(*m_volumeCompact, SkinElementId::Channel_Min, SkinElementId::Channel_Act_Min,
              SkinElementId::Thumb_Min);
  SetButtonElement(ids::kSendStory, SkinElementId::EditSend);
  SetButtonElement(ids::kMemoBoard, SkinElementId::GoBBS);
  SetButtonElement(ids::kEditTab, SkinElementId::EditTab);
  SetButtonElement(ids::kMusicTab, SkinElementId::MusicTab);
  SetButtonElement(ids::kFold, SkinElementId::BtnUp);

  // The story box: the skin's edit-box picture as its pattern, dark grey text.
  QPalette palette = m_storyText->palette();
  palette.setColor(QPalette::Text, QColor(64, 64, 64));
  if (const auto& picture = Element(SkinElementId::Editbox).hover.handle)
    palette.setBrush(QPalette::Base, QBrush(QPixmap::fromImage(skin::ToQImage(*picture))));
  else
    palette.setColor(QPalette::Base, Qt::white);
  m_storyText->setPalette(palette);

  // The status and date lines use the skin's programme text colour; the programme and music lines
  // use it as text over their own element's colour.
  const QColor programColor = ToQColor(Skin().programTextColor);
  for (QLabel* label : {m_statusLine, m_dateLine}) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, programColor);
    label->setPalette(p);
  }
  // Each pair links a scrolling line to the skin element that gives its background colour.
  for (auto [line, element] : {std::pair{m_programName, SkinElementId::Program},
                               std::pair{m_musicName, SkinElementId::Music}}) {
    line->SetTextColor(programColor);
    line->SetBackColor(ToQColor(Element(element).hover.color));
  }
}

void PlayerDialog::PlaceControls(bool compact) {
  for (const ControlPlacement& placement : ControlPlacements()) {
    QWidget* control = Control(placement.id);
    if (!control) continue;
    // ControlRect gives no rectangle for a control the skin lacks in this layout, and that control
    // is hidden.
    if (auto rect = ControlRect(placement, Skin(), compact)) {
      control->setGeometry(ToQRect(*rect));
      control->show();
    } else {
      control->hide();
    }
  }
}

// The channel logo, the date line and the status line take their places inside the
// programme area; the rewind panel covers all of it while it is shown.
void PlayerDialog::LayOutProgrammeArea() {
  const ProgrammeAreaPlaces places =
      PlaceProgrammeArea(Element(SkinElementId::ProgramBG).hover.rect);
  m_channelLogo->setGeometry(ToQRect(places.logo));
  m_dateLine->setGeometry(ToQRect(places.dateLine));
  m_statusLine->setGeometry(ToQRect(places.statusLine));
  // The compact layout and an open rewind panel both hide these; the logo also needs an icon,
  // which RefreshChannelDisplay sets.
  const bool shown = !Compact() && !m_rewindPanelVisible;
  m_dateLine->setVisible(shown);
  m_statusLine->setVisible(shown);
  m_channelLogo->setVisible(shown && !m_channelLogo->icon().isNull());
}

void PlayerDialog::RefreshChannelDisplay() {
  const QPointer<PlayerDialog> self(this);
  DisplayData();  // may reload the schedule, which serves events while it waits
  // A window destroyed during DisplayData stops here, before any member is touched.
  if (!self) return;
  // Clearing the cached position makes the next position-display tick rewrite the status line for
  // the new channel.
  m_positionText.clear();
  const int selected = Cfg().SelChannel;
  for (const Channel& channel : kChannels) {
    const ChannelElements& elements = kChannelElements[static_cast<size_t>(channel.index)];
    SetButtonElement(channel.buttonId, channel.index == selected ? elements.on : elements.off);
  }
  // kNoChannel or an out-of-range value leaves the logo as it was.
  if (IsChannel(selected)) {
    const auto logo = skin::LoadBuiltinPicture(kChannels[static_cast<size_t>(selected)].logoBitmap,
                                               skin::ResourceKind::Bitmap);
    if (logo.picture) {
      // Pure green around the logo is its key colour.
      const QPixmap pixmap =
          QPixmap::fromImage(skin::KeyedImage(*logo.picture, skin::Rgb(0, 255, 0)));
      m_channelLogo->setIcon(pixmap);
      m_channelLogo->setIconSize(pixmap.size());
    } else {
      m_channelLogo->setIcon(QIcon());  // a skin without the logo shows the background
    }
    // Same visibility rule as LayOutProgrammeArea, applied again because the icon may have just
    // changed.
    m_channelLogo->setVisible(!Compact() && !m_rewindPanelVisible &&
                              !m_channelLogo->icon().isNull());
  }
  RefreshLowerPane();
  // The logo page learns of the change; if it is not ready, the call waits as its pending call.
  m_panes->CallLogoPage(ChangeChannelCall());
}

web::PageCall PlayerDialog::ChangeChannelCall() const {
  const ProgrammeEntry& programme = m_programmeDisplay.Programme().programme;
  // The arguments, in order, are the selected channel, the programme id, the visible-radio flag
  // and the skin name, all as text.
  return web::PageCall("fChangeChannel",
                       {std::to_string(m_host.Config().SelChannel), programme.programId,
                        std::to_string(programme.visibleRadio), Skin().skinName});
}

std::string PlayerDialog::LogoPageAddress() const {
  const ProgrammeEntry& programme = m_programmeDisplay.Programme().programme;
  return ::LogoPageAddress(platform::ProgramFolder().string(), m_host.Config().SelChannel,
                           programme.programId, programme.visibleRadio, Skin().skinName,
                           platform::UptimeMs());
}

// Timer 1103: which programme is on air now, and what changes when it is a new one.
void PlayerDialog::DisplayData() {
  // The timer is killed here and armed again at the end with the delay the programme display
  // returns, so each run schedules the next.
  KillTimer(kTimerDisplayData);
  // Without a media player nothing is shown and the timer stays off.
  if (!m_player) return;
  // An empty schedule for today triggers a reload, which serves events, and restarts the five-hour
  // schedule timer from now.
  if (m_host.AnyTodayScheduleEmpty()) {
    const QPointer<PlayerDialog> self(this);
    m_host.LoadSchedule();
    if (!self) return;
    SetTimer(kTimerSchedule, kFiveHoursMs);
  }
  const int channel = Cfg().SelChannel;
  const std::vector<ProgrammeEntry> schedule = m_host.TodaySchedule(channel);
  // The programme display decides which programme is on air from the schedule, the current time,
  // the server clock offset and the admin flag.
  const DisplayDataResult result = m_programmeDisplay.DisplayData(
      schedule, static_cast<ChannelIndex>(channel), std::time(nullptr),
      m_host.ServerClockOffsetDays(), Cfg().Admin != 0);
  m_dateLine->setText(Q(result.dateLine));
  for (const std::string& line : result.logLines) Log(line);
  // Only a new programme relays the lines, points the music list at the programme's list,
  // refreshes the lower pane and may replace the story text.
  if (result.newProgramme) {
    LayoutProgrammeDisplay(channel, Cfg().ShowType, false);
    m_panes->NavigateMusicList(AddTimeParameter(MusicListAddress(
        m_host.Hosts().WebServer(), m_programmeDisplay.Programme().programme.programId)));
    RefreshLowerPane();
    // The story box decides from what it holds now whether the programme's details replace its
    // text.
    if (result.storyText) {
      const auto details = m_storyBox.ProgrammeDetailsFor(m_storyText->toPlainText().toStdString(),
                                                          *result.storyText);
      if (details) m_storyText->setPlainText(Q(*details));
    }
  }
  SetTimer(kTimerDisplayData, result.recheckMs);
}

void PlayerDialog::LayoutProgrammeDisplay(int channel, int showType, bool full) {
  // A full layout also places the logo, date and status area first.
  if (full) LayOutProgrammeArea();
  ProgrammeLinesInput input;
  input.channel = static_cast<ChannelIndex>(channel);
  input.showType = showType;
  input.rewindPanelVisible = m_rewindPanelVisible;
  input.musicListPaneExists = m_panes->MusicListExists();
  input.programRect = Element(SkinElementId::Program).hover.rect;
  input.musicRect = Element(SkinElementId::Music).hover.rect;
  input.currentSecond = QTime::currentTime().second();
  const ProgrammeLinesLook look = m_programmeDisplay.LayoutLines(input);
  for (const std::string& line : look.logLines) Log(line);
  // Without a programme entry in the look, the programme line keeps its text and place.
  if (look.program) {
    m_programName->SetText(Q(look.program->text), look.program->scrolls);
    m_programName->setGeometry(ToQRect(look.program->rect));
  }
  m_musicName->SetText(Q(look.music.text), look.music.scrolls);
  m_musicName->setGeometry(ToQRect(look.music.rect));
  m_programName->setVisible(look.programVisible);
  m_musicName->setVisible(look.musicVisible);
  // When the look asks for it, the music list is reloaded later by kTimerMusicListRefresh.
  if (look.musicListRefreshMs) SetTimer(kTimerMusicListRefresh, *look.musicListRefreshMs);
  // OnAirChanged tells listeners outside the window that what is on air, or how it shows, has
  // changed.
  emit OnAirChanged();
}

void PlayerDialog::RefreshLowerPane() {
  const LowerPaneLook look = LowerPaneFor(m_lowerPaneTab, m_programmeDisplay.News());
  SetButtonElement(ids::kEditTab, look.editTab);
  SetButtonElement(ids::kMusicTab, look.musicTab);
  const bool normal = !Compact();
  // When storyControls is unset, the story controls keep their current visibility; the compact
  // layout hides them in any case.
  if (look.storyControls)
    for (uint32_t id : {ids::kStoryText, ids::kMemoBoard, ids::kSendStory})
      if (QWidget* control = Control(id)) control->setVisible(*look.storyControls && normal);
  m_panes->ShowMusicList(look.musicList && normal);
  // The news cover takes the edit box's rectangle and is raised above the story text.
  if (look.newsCover && normal) {
    m_newsCover->setGeometry(ToQRect(Element(SkinElementId::Editbox).hover.rect));
    m_newsCover->show();
    m_newsCover->raise();
  } else {
    m_newsCover->hide();
  }
}

void PlayerDialog::ChooseLowerPaneTab(LowerPaneTab tab) {
  m_lowerPaneTab = tab;
  // The music list's tab empties the story box, as its page stands where the box was.
  if (tab == LowerPaneTab::MusicList) m_storyText->clear();
  RefreshLowerPane();
}

// ---- stories -----------------------------------------------------------------------------

bool PlayerDialog::eventFilter(QObject* watched, QEvent* event) {
  // A focus change in the story box may let the story box replace the text, for example with the
  // placeholder; the event still goes on to the base filter.
  if (watched == m_storyText &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    const std::string text = m_storyText->toPlainText().toStdString();
    // Losing focus needs no state from the box, which is why OnFocusLost is static.
    const auto replacement = event->type() == QEvent::FocusIn ? m_storyBox.OnFocusGained(text)
                                                              : story::StoryBox::OnFocusLost(text);
    if (replacement) m_storyText->setPlainText(Q(*replacement));
  }
  return skin::SkinnedWindow::eventFilter(watched, event);
}

void PlayerDialog::SendStory() {
  const ProgrammeEntry& programme = m_programmeDisplay.Programme().programme;
  const story::StoryContext context{m_host.Hosts().WebServer(), Cfg().Id, Cfg().Pw,
                                    programme.programId, programme.homeUrl};
  const auto post = m_storyBox.OnSendButton(m_storyText->toPlainText().toStdString(), context,
                                            platform::UptimeMs());
  // No post, for a text the story box refuses, leaves the box as it is.
  if (!post) return;
  // The box is emptied before the request, whether or not the request then goes out.
  m_storyText->clear();
  // Only a request under way is logged and followed by kMsgStoryAnswer, so ReadStoryAnswer runs
  // later from the message loop.
  if (m_postPane->Request(post->url, {}, false, this, post->body, "KIVO_ORVO",
                          WebRequestBrowser::kControlId)) {
    Log(post->LogLine());
    PostMessage(kMsgStoryAnswer);
  }
}

// Message 1112: the answer to the story just posted.
void PlayerDialog::ReadStoryAnswer() {
  const QPointer<PlayerDialog> self(this);
  // Waiting for the reply serves events, hence the check that follows.
  const std::string text = m_postPane->ReadReplyText(60);
  if (!self) return;
  Log(story::AnswerLogLine(text));
  const story::AnswerEffects effects = m_storyBox.ReadAnswer(text);
  if (effects.boxText) m_storyText->setPlainText(Q(*effects.boxText));
  // Addresses that are not http or https are only logged, never opened.
  for (const std::string& address : effects.refusedAddresses)
    Log("OpenAddress refused (not an http or https address): " + address);
  // OpenUrl may serve events, so the window is checked after each address.
  for (const std::string& address : effects.openAddresses) {
    OpenUrl(address);
    if (!self) return;
  }
  // A failure report is sent and its reply ignored.
  if (effects.failureReportText) {
    std::string ignored;
    FetchWebText(story::FailureReportUrl(m_host.Hosts().PlayerWebServer(), Cfg().UserId,
                                         *effects.failureReportText, platform::UptimeMs()),
                 ignored, 1024);
  }
}

void PlayerDialog::ShowNotice(int kind, const std::string& text) {
  // The sound is made before the notice window, because the notice's sound callback plays it.
  if (!m_notice) {
    m_noticeSound = std::make_unique<player::NoticeSound>(player::NoticeSound::BuiltinWave());
    m_notice = std::make_unique<web::NoticeWnd>(
        Cfg(), this, this, [this] { m_noticeSound->Play(); },
        [this](const std::string& line) { Log(line); });
  }
  m_notice->ShowNotice(kind, text);
}

void PlayerDialog::ShowFlash(const std::string& file, const std::string& address) {
  Log("ShowFlash " + file + " " + address);
  // The animation widget is made on the first request and reused afterwards.
  if (!m_animation)
    m_animation =
        std::make_unique<player::AnimationWidget>([this](const std::string& line) { Log(line); });
  m_animation->ShowFlash(file, address);
}

// ---- start-up and channels ---------------------------------------------------------------

int PlayerDialog::StartPlayer() {
  // The log-on serves events while it waits on the network; an exit among them may have
  // destroyed this window by the time it returns.
  const QPointer<PlayerDialog> self(this);
  // A failed log-on, or a window destroyed during it, ends start-up with 0.
  if (!m_host.RunLogin(1) || !self) return 0;

  setWindowTitle(QStringLiteral("Kivo"));
  Log("StartTivel Call");
  // The opener page is loaded only now that the listener is logged on.
  OpenOpenerPage();

  CPlayerConfig& cfg = Cfg();
  for (skin::PictureSlider* slider : {m_volume, m_volumeCompact}) {
    slider->SetLimits(0, 100);
    slider->SetSliderPosition(cfg.Volume);
  }
  // A stored -1 starts the player hidden: it is laid out as the short normal layout 1, and -1 is
  // written back afterwards because ApplyLayout overwrites ShowType.
  const bool storedHidden = cfg.ShowType == -1;
  m_savedShowType = storedHidden ? 1 : cfg.ShowType;
  ApplyLayout(m_savedShowType, true);
  // The start-up shows the player or leaves only the tray icon by this value.
  if (storedHidden) cfg.ShowType = -1;

  // With no screen at all, the saved position clamps to 0,0.
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 0, 0);
  cfg.Playercx = ClampSavedCoordinate(cfg.Playercx, screenRect.width());
  cfg.Playercy = ClampSavedCoordinate(cfg.Playercy, screenRect.height());
  move(cfg.Playercx, cfg.Playercy);
  // The work area is taken again on the window's own screen before clamping, so the window ends
  // inside it with its docked edges recorded.
  m_workArea = ComputeWorkArea();
  ClampIntoWorkArea();
  m_placed = true;

  // The now-playing lookup and the side ad start half a second later, from the event loop.
  SetTimer(kTimerNowPlaying, 500);
  SetTimer(kTimerSideAd, 500);

  // With time-shift in use the media player must load the plug-in for the stream about to
  // start.
  if (cfg.OnUseRec == 1) m_host.SwitchDspPlugin(true);

  Log("\t\tInitPlayer Call");
  ReplayCurrentChannel();
  Log("\t\tInitPlayer End");

  // Loading the schedule serves events while it waits; the window may go meanwhile.
  m_host.LoadSchedule();
  if (!self) return 0;
  SetTimer(kTimerSchedule, kFiveHoursMs);
  return 1;
}

void PlayerDialog::CallPlayStatus() {
  // PlayStatus gets "play" only in play mode 1 and "stop" otherwise; without a logo page nothing
  // is called.
  if (web::WebPageWindow* logo = m_panes->LogoPage())
    logo->CallPageFunction("PlayStatus", {m_playMode == 1 ? "play" : "stop"});
}

std::string PlayerDialog::BuildStreamToken() const {
  const CPlayerConfig& cfg = m_host.Config();
  StreamTokenInput input{cfg.UserId, cfg.MemberText1, cfg.MemberText2, std::nullopt};
  // The minutes are added only when the server clock offset is known.
  if (auto offset = m_host.ServerClockOffsetDays())
    input.minutes = StreamTokenMinutes(std::time(nullptr), *offset);
  return ::BuildStreamToken(input);
}

void PlayerDialog::SelectChannel(int index) {
  // An invalid channel or the one already selected is ignored, which is why ReplayCurrentChannel
  // clears the selection first.
  if (!IsChannel(index) || index == Cfg().SelChannel) return;
  m_musicName->hide();
  m_programName->hide();

  const std::string url = ChannelStreamUrl(m_host.Hosts().MediaServer(), index);
  if (!m_player) return;
  Log("MediaServer");
  // The old stream's errors are cleared, so later reports start from this stream's errors.
  m_player->Error().clearErrorQueue();

  // The choice is saved to the configuration and the ini file before the display refresh, which
  // reads SelChannel.
  Cfg().SelChannel = static_cast<int16_t>(index);
  Cfg().WriteIniInt("SETTING", "SelChannel", index);
  RefreshChannelDisplay();
  // A channel change always returns to live audio.
  OnRec(false);

  // The token is appended to the channel URL; setURL tears down the old stream and SetPlayMode(1)
  // starts the new one.
  const std::string address = url + BuildStreamToken();
  Log(address);
  m_player->setURL(address);
  SetPlayMode(1);
  Log(address);
}

void PlayerDialog::ReplayCurrentChannel() {
  const int stored = Cfg().SelChannel;
  // Clearing the selection lets SelectChannel accept the stored channel even though it matches.
  Cfg().SelChannel = kNoChannel;
  SelectChannel(StoredChannelToPlay(stored));
  // The volume is reapplied from the configuration once the stream is set.
  SetVolume(Cfg().Volume);
}

void PlayerDialog::SetVolume(int percent) {
  // The value is clamped once and written to the player, both sliders and the configuration, so
  // they agree: 130 becomes 100 everywhere.
  const int volume = std::clamp(percent, 0, 100);
  if (m_player) m_player->settings().setVolume(volume);
  m_volume->SetSliderPosition(volume);
  m_volumeCompact->SetSliderPosition(volume);
  Cfg().Volume = volume;
  emit OnAirChanged();
}

void PlayerDialog::SetPlayMode(int mode) {
  // Any mode change unlights the rewind button; in play mode kTimerRecLit may light it again
  // later.
  m_recLit = false;
  SetButtonElement(ids::kRewind, SkinElementId::Rec);
  const bool compact = Compact();
  // Without a valid channel, channel 0's now-playing entry is read.
  const size_t channel = IsChannel(Cfg().SelChannel) ? static_cast<size_t>(Cfg().SelChannel) : 0;
  const std::string& programme = m_programmeDisplay.Programme().programme.name;
  const std::string& music = m_programmeDisplay.NowPlaying()[channel].musicName;

  // The gateway is told only when time-shift is on; mode 0 is the mode OnRec also sets when
  // returning to live.
  gateway::IGateway* bridge = Cfg().OnUseRec == 1 ? m_host.Gateway() : nullptr;
  // A failing bridge call only loses time-shift; playing goes on.
  if (bridge && bridge->SetMode(0) < 0) Log("Gateway SetMode failed");

  if (mode == 0) {
    m_playMode = 0;
    // A retry still pending from an earlier failure would restart what the listener stopped.
    KillTimer(kTimerRetry);
    if (m_player) m_player->controls().stop();
    Log("STOP");
    SetButtonElement(ids::kPlay, compact ? SkinElementId::Play_Min : SkinElementId::Play);
    m_programName->SetText(Q(programme), false);
    m_musicName->SetText(QString(), false);
  } else {
    m_playMode = 1;
    if (m_player) m_player->controls().play();
    Log("PLAY");
    SetButtonElement(ids::kPlay, compact ? SkinElementId::Play_Min : SkinElementId::Play_On);
    // Each play starts the position poll and the rewind-light delay.
    SetTimer(kTimerPositionPoll, 500);
    SetTimer(kTimerRecLit, kRecLitDelayMs);
    // With a music name the music line scrolls; otherwise the programme line scrolls.
    if (!music.empty()) {
      m_programName->SetText(Q(programme), false);
      m_musicName->SetText(Q(music), true);
    } else {
      m_programName->SetText(Q(programme), true);
    }
  }
  // In the normal layouts both lines show again, after SelectChannel hid them.
  if (!compact) {
    m_programName->show();
    m_musicName->show();
  }
  // The status line drops any position text until the next position tick.
  SetStatusLine(StatusLine(m_statusText, ""));
  UpdatePlayStatus();
  emit OnAirChanged();
}

void PlayerDialog::UpdatePlayStatus() {
  QWidget* play = Control(ids::kPlay);
  QWidget* stop = Control(ids::kStop);
  QWidget* rewind = Control(ids::kRewind);
  // While the rewind panel is open it covers the play, stop and rewind buttons.
  if (m_rewindPanelVisible) {
    rewind->hide();
    play->hide();
    stop->hide();
    return;
  }
  const bool compact = Compact();
  const auto& playRect =
      Element(compact ? SkinElementId::Play_Min : SkinElementId::Play).hover.rect;
  const auto& stopRect =
      Element(compact ? SkinElementId::Stop_Min : SkinElementId::Stop).hover.rect;
  // Whether play or stop shows depends on their skin rectangles and the play mode.
  const PlayStopVisibility shown = PlayStopButtons(playRect, stopRect, m_playMode);
  play->setVisible(shown.play);
  stop->setVisible(shown.stop);
  // The logo page learns the play state as well.
  CallPlayStatus();
  // The rewind button is shown only when the skin places it in this layout; otherwise it keeps the
  // visibility it had.
  if (ControlRect(*FindControlPlacement(ids::kRewind), Skin(), compact)) rewind->show();
}

void PlayerDialog::SetStatusLine(const std::string& text) {
  m_statusLine->setText(Q(text));
}

// ---- media player events -----------------------------------------------------------------

void PlayerDialog::PlayStateChange(int32_t newState) {
  // Events before the host is ready are dropped, as is a nested one raised while another is being
  // handled; any exception is swallowed, so the handler never throws back.
  if (m_inPlayStateChange || !m_host.IsReady()) return;
  const ReentryGuard guard(m_inPlayStateChange);
  try {
    HandlePlayStateChange(newState);
  } catch (...) {
  }
}

void PlayerDialog::HandlePlayStateChange(int32_t newState) {
  const auto state = static_cast<player::PlayState>(newState);
  // Only Stopped and Playing are remembered; TrayTick and ApplyLayout read m_lastPlayState, where
  // 3 means playing.
  if (state == player::PlayState::Stopped || state == player::PlayState::Playing)
    m_lastPlayState = newState;
  if (state == player::PlayState::Stopped) PostMessage(kMsgTrayTick, 0, 0);
  if (state == player::PlayState::Playing) {
    if (gateway::IGateway* bridge = m_host.Gateway())
      if (bridge->Init(Cfg().OnUseRec == 1 ? 1 : 0) < 0) Log("Gateway Init failed");
    // The first Playing on a new channel posts a tray tick and restarts the rewind-light delay; a
    // repeated Playing on the same channel does not.
    if (Cfg().SelChannel != m_lastPlayingChannel) {
      m_lastPlayingChannel = Cfg().SelChannel;
      PostMessage(kMsgTrayTick, 0, 1);
      SetTimer(kTimerRecLit, kRecLitDelayMs);
    }
  }
  // The shortened status rewrites the status line only when it changed; administrators also see it
  // in the story box with the programme's id, name and home page.
  if (m_player) {
    const std::string status = ShortenStatus(m_player->status());
    if (status != m_statusText) {
      m_statusText = status;
      SetStatusLine(StatusLine(m_statusText, ""));
      if (Cfg().Admin) {
        const ProgrammeEntry& programme = m_programmeDisplay.Programme().programme;
        m_storyText->setPlainText(Q(m_statusText + " \n" + programme.programId + " \n" +
                                    programme.name + " \n" + programme.homeUrl));
      }
    }
  }
}

void PlayerDialog::ScriptCommand(const std::string& type, const std::string& param) {
  // An empty param is ignored.
  if (!m_host.IsReady() || param.empty()) return;
  Log("OnScriptCommand!! " + type + " " + param);
  const std::string programId = m_programmeDisplay.Programme().programme.programId;
  const ScriptCommandContext context{Cfg().Admin != 0, static_cast<ChannelIndex>(Cfg().SelChannel),
                                     programId, Cfg().UserId};
  // The command engine turns the command into effects, carried out in order.
  const std::vector<ScriptEffect> effects =
      m_scriptCommands.OnScriptCommand(type, param, context, m_programmeDisplay.NowPlaying());
  const QPointer<PlayerDialog> self(this);
  // The first effect that throws ends the remaining ones, and a destroyed window stops the loop.
  for (const ScriptEffect& effect : effects) {
    try {
      CarryOut(effect);
    } catch (...) {
      Log("OnScriptCommand catch!! " + param);
      return;
    }
    if (!self) return;
  }
}

void PlayerDialog::CarryOut(const ScriptEffect& effect) {
  switch (effect.kind) {
    case ScriptEffect::Kind::Log:
      Log(effect.text);
      return;
    case ScriptEffect::Kind::ShowNotice:
      ShowNotice(effect.noticeKind, effect.text);
      return;
    case ScriptEffect::Kind::ShowFlash:
      ShowFlash("", effect.text);
      return;
    case ScriptEffect::Kind::RefreshProgrammeDisplay:
      LayoutProgrammeDisplay(Cfg().SelChannel, Cfg().ShowType, false);
      return;
    case ScriptEffect::Kind::RunUpdateCheck:
      // The update check also restarts the five-hour update-check timer from now.
      m_host.RunUpdateCheck();
      SetTimer(kTimerUpdateCheck, kFiveHoursMs);
      return;
  }
}

void PlayerDialog::Error() {
  if (!m_player) return;
  try {
    auto queue = m_player->Error();
    // Each queued error is logged with its code as eight hex digits, so code 5 logs as 0x00000005.
    for (int32_t i = 0; i < queue.errorCount(); ++i) {
      const player::MediaErrorItem item = queue.item(i);
      char code[16];
      std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(item.errorCode));
      Log(std::string("MediaPlayer Error ") + code + " " + item.errorDescription);
    }
    if (!m_player->failureDetail().empty()) {
      // The detail is cut to 1000 before it is logged; an exception anywhere above skips the rest
      // of the logging, but the report below is still made.
      Log("MediaPlayer Error detail: " + config::CutUtf8(m_player->failureDetail(), 1000));
    }
  } catch (...) {
  }
  // Reported with show 1 and no code or text of its own, so the newest queued error supplies both.
  ReportPlayerError(1, 0, {});
}

void PlayerDialog::ReportPlayerError(int show, uint32_t code, const std::string& text) {
  if (!m_host.IsReady() || !m_player) return;
  // A stream that failed while it should play is tried again in 30 s.
  if (m_playMode == 1) SetTimer(kTimerRetry, kRetryDelayMs);

  player::ErrorReportValues values;
  values.code = code;
  values.err = text;
  auto queue = m_player->Error();
  // With errors queued, the newest one's code replaces the given code, and its description comes
  // first with the caller's text in parentheses; the language and OS fields are filled only in
  // this case.
  if (const int32_t count = queue.errorCount(); count > 0) {
    const player::MediaErrorItem newest = queue.item(count - 1);
    values.code = static_cast<uint32_t>(newest.errorCode);
    const player::LanguageIds language =
        player::LanguageIdsForLocale(QLocale::system().name().toStdString());
    values.lang1 = language.lang1;
    values.lang2 = language.lang2;
    values.lang3 = language.lang3;
    values.osv = player::OsVersionFromRelease(platform::SystemReleaseText());
    values.err =
        text.empty() ? newest.errorDescription : newest.errorDescription + " (" + text + ")";
  }
  // The remaining fields give the programme, user, engine versions and the stream URL.
  values.id = m_programmeDisplay.Programme().programme.programId;
  values.uid = Cfg().UserId;
  values.wmpv = m_player->versionInfo();
  values.iev = qWebEngineChromiumVersion();
  values.prgv = m_host.ProgramVersion();
  values.file2 = m_player->URL();
  SendErrorReport(show, values);
}

void PlayerDialog::SendErrorReport(int show, const player::ErrorReportValues& values) {
  player::ErrorReportValues request = values;
  // The uptime is stamped on a copy, leaving the caller's values untouched.
  request.tm = platform::UptimeMs();
  const std::string& server = m_host.Hosts().PlayerWebServer();
  const std::string url = player::ErrorReportUrl(server, request);
  Log(url);
  // Without the broadcaster's player web server the report has nowhere to go: it is not sent,
  // and nothing is shown, as for any report that cannot be sent.
  if (server.empty() ||
      !m_postPane->Request(url, {}, false, this, {}, "KIVO_ORVO", WebRequestBrowser::kControlId) ||
      show == 0)
    return;
  // The error window is made once, as a child of this window, and reused.
  if (!m_errorDlg) {
    m_errorDlg = new CErrorDlg(this, m_host.Hosts().HelpServer(),
                               [this](const std::string& address) { OpenUrl(address); });
  }
  m_errorDlg->PlaceInside(frameGeometry());
  const QPointer<PlayerDialog> self(this);
  // Waiting for the reply serves events.
  const std::string reply = m_postPane->ReadReplyText(60);
  // The wait serves events; the window (and its error window) may be gone after it.
  if (!self || !m_errorDlg) return;
  Log("ErrorLog reply: " + config::CutUtf8(reply, 200));
  // The window's text is chosen from the reply and the error description.
  m_errorDlg->Show(player::ErrorWindowTextForReply(reply, request.err));
}

// ---- layout ------------------------------------------------------------------------------

void PlayerDialog::ApplyLayout(int showType, bool full) {
  if (!m_host.IsReady()) return;
  // The compact layout has no room for the panel and its Live button, and the rewind routine
  // does nothing there: return to live while the normal layout still holds.
  if (showType == 0 && m_rewindPanelVisible) OnRec(false);
  CPlayerConfig& cfg = Cfg();
  // OnTop can only turn topmost on here; it never turns it off.
  if (cfg.OnTop) SetTopmost(true);
  // The new type is stored before anything calls Compact(), which reads ShowType.
  cfg.ShowType = static_cast<int16_t>(showType);
  const skin::SkinElement& web = Element(SkinElementId::imgWEB);
  // The logo page uses the element's hover rectangle in the normal layouts and its normal
  // rectangle in the compact one.
  const QRect logoPlace = ToQRect(showType != 0 ? web.hover.rect : web.normal.rect);
  // A full layout rebuilds the logo page and reloads every skin picture; otherwise the logo page
  // is only moved.
  if (full) {
    m_panes->PlaceMusicList(ToQRect(Element(SkinElementId::MusicWeb).hover.rect));
    m_panes->RecreateLogoPage(logoPlace, LogoPageAddress());
    LoadFullImages();
  } else {
    m_panes->PlaceLogoPage(logoPlace);
  }

  QSize size;
  if (showType != 0) {
    // ShowType 2 gives the full shape and 1 the short one.
    skin::ShapeWindowFromBackground(size, &Element(SkinElementId::BKMax), *this, m_strip,
                                    showType == 2 ? skin::ShapeMode::Full : skin::ShapeMode::Short);
    SetButtonElement(ids::kLayoutSwitch, SkinElementId::System1);
    SetButtonElement(ids::kClose, SkinElementId::System2);
    SetButtonElement(ids::kPlay,
                     m_lastPlayState == 3 ? SkinElementId::Play_On : SkinElementId::Play);
    SetButtonElement(ids::kStop, SkinElementId::Stop);
    // m_wasMuted holds the state from before the last toggle, so its negation is the current mute
    // state.
    SetMuteLook(!m_wasMuted);
    // Only the normal layouts refresh the channel display here.
    RefreshChannelDisplay();
    PlaceControls(false);
    m_volume->setGeometry(ToQRect(Element(SkinElementId::Channel).hover.rect));
  } else {
    skin::ShapeWindowFromBackground(size, &Element(SkinElementId::BKMin), *this, m_strip,
                                    skin::ShapeMode::Plain);
    SetButtonElement(ids::kLayoutSwitch, SkinElementId::System1_Min);
    SetButtonElement(ids::kClose, SkinElementId::System2_Min);
    SetButtonElement(ids::kPlay, SkinElementId::Play_Min);
    SetButtonElement(ids::kStop, SkinElementId::Stop_Min);
    SetMuteLook(!m_wasMuted);
    PlaceControls(true);
    m_volumeCompact->setGeometry(ToQRect(Element(SkinElementId::Channel_Min).hover.rect));
  }
  RefreshLowerPane();
  // The strip lies over the controls along the short shape's bottom edge.
  if (m_strip->isVisible()) m_strip->raise();
  LayoutProgrammeDisplay(cfg.SelChannel, showType, true);
  if (m_RecDlg) {
    // The panel lies over the normal layout's programme area; the compact one has none.
    m_RecDlg->setVisible(m_rewindPanelVisible && showType != 0);
    if (m_rewindPanelVisible) SetRewindCovered(true);
  }
  UpdatePlayStatus();
}

void PlayerDialog::ToggleLayout() {
  // A switch never does a full layout; the channel display is refreshed first when leaving the
  // normal layout.
  if (Cfg().ShowType == 0) {
    ApplyLayout(1, false);
  } else {
    RefreshChannelDisplay();
    ApplyLayout(0, false);
  }
  update();
  // The size changed, so the window is moved back against the edges it was docked to.
  ReapplyDockedEdges();
}

void PlayerDialog::FoldLowerPane() {
  // Folding keeps the normal layout with the short shape; nothing else is relaid.
  Cfg().ShowType = 1;
  QSize size;
  skin::ShapeWindowFromBackground(size, &Element(SkinElementId::BKMax), *this, m_strip,
                                  skin::ShapeMode::Short);
  m_strip->raise();
}

void PlayerDialog::UnfoldLowerPane() {
  Cfg().ShowType = 2;
  QSize size;
  skin::ShapeWindowFromBackground(size, &Element(SkinElementId::BKMax), *this, m_strip,
                                  skin::ShapeMode::Full);
  RefreshLowerPane();
  // The reshaped window is clamped into the work area again, which also updates the docked edges.
  ClampIntoWorkArea();
  m_panes->CallLogoPage(ChangeChannelCall());
}

void PlayerDialog::ResetRewindButton() {
  SetButtonElement(ids::kRewind, SkinElementId::Rec);
}

void PlayerDialog::SetTopmost(bool topmost) {
  // No change in the flag means no re-show.
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost) return;
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
  if (visible) show();  // changing the flags hides the window
}

// ---- volume and mute ---------------------------------------------------------------------

void PlayerDialog::SetMuteLook(bool muted) {
  const bool compact = Compact();
  SkinElementId element = compact ? SkinElementId::Mute_Min : SkinElementId::Mute;
  if (muted) element = compact ? SkinElementId::Mute_On_Min : SkinElementId::Mute_On;
  SetButtonElement(ids::kMute, element);
}

void PlayerDialog::ToggleMute() {
  if (!m_player) return;
  // m_wasMuted records the state before the toggle; the button's picture changes before the player
  // is told.
  const bool wasMuted = m_player->settings().mute();
  m_wasMuted = wasMuted ? 1 : 0;
  SetMuteLook(!wasMuted);
  m_player->settings().setMute(!wasMuted);
}

void PlayerDialog::OnSliderMoving(uint32_t sliderId, int position) {
  // The moving slider is mirrored onto the other, so both layouts agree; any other slider is
  // ignored.
  if (sliderId == ids::kVolume)
    m_volumeCompact->SetSliderPosition(position);
  else if (sliderId == ids::kVolumeCompact)
    m_volume->SetSliderPosition(position);
  else
    return;
  // An out-of-range position changes nothing else.
  if (position < 0 || position > 100) return;
  if (m_player) m_player->settings().setVolume(position);
  Cfg().Volume = position;
  emit OnAirChanged();
}

void PlayerDialog::OnSliderReleased() {
  // Releasing a slider unmutes the player, so the new volume is heard.
  if (m_player && m_player->settings().mute()) ToggleMute();
  SetMuteLook(false);
}

// ---- show, hide, close -------------------------------------------------------------------

void PlayerDialog::ShowPlayer() {
  CPlayerConfig& cfg = Cfg();
  // Coming back from the tray restores the layout type HidePlayer saved.
  if (cfg.ShowType == -1) cfg.ShowType = m_savedShowType;
  if (isMinimized())
    showNormal();
  else
    show();
  raise();
  activateWindow();
}

void PlayerDialog::HidePlayer() {
  // With a tray the window hides and ShowType becomes -1, saving the old type only once; without a
  // tray it is minimised instead. The ending popup is launched in both cases.
  if (m_host.TrayAvailable()) {
    hide();
    CPlayerConfig& cfg = Cfg();
    if (cfg.ShowType != -1) {
      m_savedShowType = cfg.ShowType;
      cfg.ShowType = -1;
    }
  } else {
    showMinimized();
  }
  m_host.LaunchEndingPopup(false);
}

void PlayerDialog::CloseBehaviour() {
  // With OnCloseType set, closing exits the program; otherwise it only hides the player.
  if (Cfg().OnCloseType)
    m_host.PostExitCommand();
  else
    HidePlayer();
}

void PlayerDialog::closeEvent(QCloseEvent* event) {
  // The desktop's close request is the close button's; the program's own close goes through.
  if (event->spontaneous()) {
    event->ignore();
    CloseBehaviour();
    return;
  }
  skin::SkinnedWindow::closeEvent(event);
}

void PlayerDialog::UpgradePrompt() {
  // Only a programme whose visible-radio flag is 1 prompts; the link page opens whatever the
  // answer, and only Yes exits.
  if (m_programmeDisplay.Programme().programme.visibleRadio != 1) return;
  const auto answer =
      platform::ShowMessageBox(this, kUpgradeQuestion, platform::MessageBoxButtons::YesNo);
  OpenUrl(m_host.Hosts().WebServer() + "/player/PlayerLink.asp?type=100");
  if (answer == platform::MessageBoxResult::Yes) m_host.PostExitCommand();
}

void PlayerDialog::OpenUrl(const std::string& url) {
  if (url.empty()) return;
  const auto log = [this](const std::string& line) { Log(line); };
  // Whatever the opener page would do with it, only web addresses leave the player.
  if (!platform::IsWebAddress(url)) {
    platform::OpenAddress(url, log);  // refuses and logs
    return;
  }
  const QPointer<PlayerDialog> self(this);
  // The opener page handles the address when it exists and accepts it; otherwise the desktop opens
  // it.
  if (m_openerPage && m_openerPage->LoginOpen(url, false)) return;
  // The call serves events while it waits; the window may be gone after it.
  if (self) platform::OpenAddress(url, log);
}

// $TIVEL_NO_WEB_PAGES keeps the broadcaster's pages (and with them the web engine) away, for
// measuring what they cost and for desktops where the engine cannot run; addresses then
// open on the desktop.
bool PlayerDialog::PagesWanted() {
  return qEnvironmentVariableIsEmpty("TIVEL_NO_WEB_PAGES");
}

web::WebPageOwner::Programme PlayerDialog::CurrentProgramme() const {
  const ProgrammeEntry& programme = m_programmeDisplay.Programme().programme;
  return {programme.programId, programme.name, programme.homeUrl};
}

// The broadcaster's opener page, through which the player opens addresses: invisible, and
// loaded once the listener is logged on, so the web engine never delays the log-on.
void PlayerDialog::OpenOpenerPage() {
  // Made once, and never when pages are turned off.
  if (m_openerPage || !PagesWanted()) return;
  m_openerPage = new web::WebPageWindow(this, [this](const std::string& line) { Log(line); });
  m_openerPage->SetOwner(this);
  // Zero size keeps the page out of sight.
  m_openerPage->setGeometry(0, 0, 0, 0);
  m_openerPage->SetPageUrl(m_host.Hosts().WebServer() + "/player/winopener.html");
  m_openerPage->Open();
}

void PlayerDialog::OpenSideAd() {
  // Made once, and never when pages are turned off.
  if (m_sideAd || !PagesWanted()) return;
  m_sideAd = new SideAdWindow(this, m_host.Hosts().WebServer() + "/player/kivoStarAd.asp",
                              [this](const std::string& line) { Log(line); });
  KeepSideAdBeside();
}

void PlayerDialog::KeepSideAdBeside() {
  if (!m_sideAd) return;
  // The side ad follows the frame, and shows only while the player is visible and not minimised.
  m_sideAd->FollowPlayer(frameGeometry());
  m_sideAd->ShowWithPlayer(isVisible() && !isMinimized());
}

// Runs on the plug-in's streaming thread: stores the numbers and hands the rest (the log
// line, the thumb) to the UI thread, as no widget may be touched from here.
void PlayerDialog::OnRecTime(int32_t state, int32_t position, int32_t total) {
  // A negative state carries no times to store; it is posted only for logging.
  if (state >= 0) {
    m_recFirst.store(state, std::memory_order_relaxed);
    m_recPosition.store(position, std::memory_order_relaxed);
    m_recTotal.store(total, std::memory_order_relaxed);
  }
  // The state goes into the high 32 bits and the position into the low 32 bits, and the total
  // travels separately: state 1 with position 300 packs as 0x000000010000012C.
  const auto packed =
      (static_cast<uint64_t>(static_cast<uint32_t>(state)) << 32) | static_cast<uint32_t>(position);
  PostMessage(kMsgRecTime, static_cast<platform::WParam>(packed), total);
}

void PlayerDialog::FollowRecTime(platform::WParam wParam, platform::LParam lParam) {
  // Casting through uint32_t keeps a negative state or position intact: a state of -1 comes back
  // as -1.
  const auto packed = static_cast<uint64_t>(wParam);
  const auto state = static_cast<int32_t>(static_cast<uint32_t>(packed >> 32));
  const auto position = static_cast<int32_t>(static_cast<uint32_t>(packed));
  const auto total = static_cast<int32_t>(lParam);
  if (state < 0) {
    char text[64];
    std::snprintf(text, sizeof text, "%ld %ld %ld", static_cast<long>(state),
                  static_cast<long>(position), static_cast<long>(total));
    Log(text);
    return;
  }
  // The panel's thumb follows only while the panel is shown.
  if (m_RecDlg && m_rewindPanelVisible) m_RecDlg->FollowPosition(position);
}

CRecDlgOwner::RecTimes PlayerDialog::CurrentRecTimes() const {
  const RecordedRange range = RecordedTimes();
  return {range.first, range.position, range.total};
}

// The rewind button.
void PlayerDialog::ShowRecPanel() {
  // Built hidden over the programme area on first use.
  if (!m_RecDlg) {
    m_RecDlg = new CRecDlg(this, *this);
    m_RecDlg->hide();
    m_RecDlg->setGeometry(ToQRect(Element(SkinElementId::ProgramBG).hover.rect));
  }
  // The skin is applied once, using the recorded range known at that moment.
  if (!m_RecDlg->Skinned()) {
    const RecordedRange range = RecordedTimes();
    m_RecDlg->ApplySkin(Skin(), range.first, range.total);
  }
  OnRec(true);
}

// Hides the controls the panel covers, or shows them again as the layout has them.
void PlayerDialog::SetRewindCovered(bool covered) {
  // Covering only hides these controls.
  for (uint32_t id :
       {ids::kProgramName, ids::kStatusLine, ids::kMusicName, ids::kDateLine, ids::kChannelLogo})
    if (QWidget* control = Control(id); control && covered) control->hide();
  // Uncovering shows the two lines again in the normal layouts and redoes a full programme layout,
  // which sets the other controls' visibility.
  if (covered) return;
  if (!Compact()) {
    m_programName->show();
    m_musicName->show();
  }
  LayoutProgrammeDisplay(Cfg().SelChannel, Cfg().ShowType, true);
}

void PlayerDialog::OnRec(bool show) {
  // The compact layout ignores the panel entirely, which is why ApplyLayout returns to live before
  // switching to compact.
  if (Compact()) return;
  gateway::IGateway* bridge = m_host.Gateway();
  if (show) {
    if (!m_RecDlg) {
      Log(" m_RecDlg 가 생성되지 않았습니다... ");
      return;
    }
    // With time-shift off, the listener is told and nothing else happens.
    if (Cfg().OnUseRec == 0) {
      platform::ShowMessageBox(
          this, "Kivo타임머신을 사용하시려면\r\n환경설정에서 되감기를 체크해주세요.");
      Log(" 되감기 기능을 사용하지 않습니다.... ");
      return;
    }
    if (m_playMode != 1) {
      Log(" 현재 재생중이 아닙니다..... ");
      return;
    }
    const RecordedRange range = RecordedTimes();
    // With too little recorded, the DSP plug-in is switched as the setting says and the attempt is
    // logged with the recorded numbers.
    if (!rewinding::EnoughRecorded(range.first, range.total)) {
      m_host.SwitchDspPlugin(Cfg().OnUseRec != 0);
      char text[128];
      std::snprintf(text, sizeof text,
                    " 10초 이상의 스트림이 저장되어있지 않습니다.  %ld, %ld, %ld",
                    static_cast<long>(range.first), static_cast<long>(range.position),
                    static_cast<long>(range.total));
      Log(text);
      return;
    }
    // A failing call ends the handler with nothing shown.
    if (bridge && bridge->SetMode(1) < 0) return;
    // Showing the panel unlights the rewind button, hides the controls it covers and stops the
    // position display.
    m_recLit = false;
    SetButtonElement(ids::kRewind, SkinElementId::Rec);
    m_rewindPanelVisible = true;
    SetRewindCovered(true);
    m_RecDlg->show();
    m_RecDlg->raise();
    m_RecDlg->OnPanelShown();
    {
      // What the listener sees, for the diagnostic log.
      char text[96];
      std::snprintf(text, sizeof text, "RecDlg %ld %ld %s", static_cast<long>(m_RecDlg->LowerEnd()),
                    static_cast<long>(m_RecDlg->UpperEnd()),
                    m_RecDlg->Label().text().toStdString().c_str());
      Log(text);
    }
    UpdatePlayStatus();
    KillTimer(kTimerPositionDisplay);
    return;
  }
  // Going back to live: a failing gateway call leaves everything as it is; otherwise the covered
  // controls return and the rewind light and position display restart.
  if (bridge && bridge->SetMode(0) < 0) return;
  if (m_RecDlg) m_RecDlg->hide();
  if (m_rewindPanelVisible) {
    m_rewindPanelVisible = false;
    SetRewindCovered(false);
    UpdatePlayStatus();
  }
  SetTimer(kTimerRecLit, kRecLitDelayMs);
  SetTimer(kTimerPositionDisplay, 1000);
}

void PlayerDialog::OnRecBackToLive() {
  OnRec(false);
}

void PlayerDialog::OnRecSeek(int32_t seconds) {
  // A position that rewinding::PositionSent rejects is not passed to the gateway.
  if (!rewinding::PositionSent(seconds)) return;
  if (gateway::IGateway* bridge = m_host.Gateway()) bridge->SetPosition(seconds);
}

PlayerDialog::RecordedRange PlayerDialog::RecordedTimes() const {
  // The loads are relaxed, so the three values may come from different OnRecTime calls.
  return {m_recFirst.load(std::memory_order_relaxed), m_recPosition.load(std::memory_order_relaxed),
          m_recTotal.load(std::memory_order_relaxed)};
}

// ---- messages, commands, timers ----------------------------------------------------------

// Commands and timers arrive through here as well. A handler that fails gives up quietly:
// the window must outlive any one failed action.
platform::LResult PlayerDialog::OnMessage(uint32_t message, platform::WParam wParam,
                                          platform::LParam lParam) {
  // Any exception here makes the message return 0.
  try {
    switch (message) {
      case kMsgTrayTick:
        TrayTick(wParam, lParam);
        return 0;
      case kMsgRecTime:
        FollowRecTime(wParam, lParam);
        return 0;
      case skin::kMsgSliderMoving:
        OnSliderMoving(static_cast<uint32_t>(wParam), static_cast<int>(lParam));
        return 0;
      case skin::kMsgSliderMoved:
        OnSliderReleased();
        return 0;
      case web::WebPageWindow::kMsgPendingCallRan:
        // The logo page has (re)loaded: it learns the play state again.
        CallPlayStatus();
        return 0;
      case kMsgViewRadioMode:
        // This player has no visible radio; the request is only recorded.
        Log("ViewRadio mode " + std::to_string(wParam) + " (no visible radio in this player)");
        return 0;
      case kMsgStoryAnswer:
        ReadStoryAnswer();
        return 0;
      case kMsgMemoSwitchedOff:
        if (m_notice) m_notice->SwitchOff();
        return 0;
      default:
        return skin::SkinnedWindow::OnMessage(message, wParam, lParam);
    }
  } catch (...) {
    return 0;
  }
}

bool PlayerDialog::OnCommand(uint32_t commandId) {
  // Channel commands are matched first.
  if (ChannelIndex channel = ChannelForCommand(commandId); channel != kNoChannel) {
    SelectChannel(channel);
    return true;
  }
  switch (commandId) {
    case ids::kPlay:
      SetPlayMode(1);
      return true;
    case ids::kStop:
      SetPlayMode(0);
      return true;
    case ids::kLayoutSwitch:
      ToggleLayout();
      return true;
    case ids::kClose:
    // The OK and Cancel ids close like the close button.
    case kIdOk:
    case kIdCancel:
      CloseBehaviour();
      return true;
    case ids::kMute:
      ToggleMute();
      return true;
    case ids::kMenu:
      m_host.ShowTrayMenu();
      return true;
    case ids::kRewind:
      ShowRecPanel();
      return true;
    case ids::kSkinHome:
      // An empty skin home URL does nothing.
      if (!Skin().homeUrl.empty()) OpenUrl(Skin().homeUrl);
      return true;
    case ids::kProgramName: {
      const std::string home = m_programmeDisplay.Programme().programme.homeUrl;
      if (!home.empty()) OpenUrl(home);
      return true;
    }
    case ids::kMusicName:
      // Only administrators see the detail line.
      if (Cfg().Admin) platform::ShowMessageBox(this, m_programmeDisplay.DetailLine());
      return true;
    case ids::kEditTab:
      ChooseLowerPaneTab(LowerPaneTab::Story);
      return true;
    case ids::kSendStory:
      SendStory();
      return true;
    case ids::kMemoBoard:
      OpenUrl(story::MemoBoardUrl(m_host.Hosts().WebServer(),
                                  m_programmeDisplay.Programme().programme.programId,
                                  platform::UptimeMs()));
      return true;
    case ids::kMusicTab:
      ChooseLowerPaneTab(LowerPaneTab::MusicList);
      return true;
    case ids::kFold:
      FoldLowerPane();
      return true;
    case ids::kUnfold:
      UnfoldLowerPane();
      return true;
    case ids::kUpgradePrompt:
      UpgradePrompt();
      return true;
    case ids::kChannelLogo:
      // Administrators get a work-area log line and a test notice.
      if (Cfg().Admin) {
        char text[96];
        std::snprintf(text, sizeof text, "SPI_GETWORKAREA (%d,%d,%d,%d)", m_workArea.left,
                      m_workArea.top, m_workArea.right, m_workArea.bottom);
        Log(text);
        ShowNotice(3, "TEST!!TEST");
      }
      return true;
    default:
      // The story and memo buttons and the tabs belong to the stories and the now-playing
      // display.
      return false;
  }
}

void PlayerDialog::OnTimer(uint32_t timerId) {
  switch (timerId) {
    case kTimerPositionPoll:
      // Polls until the player reports a position, then stops itself; it also stops when there is
      // no player.
      if (!m_player || !m_player->controls().currentPositionString().empty())
        KillTimer(kTimerPositionPoll);
      return;
    case kTimerPositionDisplay:
      if (m_player) {
        const std::string position = m_player->controls().currentPositionString();
        // Only a changed position rewrites the status line.
        if (position != m_positionText) {
          m_positionText = position;
          SetStatusLine(StatusLine(m_statusText, m_positionText));
        }
      }
      return;
    case kTimerSchedule:
      // Rearmed before the load, which serves events while it waits.
      SetTimer(kTimerSchedule, kFiveHoursMs);
      m_host.LoadSchedule();
      return;
    case kTimerUpdateCheck:
      m_host.RunUpdateCheck();
      SetTimer(kTimerUpdateCheck, kFiveHoursMs);
      return;
    case kTimerTrayTick1:
      PostMessage(kMsgTrayTick, 0, 1);
      return;
    case kTimerTrayTick2:
      PostMessage(kMsgTrayTick, 0, 2);
      return;
    case kTimerRetry:
      // A one-shot retry: the timer is killed, then play resumes.
      KillTimer(kTimerRetry);
      SetPlayMode(1);
      return;
    case kTimerRecLit:
      KillTimer(kTimerRecLit);
      // Lights the rewind button only when time-shift is on, the button is not yet lit and the
      // panel is closed.
      if (Cfg().OnUseRec == 1 && !m_recLit && !m_rewindPanelVisible) {
        m_recLit = true;
        SetButtonElement(ids::kRewind, SkinElementId::Rec_On);
      }
      return;
    case kTimerNowPlaying:
      // Runs once, half a second after start-up.
      KillTimer(kTimerNowPlaying);
      NowPlayingLookup();
      return;
    case kTimerDisplayData:
      DisplayData();
      return;
    case kTimerMusicListRefresh:
      KillTimer(kTimerMusicListRefresh);
      Log("OnMusicWebRefresh");
      m_panes->ReloadMusicList();
      return;
    case kTimerSideAd:
      KillTimer(kTimerSideAd);
      OpenSideAd();
      return;
    default:
      skin::SkinnedWindow::OnTimer(timerId);
  }
}

// Once at start-up: the web server replays the last now-playing commands of the channels, so
// the music names show before the streams send their next ones.
void PlayerDialog::NowPlayingLookup() {
  // The position display and the update check are armed only if they are not already running; the
  // update check's delay is offset by the current second.
  if (!TimerArmed(kTimerPositionDisplay)) SetTimer(kTimerPositionDisplay, 1000);
  if (!TimerArmed(kTimerUpdateCheck))
    SetTimer(kTimerUpdateCheck, kFiveHoursMs + QTime::currentTime().second());
  const std::string address = AddTimeParameter(SomItemAddress(m_host.Hosts().WebServer()));
  Log(SomItemRequestLogLine(address));
  std::string text;
  const QPointer<PlayerDialog> self(this);
  // Fetching serves events, hence the check that follows.
  const long bytes = FetchWebText(address, text, 1024);
  if (!self) return;
  const SomItemReplay replay = ParseSomItemAnswer(bytes, text);
  for (const std::string& line : replay.logLines) Log(line);
  // Replayed commands go through ScriptCommand as if the stream had sent them, and any of them may
  // destroy the window.
  for (const player::ScriptCommandText& command : replay.commands) {
    ScriptCommand(command.type, command.param);
    if (!self) return;
  }
  if (!TimerArmed(kTimerTrayTick1)) {
    SetTimer(kTimerTrayTick1, 1500);
    // The second tick runs 200 ms behind the first, so a playing icon changes twice.
    QTimer::singleShot(200, this, [this] { SetTimer(kTimerTrayTick2, 1500); });
  }
}

void PlayerDialog::TrayTick(platform::WParam wParam, platform::LParam lParam) {
  // Nesting is refused; the ticker decides from the message's kind and the last play state whether
  // a new icon image is drawn.
  if (m_inTrayTick) return;
  const ReentryGuard guard(m_inTrayTick);
  const int kind = TrayIconTicker::KindOf(wParam, lParam);
  if (auto image = m_trayTicker.Tick(kind, m_lastPlayState))
    m_host.DrawTrayIcon(image->element, image->image);
  m_bMsgOn = m_trayTicker.MessageAlertOn() ? 1 : 0;
}

// ---- placement ---------------------------------------------------------------------------

ScreenRect PlayerDialog::ComputeWorkArea() const {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return {};
  // Available geometry is turned into edge form, so left 0 with width 1920 gives right 1920; no
  // screen gives an empty rectangle.
  const QRect area = screen->availableGeometry();
  return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

ScreenRect PlayerDialog::WindowRect() const {
  const QPoint at = pos();
  return {at.x(), at.y(), at.x() + width(), at.y() + height()};
}

void PlayerDialog::MoveTo(const ScreenRect& rect) {
  // Moving only when the position differs prevents a move event that would re-enter the clamping
  // in moveEvent.
  if (rect.left != x() || rect.top != y()) move(rect.left, rect.top);
}

void PlayerDialog::ClampIntoWorkArea() {
  ScreenRect rect = WindowRect();
  // The docked edges are recorded for ReapplyDockedEdges.
  m_dockedEdges = ClampToWorkArea(rect, m_workArea);
  MoveTo(rect);
}

void PlayerDialog::ReapplyDockedEdges() {
  MoveTo(ApplyDockedEdges(WindowRect(), m_dockedEdges, m_workArea));
}

void PlayerDialog::moveEvent(QMoveEvent* event) {
  skin::SkinnedWindow::moveEvent(event);
  // Unless MoveFree is set, every move is clamped back into the work area and the docked edges are
  // updated.
  if (!Cfg().MoveFree) {
    ScreenRect rect = WindowRect();
    m_dockedEdges = ClampToWorkArea(rect, m_workArea);
    MoveTo(rect);
  }
  KeepSideAdBeside();
}

void PlayerDialog::showEvent(QShowEvent* event) {
  skin::SkinnedWindow::showEvent(event);
  KeepSideAdBeside();
}

void PlayerDialog::hideEvent(QHideEvent* event) {
  skin::SkinnedWindow::hideEvent(event);
  KeepSideAdBeside();
}

void PlayerDialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return skin::SkinnedWindow::mousePressEvent(event);
  // A press on the background drags the window.
  platform::StartWindowDrag(this, *event);
}

void PlayerDialog::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing the right button opens the tray menu.
  if (event->button() == Qt::RightButton) m_host.ShowTrayMenu();
}
