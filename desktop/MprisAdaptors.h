/*
 * Declares the two MPRIS 2 interfaces as Qt D-Bus adaptors on a service object, each property and
 * slot mapped to a reader or a call on that service. Fixed answers describe a live stream: one
 * rate, no position, no seeking, no track list and no URIs opened.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace desktop {

class MprisService;

// org.mpris.MediaPlayer2: who the player is, and raising and ending it.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ CanQuit)
  Q_PROPERTY(bool CanRaise READ CanRaise)
  Q_PROPERTY(bool HasTrackList READ HasTrackList)
  Q_PROPERTY(QString Identity READ Identity)
  Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

 public:
  // The adaptor becomes a child of `service`, is exported with it and is deleted with it, so
  // m_service outlives it.
  explicit MprisRootAdaptor(MprisService* service);

  bool CanQuit() const { return true; }
  bool CanRaise() const { return true; }
  bool HasTrackList() const { return false; }
  // The name the desktop shows for the player.
  QString Identity() const { return QStringLiteral("Tivel"); }
  QString DesktopEntry() const;
  // Empty, matching OpenUri, which ignores its argument.
  QStringList SupportedUriSchemes() const { return {}; }
  QStringList SupportedMimeTypes() const { return {}; }

 public slots:
  void Raise();
  void Quit();

 private:
  MprisService* m_service;
};

// org.mpris.MediaPlayer2.Player: the live channel as the one track, with no seeking.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
  Q_PROPERTY(double Rate READ Rate WRITE SetRate)
  Q_PROPERTY(QVariantMap Metadata READ Metadata)
  Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
  Q_PROPERTY(qlonglong Position READ Position)
  Q_PROPERTY(double MinimumRate READ Rate)
  Q_PROPERTY(double MaximumRate READ Rate)
  Q_PROPERTY(bool CanGoNext READ CanControl)
  Q_PROPERTY(bool CanGoPrevious READ CanControl)
  Q_PROPERTY(bool CanPlay READ CanControl)
  Q_PROPERTY(bool CanPause READ CanControl)
  Q_PROPERTY(bool CanSeek READ CanSeek)
  Q_PROPERTY(bool CanControl READ CanControl)

 public:
  explicit MprisPlayerAdaptor(MprisService* service);

  QString PlaybackStatus() const;
  // Also read for MinimumRate and MaximumRate, so 1.0 is the only rate offered.
  double Rate() const { return 1.0; }
  void SetRate(double) {}  // a live stream plays at its own pace
  QVariantMap Metadata() const;
  double Volume() const;
  void SetVolume(double volume);
  // Always 0, alongside CanSeek being false: a live stream has no position to report.
  qlonglong Position() const { return 0; }
  bool CanSeek() const { return false; }
  // Read for every Can* property except CanSeek, so the desktop offers next, previous, play and
  // pause.
  bool CanControl() const { return true; }

 public slots:
  void Play();
  void Pause();
  void PlayPause();
  void Stop();
  void Next();
  void Previous();
  // Accepted and ignored, as CanSeek and the empty scheme list tell clients.
  void Seek(qlonglong) {}
  void SetPosition(const QDBusObjectPath&, qlonglong) {}
  void OpenUri(const QString&) {}

 signals:
  void Seeked(qlonglong position);

 private:
  MprisService* m_service;
};

}  // namespace desktop
