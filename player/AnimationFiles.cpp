/*
 * Chooses the animation widget's movie file name and folder and checks whether a file's structure
 * is fit to play, all without windows. MovieFileName and MovieFolder together give the path the
 * widget reads. MovieStructureProblem checks byte-level facts the image readers forgive, and
 * SwfItemArguments splits a log-on item into a file or a URL.
 */
#include "AnimationFiles.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <system_error>

#include "TextTrim.h"

namespace fs = std::filesystem;

namespace player {

namespace {

constexpr const char* kDefaultMovie = "kivo.swf";
constexpr const char* kMovieFolder = "SWF";

// Rejects empty, absolute and trailing-slash names and any "." or ".." part: "sub/a.gif" passes,
// while "a/../b.gif" and "x/" do not.
bool StaysInFolder(const std::string& name) {
  const fs::path path(name);
  if (name.empty() || path.is_absolute() || !path.has_filename()) return false;
  for (const fs::path& part : path)
    if (part == ".." || part == ".") return false;
  return true;
}

// Whether a file can be written in `folder`, tried with a real file: the permission bits
// do not tell about read-only mounts.
bool Writable(const fs::path& folder) {
  const fs::path probe = folder / ".write-probe";
  const bool ok = static_cast<bool>(std::ofstream(probe));
  std::error_code ec;
  fs::remove(probe, ec);
  return ok;
}

bool MadeWritable(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec) && Writable(folder);
}

uint32_t LittleEndian(const std::string& bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

}  // namespace

std::optional<std::string> MovieStructureProblem(std::string_view format, const fs::path& file,
                                                 int largestSide) {
  std::ifstream in(file, std::ios::binary);
  std::string head(12, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec) return "cannot be read";
  if (format == "gif") {
    if (head.size() < 10) return "cut short";
    const uint32_t width = LittleEndian(head, 6, 2);
    const uint32_t height = LittleEndian(head, 8, 2);
    if (width > static_cast<uint32_t>(largestSide) || height > static_cast<uint32_t>(largestSide))
      return "size " + std::to_string(width) + " x " + std::to_string(height);
    char last = 0;
    // A file shorter than twelve bytes leaves the stream at end-of-file, which must be cleared
    // before seeking to the trailer byte.
    in.clear();
    in.seekg(-1, std::ios::end);
    if (!in.get(last) || last != 0x3B) return "cut short";
  } else if (format == "webp") {
    if (head.size() < 12 || head.compare(0, 4, "RIFF") != 0) return "cut short";
    // The RIFF size counts everything after the first eight bytes, so a declared 1000 needs a
    // 1008-byte file; the uintmax_t sum cannot overflow at the largest 32-bit size.
    if (size < uintmax_t{LittleEndian(head, 4, 4)} + 8) return "cut short";
  }
  return std::nullopt;
}

std::string MovieFileName(const std::string& file, const std::string& url) {
  std::string name;
  if (!file.empty())
    name = file;
  else if (!url.empty() && url.find('/') != std::string::npos)
    name = url.substr(url.rfind('/') + 1);
  else
    name = kDefaultMovie;
  name = std::string(platform::TrimView(name));
  return StaysInFolder(name) ? name : std::string();
}

fs::path MovieFolder(const fs::path& programFolder, const fs::path& cacheFolder) {
  if (!programFolder.empty() && MadeWritable(programFolder / kMovieFolder))
    return programFolder / kMovieFolder;
  if (!cacheFolder.empty() && MadeWritable(cacheFolder / kMovieFolder))
    return cacheFolder / kMovieFolder;
  return {};
}

}  // namespace player

namespace player {

FlashArguments SwfItemArguments(const std::string& payload) {
  const std::string item(platform::TrimView(payload));
  if (item.find("://") != std::string::npos) return {"", item};
  return {item, ""};
}

}  // namespace player
