/*
 * Drives the studio's channel script through python3 for the tests. Each operation is one run of
 * the script: its subcommand, then --dir with the work folder, then the subcommand's own
 * arguments. Shared() creates the one instance with the work folder $HOME/studio (or /tmp/studio)
 * and calls Start(). Start() reads the port from the script's output and the tone plan from
 * channels/state.json. The address helpers build loopback URLs from that port. KillServer() and
 * FreezeServer() signal the Icecast process whose pid the same state file records.
 */
#include "StudioChannels.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <sys/types.h>
#include <csignal>
#include <cstdlib>

namespace {

// Uses the system interpreter when it exists, otherwise whatever python3 PATH finds.
QString Python() {
  return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                           : QStringLiteral("python3");
}

// Without TIVEL_SOURCE_DIR the script is looked for relative to the current directory.
QString Script() {
  const char* source = std::getenv("TIVEL_SOURCE_DIR");
  return QString::fromUtf8(source ? source : ".") + "/tools/studio/channels.py";
}

QJsonObject ReadState(const std::filesystem::path& dir) {
  QFile file(QString::fromStdString((dir / "channels" / "state.json").string()));
  // An unreadable file or non-object JSON gives an empty object, so every field read from it
  // becomes 0 or empty.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace

StudioChannels& StudioChannels::Shared() {
  static StudioChannels* channels = [] {
    auto* created = new StudioChannels;
    const char* home = std::getenv("HOME");
    created->m_dir = std::filesystem::path(home ? home : "/tmp") / "studio";
    std::filesystem::create_directories(created->m_dir);
    created->Start();
    s_shared = created;
    return created;
  }();
  return *channels;
}

bool StudioChannels::Run(const QStringList& arguments, QString* output) const {
  QProcess process;
  QStringList all{Script()};
  // The subcommand must come first, because --dir is placed right after it; arguments must not be
  // empty, since first() is called on it.
  all << arguments.first() << "--dir" << QString::fromStdString(m_dir.string());
  all << arguments.mid(1);
  process.start(Python(), all);
  // A run longer than 60 s is killed and reported as false, with no output filled in.
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return false;
  }
  // Standard output is handed back even when the run fails; standard error is printed only on a
  // non-zero exit.
  if (output) *output = QString::fromUtf8(process.readAllStandardOutput());
  if (process.exitCode() != 0) {
    fprintf(stderr, "channels.py %s: %s\n", qPrintable(arguments.join(' ')),
            process.readAllStandardError().constData());
  }
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool StudioChannels::Start() {
  QString output;
  QStringList arguments{"start"};
  // On the first start m_port is 0 and no port is passed; a later Start() passes the port it got
  // before.
  if (m_port) arguments << "--media-port" << QString::number(m_port);
  if (!Run(arguments, &output)) return false;
  // The output must be the port number alone; anything else converts to 0 and Start() returns
  // false.
  m_port = output.trimmed().toInt();
  QJsonObject plan = ReadState(m_dir)["tone_plan"].toObject();
  m_plan.stepS = plan["step_s"].toInt();
  m_plan.steps = plan["steps"].toInt();
  m_plan.hzStep = plan["hz_step"].toInt();
  // The lists are cleared first so that a repeated Start() does not append to the old plan.
  m_plan.baseHz.clear();
  for (const auto& hz : plan["base_hz"].toArray()) m_plan.baseHz.push_back(hz.toInt());
  m_plan.channels.clear();
  for (const auto& name : plan["channels"].toArray()) {
    m_plan.channels.push_back(name.toString().toStdString());
  }
  return m_port > 0;
}

void StudioChannels::Stop() {
  Run({"stop"});
}

// Set by Shared() after Start(), so StopShared() is a no-op when the channels were never created.
StudioChannels* StudioChannels::s_shared = nullptr;

void StudioChannels::StopShared() {
  if (s_shared) s_shared->Stop();
}

std::string StudioChannels::HttpAddress(const std::string& stream) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + "/" + stream;
}

std::string StudioChannels::MmsAddress(const std::string& stream) const {
  return "mms://127.0.0.1:" + std::to_string(m_port) + "/" + stream;
}

bool StudioChannels::Send(const std::string& channel, const std::string& type,
                          const std::string& param) const {
  // The UTF-8 conversion is given the byte count, so a parameter containing zero bytes is passed
  // whole.
  return Run({"send", QString::fromStdString(channel), QString::fromStdString(type),
              QString::fromUtf8(param.data(), static_cast<qsizetype>(param.size()))});
}

bool StudioChannels::Title(const std::string& channel, const std::string& text) const {
  return Run({"title", QString::fromStdString(channel), QString::fromUtf8(text.c_str())});
}

std::optional<int> StudioChannels::IcecastPid() const {
  int pid = ReadState(m_dir)["icecast_pid"].toInt();
  // A missing or non-positive pid gives nullopt, so kill() is never called with 0, which would
  // signal the whole process group.
  if (pid <= 0) return std::nullopt;
  return pid;
}

bool StudioChannels::KillServer() const {
  auto pid = IcecastPid();
  // True only when a pid is known and the signal was delivered.
  return pid && ::kill(static_cast<pid_t>(*pid), SIGKILL) == 0;
}

bool StudioChannels::FreezeServer(bool freeze) const {
  auto pid = IcecastPid();
  return pid && ::kill(static_cast<pid_t>(*pid), freeze ? SIGSTOP : SIGCONT) == 0;
}
