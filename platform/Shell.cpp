#include "Shell.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace platform {

bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args) {
  QStringList list;
  for (const auto& arg : args) list << QString::fromStdString(arg);
  return QProcess::startDetached(QString::fromStdString(program.string()), list);
}

}  // namespace platform
