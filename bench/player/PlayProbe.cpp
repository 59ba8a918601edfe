// A whole process that plays one address through MediaPlayer for a given time, for the
// benchmark against gst-play-1.0. The audio output comes from $TIVEL_AUDIO_SINK.
//   tivel_play_probe <address> <seconds>
// Exit status: 0 played to the end, 1 wrong arguments, 2 the player reported an error.
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "MediaPlayer.h"

namespace {

class QuitOnError : public player::MediaPlayerEvents {
 public:
  player::MediaPlayer* media = nullptr;
  void PlayStateChange(int32_t) override {}
  void ScriptCommand(const std::string&, const std::string&) override {}
  void Error() override {
    std::fprintf(stderr, "%s (0x%08x)\n", media->status().c_str(),
                 unsigned(media->Error().item(0).errorCode));
    QCoreApplication::exit(2);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <address> <seconds>\n", argv[0]);
    return 1;
  }
  QCoreApplication app(argc, argv);
  QuitOnError events;
  player::MediaPlayer media(&events);
  events.media = &media;
  media.settings().setVolume(100);
  media.setURL(argv[1]);
  media.controls().play();
  QTimer::singleShot(int(std::atof(argv[2]) * 1000), &app, [] { QCoreApplication::exit(0); });
  return app.exec();
}
