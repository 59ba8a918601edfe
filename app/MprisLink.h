#pragma once

#include <map>
#include <memory>
#include <string>

#include "MprisControl.h"

class CHideMainFrame;
class PlayerDialog;
namespace desktop {
class MprisService;
}

// The desktop's media controls wired to the player: the hidden main window's player window
// (when there is one) seen and driven as MPRIS wants it. Made once the main window exists;
// every new player window is followed from then on. Lives as long as the main window.
class MprisLink : public desktop::MprisControl {
 public:
  // The desktop entry's name, without ".desktop".
  static constexpr char kDesktopEntry[] = "tivel";

  explicit MprisLink(CHideMainFrame& frame);
  ~MprisLink() override;

  desktop::MprisService& Service() { return *m_service; }

  desktop::MprisState State() override;
  void Play() override;
  void Stop() override;
  void Next() override;
  void Previous() override;
  void SetVolumePercent(int percent) override;
  void Raise() override;
  void Quit() override;

 private:
  void Follow(PlayerDialog* player);
  void Step(int by);
  // The channel's logo as a PNG in the cache folder, written when first asked; empty when
  // it cannot be written.
  std::string LogoFile(int channel);

  CHideMainFrame& m_frame;
  std::unique_ptr<desktop::MprisService> m_service;
  std::map<int, std::string> m_logoFiles;
};
