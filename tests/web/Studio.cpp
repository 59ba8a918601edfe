/*
 * Implements the test helpers for running programs and the local studio. Programs start through
 * posix_spawnp with this process's environment merged with overrides, and RunProgram waits for
 * their exit status. Studio makes a private temporary folder and runs the studio script's start,
 * stop and switch commands in it through python3. It reads the web port from the folder's state
 * file and requests from its request log. The remaining helpers read files, find the source and
 * program folders from the environment, build sample text and pick a free loopback port.
 */
#include "Studio.h"

#include <netinet/in.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

// The process environment that MergedEnvironment copies.
extern char** environ;

namespace {

// Keeps each inherited entry whose name is not overridden, then appends every override.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& env) {
  std::vector<std::string> merged;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    // An entry without "=" uses its whole text as its key, since find returns npos.
    const std::string key = entry.substr(0, entry.find('='));
    if (!env.count(key)) merged.push_back(entry);
  }
  for (const auto& [key, value] : env) merged.push_back(key + "=" + value);
  return merged;
}

std::filesystem::path StudioScript() {
  return SourceDir() / "tools" / "studio" / "studio";
}

}  // namespace

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::filesystem::path SourceDir() {
  // The current directory when the variable is unset; BuildProgramDir follows the same rule.
  const char* dir = std::getenv("TIVEL_SOURCE_DIR");
  return dir ? dir : ".";
}

std::filesystem::path BuildProgramDir() {
  const char* dir = std::getenv("TIVEL_PROGRAM_DIR");
  return dir ? dir : ".";
}

pid_t StartProgramForTest(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& env) {
  std::vector<char*> args;
  // The pointers point into `argv` and `merged`, which both outlive the spawn call.
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> merged = MergedEnvironment(env);
  std::vector<char*> envp;
  for (auto& entry : merged) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH for args[0]; any spawn error yields 0, which is never a child's id.
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) return 0;
  return pid;
}

int RunProgram(const std::vector<std::string>& argv,
               const std::map<std::string, std::string>& env) {
  const pid_t pid = StartProgramForTest(argv, env);
  if (pid == 0) return -1;
  int status = 0;
  // Retries when a signal interrupts the wait.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child killed by a signal gives -1, the same as a failed start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ReapEndedChildren() {
  // WNOHANG stops the loop at 0 (children still running) or -1 (none left).
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

Studio::Studio() {
  // Orphans of what this test starts (the studio's server, detached programs) become
  // children of this process, so they can be reaped instead of lingering as zombies.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  // mkdtemp replaces the XXXXXX in place, so the string becomes the new folder's name.
  std::string pattern = (std::filesystem::temp_directory_path() / "tivel-studio-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  m_dir = pattern;
  // If start fails, the port stays 0 and Running() reports false.
  if (RunProgram({"python3", StudioScript().string(), "start", "--dir", m_dir.string(),
                  "--no-channels"}) != 0)
    return;
  std::smatch match;
  const std::string state = ReadWholeFile(m_dir / "state");
  // The port comes from the state file's text; when no match is found it also stays 0.
  if (std::regex_search(state, match, std::regex("\"web_port\": (\\d+)")))
    m_port = std::stoi(match[1]);
}

Studio::~Studio() {
  // Stops the studio before reaping, so its ended server is collected before the folder goes.
  RunProgram({"python3", StudioScript().string(), "stop", "--dir", m_dir.string()});
  ReapEndedChildren();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_dir, ec);
}

std::string Studio::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(m_port);
}

void Studio::Switch(const std::string& endpoint, const std::string& mode) {
  RunProgram(
      {"python3", StudioScript().string(), "switch", "--dir", m_dir.string(), endpoint, mode});
  // Remembered so that ResetSwitches returns exactly these endpoints to normal.
  m_switched.push_back(endpoint);
}

void Studio::ResetSwitches() {
  for (const auto& endpoint : m_switched)
    RunProgram({"python3", StudioScript().string(), "switch", "--dir", m_dir.string(), endpoint,
                "normal"});
  m_switched.clear();
}

std::vector<std::string> Studio::RequestsFor(std::string_view path) const {
  std::vector<std::string> found;
  std::istringstream log(ReadWholeFile(m_dir / "requests.log"));
  // Matches the path as a whole JSON string, closing quote included, so "/a" does not match
  // "/a/b".
  const std::string key = "\"path\": \"" + std::string(path) + "\"";
  for (std::string line; std::getline(log, line);)
    if (line.find(key) != std::string::npos) found.push_back(line);
  return found;
}

std::filesystem::path Studio::NewTempFolder(const std::string& name) {
  const auto folder = m_dir / "tmp" / name;
  std::filesystem::create_directories(folder);
  return folder;
}

std::string StudioSampleText(size_t bytes) {
  std::string text;
  // Adds whole numbered lines until at least `bytes`, then cuts the last line short.
  for (int number = 0; text.size() < bytes; ++number) {
    char line[64];
    std::snprintf(line, sizeof line, "line %05d of the studio's sample text\n", number);
    text += line;
  }
  text.resize(bytes);
  return text;
}

int UnusedPort() {
  // Bound and closed again: nothing else on this machine picks a loopback port that fast.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  // Binding to port 0 lets the system pick a free port, and getsockname reads it back; 0 is
  // returned if either call fails.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}
