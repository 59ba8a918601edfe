#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "WindowBase.h"

class QByteArray;
class QMovie;
class QString;

namespace player {

// The animation pop-up: a frameless, topmost, per-pixel translucent tool window that plays one
// movie once (an animated GIF or WebP through QMovie; the file's content decides, whatever
// its name), centred on the screen and draggable, and closes itself at the movie's last frame.
// One per player window, made on first use. Without a compositor it keeps the frame's shape
// (see ShapeToFrame), without partial transparency, and still plays and closes.
//
// Movies live in the movie folder (see MovieFolder) and are downloaded only when missing or
// empty. A movie that cannot be downloaded, read or played shows nothing; the reason goes to
// the log, and a file just downloaded that cannot be played is removed again.
class AnimationWidget : public platform::WindowBase {
  Q_OBJECT

 public:
  static constexpr uint32_t kTimerMovieEnd = 1381;
  static constexpr int kMovieEndPeriodMs = 500;
  // Larger movies are refused before any frame is decoded: a header may announce 16384 x 16384
  // pixels in a few bytes.
  static constexpr int kLargestSide = 4096;
  static constexpr int kMostFrames = 5000;

  using LogLine = std::function<void(const std::string&)>;
  // Fetches `url` into `target` whole or not at all.
  using Download = std::function<void(const std::string& url, const std::filesystem::path& target)>;

  explicit AnimationWidget(LogLine log, Download download = DownloadMovie);
  ~AnimationWidget() override;

  // Plays the movie of `ShowFlash(file name, URL)`; either may be empty. Returns whether a
  // movie plays now (a movie already playing is replaced).
  bool ShowFlash(const std::string& file, const std::string& url);

  // The movie folder; by default "SWF" beside the program or in the user's cache folder.
  void SetMovieFolder(const std::filesystem::path& folder) { m_folder = folder; }
  std::filesystem::path MovieFolderNow() const;

  bool Playing() const { return m_movie != nullptr; }
  int FrameNumber() const;
  int TotalFrames() const;

  // The download `ShowFlash` uses unless told otherwise: DownloadFile into a temporary beside
  // the target, renamed into place only when complete; a broken-off temporary is removed.
  // The UI thread serves events meanwhile (another command may arrive, the window may end).
  static void DownloadMovie(const std::string& url, const std::filesystem::path& target);
  // Why the file cannot be played as a movie, or nothing when it can; `format` is the image
  // format its content shows.
  static std::optional<std::string> Unplayable(const QString& path, QByteArray& format);

 protected:
  void OnTimer(uint32_t timerId) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Stop();
  // The window takes the shape of the frame's visible pixels: without a compositor the rest
  // would show the window's black ground, and clicks there reach what lies beneath, as they
  // do through the transparent parts of a layered window.
  void ShapeToFrame();
  void CentreOnScreen();

  LogLine m_log;
  Download m_download;
  std::filesystem::path m_folder;
  std::set<std::filesystem::path> m_fetching;  // movies being downloaded now
  std::unique_ptr<QMovie> m_movie;
  bool m_movieFailed = false;
};

}  // namespace player
