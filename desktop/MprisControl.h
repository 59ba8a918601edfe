#pragma once

#include <string>

namespace desktop {

// What the desktop's media controls see of the player, in plain values.
struct MprisState {
  bool playing = false;
  int channel = -1;  // -1 while no channel is selected (no player window yet)
  std::string channelName;
  std::string programme;  // the programme on air, or empty
  std::string music;      // the music name the on-air display keeps for the channel, or empty
  int volumePercent = 0;
  std::string artPath;  // the channel logo as a file, or empty

  bool operator==(const MprisState&) const = default;
};

// The player as the media-control service drives it. Every call comes on the UI thread.
class MprisControl {
 public:
  virtual ~MprisControl() = default;

  virtual MprisState State() = 0;
  virtual void Play() = 0;
  // A live stream has no pause: pausing stops.
  virtual void Stop() = 0;
  virtual void Next() = 0;
  virtual void Previous() = 0;
  virtual void SetVolumePercent(int percent) = 0;
  virtual void Raise() = 0;
  virtual void Quit() = 0;
};

}  // namespace desktop
