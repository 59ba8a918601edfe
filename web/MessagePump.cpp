/*
 * Lets a waiting caller run one round of Qt event processing.
 */
#include "MessagePump.h"

#include <QCoreApplication>

void DispatchPendingMessage() {
  if (QCoreApplication::instance() == nullptr) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}
