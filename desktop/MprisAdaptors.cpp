/*
 * Turns D-Bus calls on the two MPRIS interfaces into calls on the service's control and reads
 * properties from its current state. Every player command is followed by Refresh, so the desktop
 * hears of the change at once; the root interface's Raise and Quit are not.
 */
#include "MprisAdaptors.h"

#include "MprisMetadata.h"
#include "MprisService.h"

namespace desktop {

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisRootAdaptor::DesktopEntry() const {
  return QString::fromStdString(m_service->DesktopEntry());
}

void MprisRootAdaptor::Raise() {
  m_service->Control().Raise();
}

void MprisRootAdaptor::Quit() {
  m_service->Control().Quit();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisPlayerAdaptor::PlaybackStatus() const {
  return MprisPlaybackStatus(m_service->Control().State());
}

QVariantMap MprisPlayerAdaptor::Metadata() const {
  return MprisMetadata(m_service->Control().State());
}

double MprisPlayerAdaptor::Volume() const {
  return MprisVolume(m_service->Control().State().volumePercent);
}

void MprisPlayerAdaptor::SetVolume(double volume) {
  // A NaN volume changes nothing but still refreshes.
  if (const auto percent = PercentFromMprisVolume(volume))
    m_service->Control().SetVolumePercent(*percent);
  m_service->Refresh();
}

void MprisPlayerAdaptor::Play() {
  m_service->Control().Play();
  m_service->Refresh();
}

void MprisPlayerAdaptor::Pause() {
  // Stops, as the control has no pause; the status then reads Stopped.
  Stop();
}

void MprisPlayerAdaptor::PlayPause() {
  // Decided from the live state, so the toggle flips whatever the player does now.
  if (m_service->Control().State().playing)
    Stop();
  else
    Play();
}

void MprisPlayerAdaptor::Stop() {
  m_service->Control().Stop();
  m_service->Refresh();
}

void MprisPlayerAdaptor::Next() {
  m_service->Control().Next();
  m_service->Refresh();
}

void MprisPlayerAdaptor::Previous() {
  m_service->Control().Previous();
  m_service->Refresh();
}

}  // namespace desktop
