#include "AnimationWidget.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <chrono>
#include <future>
#include <system_error>
#include <vector>

#include "AnimationFiles.h"
#include "DownloadFile.h"
#include "MessagePump.h"
#include "ProgramPaths.h"
#include "WebAddress.h"
#include "WindowDrag.h"

namespace fs = std::filesystem;

namespace player {

namespace {

bool HasContent(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec) && fs::file_size(file, ec) > 0 && !ec;
}

QString FilePath(const fs::path& path) {
  return QString::fromStdString(path.string());
}

}  // namespace

AnimationWidget::AnimationWidget(LogLine log, Download download)
    : platform::WindowBase(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_log(std::move(log)),
      m_download(std::move(download)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Never shown (no frame); it tells the window apart for the desktop's tools.
  setWindowTitle(QStringLiteral("Kivo Animation"));
  setGeometry(0, 0, 700, 700);
}

AnimationWidget::~AnimationWidget() = default;

fs::path AnimationWidget::MovieFolderNow() const {
  if (!m_folder.empty()) return m_folder;
  return MovieFolder(platform::ProgramFolder(), platform::CacheFolder());
}

void AnimationWidget::DownloadMovie(const std::string& url, const fs::path& target) {
  // The transfer runs on a thread of its own while this one serves the windows' events, as
  // every blocking request of the player does: a slow server never freezes the desktop.
  auto transfer = std::async(std::launch::async, [url, target] {
    DownloadFile(url, target.filename().string(), target.parent_path().string() + "/");
  });
  while (transfer.wait_for(std::chrono::milliseconds(kPumpIntervalMs)) != std::future_status::ready)
    DispatchPendingMessage();
  std::error_code ec;
  fs::remove(fs::path(target.string() + ".New"), ec);
}

std::optional<std::string> AnimationWidget::Unplayable(const QString& path, QByteArray& format) {
  QImageReader reader(path);
  // The content decides: a ".swf" name may hold a GIF.
  reader.setDecideFormatFromContent(true);
  if (!reader.canRead()) return "not a picture";
  format = reader.format();
  if (!QMovie::supportedFormats().contains(format))
    return "not an animation (" + format.toStdString() + ")";
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty() || size.width() > kLargestSide ||
      size.height() > kLargestSide)
    return "size " + std::to_string(size.width()) + " x " + std::to_string(size.height());
  if (auto problem =
          MovieStructureProblem(format.toStdString(), fs::path(path.toStdString()), kLargestSide))
    return problem;
  const int announced = reader.imageCount();
  if (announced <= 0 || announced > kMostFrames) return "no frames";
  // Every frame is decoded once before anything shows, so a file cut short shows nothing
  // rather than stopping half-way on the listener's desktop.
  int decoded = 0;
  QImage frame;
  while (decoded < announced && reader.read(&frame)) ++decoded;
  if (decoded < announced) return "frame " + std::to_string(decoded + 1) + " cannot be read";
  return std::nullopt;
}

bool AnimationWidget::ShowFlash(const std::string& file, const std::string& url) {
  const std::string name = MovieFileName(file, url);
  const fs::path folder = MovieFolderNow();
  if (name.empty() || folder.empty()) {
    m_log("Animation: no movie file for \"" + file + "\" \"" + url + "\"");
    return Playing();
  }
  const fs::path path = folder / name;
  const bool download = !HasContent(path) && !url.empty();
  if (download && m_fetching.count(path) != 0) {
    // A command that came while this movie downloads: the first one plays it.
    m_log("Animation: already being downloaded: " + path.string());
    return Playing();
  }
  if (download && !platform::IsAbsoluteWebAddress(url)) {
    m_log("Animation: not a web address, not downloaded: " + url);
  } else if (download) {
    // Events run during the download and may end this window; the download and its
    // arguments are copies for that reason.
    const QPointer<AnimationWidget> self(this);
    const Download fetch = m_download;
    m_fetching.insert(path);
    fetch(url, path);
    if (!self) return false;
    m_fetching.erase(path);
  }
  if (!HasContent(path)) {
    m_log("Animation: movie missing: " + path.string());
    return Playing();
  }
  QByteArray format;
  if (const auto why = Unplayable(FilePath(path), format)) {
    m_log("Animation: cannot play " + path.string() + ": " + *why);
    // What was just fetched is of no use; the next command fetches it afresh, in case the
    // broadcaster mended it.
    std::error_code ec;
    if (download) fs::remove(path, ec);
    return Playing();
  }

  Stop();
  // The format the content showed, so a name's suffix cannot pick another reader.
  auto movie = std::make_unique<QMovie>(FilePath(path), format);
  m_movieFailed = false;
  QMovie* raw = movie.get();
  // Play once: hold the last frame until timer 1381 sees it and closes the window.
  connect(raw, &QMovie::frameChanged, this, [this, raw](int frame) {
    if (MovieAtEnd(frame, raw->frameCount())) raw->setPaused(true);
    ShapeToFrame();
    update();
  });
  connect(raw, &QMovie::error, this, [this, raw, path](QImageReader::ImageReaderError) {
    m_log("Animation: " + path.string() + ": " + raw->lastErrorString().toStdString());
    m_movieFailed = true;
  });
  m_movie = std::move(movie);
  m_movie->jumpToFrame(0);
  resize(m_movie->currentImage().size().expandedTo(QSize(1, 1)));
  CentreOnScreen();
  show();
  raise();
  m_movie->start();
  m_log("Animation: playing " + path.string() + ", " + std::to_string(TotalFrames()) + " frames");
  SetTimer(kTimerMovieEnd, kMovieEndPeriodMs);
  return true;
}

int AnimationWidget::FrameNumber() const {
  return m_movie ? m_movie->currentFrameNumber() : -1;
}

int AnimationWidget::TotalFrames() const {
  return m_movie ? m_movie->frameCount() : 0;
}

void AnimationWidget::OnTimer(uint32_t timerId) {
  if (timerId != kTimerMovieEnd) return WindowBase::OnTimer(timerId);
  const bool askable = m_movie && m_movie->isValid() && !m_movieFailed && TotalFrames() > 0;
  if (!askable || MovieAtEnd(FrameNumber(), TotalFrames())) Stop();
}

void AnimationWidget::Stop() {
  KillTimer(kTimerMovieEnd);
  hide();
  if (m_movie) {
    m_movie->disconnect(this);
    m_movie->stop();
    m_movie.reset();
  }
}

void AnimationWidget::ShapeToFrame() {
  if (!m_movie) return;
  const QImage frame = m_movie->currentImage().convertToFormat(QImage::Format_ARGB32);
  if (frame.isNull()) return;
  // One-pixel-high runs of the frame's visible pixels.
  std::vector<QRect> runs;
  for (int y = 0; y < frame.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
    for (int x = 0; x < frame.width();) {
      if (qAlpha(row[x]) == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < frame.width() && qAlpha(row[x]) != 0) ++x;
      runs.emplace_back(start, y, x - start, 1);
    }
  }
  // An empty region would lift the mask and show the whole window; a frame with nothing to
  // show keeps the last shape, drawn transparent.
  if (runs.empty()) return;
  QRegion shown;
  shown.setRects(runs.data(), static_cast<int>(runs.size()));
  setMask(shown);
}

void AnimationWidget::CentreOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame(QPoint(), size());
  frame.moveCenter(screen->geometry().center());
  move(frame.topLeft());
}

void AnimationWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Only the movie's own pixels: what it leaves transparent stays transparent.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), Qt::transparent);
  if (m_movie) painter.drawImage(0, 0, m_movie->currentImage());
}

void AnimationWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    platform::StartWindowDrag(this, *event);
  else
    WindowBase::mousePressEvent(event);
}

}  // namespace player
