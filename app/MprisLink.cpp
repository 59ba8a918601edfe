/*
 * Connects the desktop's MPRIS media controls to the hidden main window's player window. The
 * constructor builds the service with this object as its control and with a logger that writes to
 * the frame's log and to Qt's info output. It then follows the current player and every player
 * announced later by PlayerWindowMade. Following a player means refreshing the service when the
 * on-air data changes or when the window goes. State reads the frame's settings and the player
 * each time it is asked, and each control call does nothing while there is no player. Channel
 * logos are written once as PNG files and remembered per channel.
 */
#include "MprisLink.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <filesystem>

#include "ChannelTable.h"
#include "HideMainFrame.h"
#include "MprisService.h"
#include "PictureImage.h"
#include "PictureLoader.h"
#include "PlayerDialog.h"
#include "ProgramPaths.h"

MprisLink::MprisLink(CHideMainFrame& frame)
    : m_frame(frame),
      m_service(std::make_unique<desktop::MprisService>(*this, kDesktopEntry,
                                                        [&frame](const std::string& line) {
                                                          // Once per start, and also where no
                                                          // diagnostic log is kept.
                                                          frame.Log(line);
                                                          qInfo("tivel: %s", line.c_str());
                                                        })) {
  // The service is the context object, so this connection ends with the service; each later player
  // window gets its own Follow.
  QObject::connect(&frame, &CHideMainFrame::PlayerWindowMade, m_service.get(),
                   [this](PlayerDialog* player) { Follow(player); });
  // A player made before this link existed has already emitted its signal, so it is followed here
  // directly.
  if (PlayerDialog* player = frame.Player()) Follow(player);
}

MprisLink::~MprisLink() = default;

void MprisLink::Follow(PlayerDialog* player) {
  desktop::MprisService* service = m_service.get();
  // Both connections also end with the player, since it is their sender.
  QObject::connect(player, &PlayerDialog::OnAirChanged, service, [service] { service->Refresh(); });
  // The window goes by a later event loop; by then the main window no longer holds it.
  QObject::connect(
      player, &QObject::destroyed, service, [service] { service->Refresh(); },
      Qt::QueuedConnection);
  // Publishes the new window's state at once instead of waiting for its first change.
  service->Refresh();
}

desktop::MprisState MprisLink::State() {
  desktop::MprisState state;
  PlayerDialog* player = m_frame.Player();
  // With no player window, the default-constructed state is reported.
  if (!player) return state;
  const CPlayerConfig& cfg = m_frame.m_Cfg;
  // Only play mode 1 counts as playing, and Stop sets mode 0.
  state.playing = player->PlayMode() == 1;
  // An out-of-range volume is reported at the nearest bound: 130 gives 100, and -5 gives 0.
  state.volumePercent = std::clamp(static_cast<int>(cfg.Volume), 0, 100);
  // An invalid selection leaves the channel, names and picture unset, which also keeps the
  // kChannels and NowPlaying indexing below in range.
  if (!IsChannel(cfg.SelChannel)) return state;
  const auto channel = static_cast<size_t>(cfg.SelChannel);
  state.channel = cfg.SelChannel;
  state.channelName = std::string(kChannels[channel].name);
  state.programme = player->OnAir().Programme().programme.name;
  state.music = player->OnAir().NowPlaying()[channel].musicName;
  state.artPath = LogoFile(cfg.SelChannel);
  return state;
}

void MprisLink::Play() {
  if (PlayerDialog* player = m_frame.Player()) player->SetPlayMode(1);
}

void MprisLink::Stop() {
  if (PlayerDialog* player = m_frame.Player()) player->SetPlayMode(0);
}

void MprisLink::Next() {
  Step(1);
}

void MprisLink::Previous() {
  Step(-1);
}

void MprisLink::Step(int by) {
  PlayerDialog* player = m_frame.Player();
  if (!player) return;
  const int count = static_cast<int>(kChannels.size());
  // An invalid selection steps as if channel 0 were selected.
  const int current = IsChannel(m_frame.m_Cfg.SelChannel) ? m_frame.m_Cfg.SelChannel : 0;
  // Wraps at both ends, and the added count keeps C++'s negative remainder out: with 3 channels,
  // current 0 and by -1, (-1 % 3 + 3) % 3 = 2.
  player->SelectChannel(((current + by) % count + count) % count);
}

void MprisLink::SetVolumePercent(int percent) {
  if (PlayerDialog* player = m_frame.Player()) player->SetVolume(percent);
}

void MprisLink::Raise() {
  m_frame.OpenPlayer();
}

void MprisLink::Quit() {
  // Goes through the same exit command as the tray menu's exit item.
  m_frame.PostCommand(CHideMainFrame::kCmdExit);
}

std::string MprisLink::LogoFile(int channel) {
  // Empty paths are cached too, so a logo that could not be written is not tried again.
  if (auto known = m_logoFiles.find(channel); known != m_logoFiles.end()) return known->second;
  std::string path;
  const auto logo = skin::LoadBuiltinPicture(kChannels[static_cast<size_t>(channel)].logoBitmap,
                                             skin::ResourceKind::Bitmap);
  if (logo.picture) {
    const std::filesystem::path folder = platform::CacheFolder() / "mpris";
    std::error_code error;
    // The error_code overload reports failure instead of throwing; the check before saving uses
    // it.
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path file = folder / ("channel-" + std::to_string(channel) + ".png");
    // Pure green around the logo is its key colour, as in the player window.
    if (!error && skin::KeyedImage(*logo.picture, skin::Rgb(0, 255, 0))
                      .save(QString::fromStdString(file.string()), "PNG"))
      path = file.string();
  }
  // Stored even when empty.
  m_logoFiles[channel] = path;
  return path;
}
