#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The local studio's web services for a test: started in a private folder on construction
// (`tools/studio/studio start --dir <folder> --no-channels`) and stopped on destruction.
// The test process becomes the subreaper of what it starts, so that every process the
// studio or a started program leaves behind is reaped here and nothing outlives the test.
class Studio {
 public:
  Studio();
  ~Studio();
  Studio(const Studio&) = delete;
  Studio& operator=(const Studio&) = delete;

  bool Running() const { return m_port != 0; }
  const std::filesystem::path& Dir() const { return m_dir; }
  std::filesystem::path BroadcasterIni() const { return m_dir / "broadcaster.ini"; }
  // "http://127.0.0.1:PORT"
  std::string BaseUrl() const;

  // `studio switch`: how `endpoint` (a path, or "*") answers from now on.
  void Switch(const std::string& endpoint, const std::string& mode);
  // Back to normal answers everywhere.
  void ResetSwitches();

  // The requests the studio got for `path` (matched exactly), as its log records them (one
  // JSON object each).
  std::vector<std::string> RequestsFor(std::string_view path) const;

  // A private temporary folder, removed when the studio stops.
  std::filesystem::path NewTempFolder(const std::string& name);

 private:
  std::filesystem::path m_dir;
  int m_port = 0;
  std::vector<std::string> m_switched;
};

// Runs a program and waits for it; its exit status (-1 when it could not run or died of a
// signal). `env` entries replace or add to this process's environment.
int RunProgram(const std::vector<std::string>& argv,
               const std::map<std::string, std::string>& env = {});

// Starts a program without waiting; its process id (0 on failure).
pid_t StartProgramForTest(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& env = {});

// The source tree ($TIVEL_SOURCE_DIR) and the build's program folder ($TIVEL_PROGRAM_DIR).
std::filesystem::path SourceDir();
std::filesystem::path BuildProgramDir();

// Reaps every ended child (including orphans handed to this process as their subreaper).
void ReapEndedChildren();

// A file's whole content ("" when it cannot be read).
std::string ReadWholeFile(const std::filesystem::path& file);

// What the studio's "/test/text?bytes=N" answers: numbered lines cut to N bytes.
std::string StudioSampleText(size_t bytes);

// A loopback port on which nothing listens.
int UnusedPort();
