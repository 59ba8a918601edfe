/*
 * Tests one resource path to answer whether the built-in pictures are linked in.
 */
#include "BuiltinResources.h"

#include <QFile>

bool HasBuiltinPictures() {
  return QFile::exists(QStringLiteral(":/builtin/143.png"));
}
