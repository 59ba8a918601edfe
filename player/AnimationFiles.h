#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Where the animation widget keeps its movies and when it is done with one, without windows.
namespace player {

// The movie's file name for `ShowFlash(file, url)`: the file name when it is not empty;
// otherwise, when the URL is not empty and contains "/", the URL's text after its last "/";
// otherwise "kivo.swf". Blanks at both ends are trimmed. A name that would leave the movie
// folder (an absolute name, a ".." part) or names no file (an address ending in "/") gives
// "", and nothing is played.
std::string MovieFileName(const std::string& file, const std::string& url);

// The movie folder: "SWF" beside the program when it can be made and written to there, else
// "SWF" in the user's cache folder (a program installed for everyone cannot write beside
// itself). Creates the folder; "" when neither can be made.
std::filesystem::path MovieFolder(const std::filesystem::path& programFolder,
                                  const std::filesystem::path& cacheFolder);

// What a movie file's own structure says against playing it, for what Qt's readers forgive:
// a GIF without its trailer byte was cut short (the reader silently plays the frames before
// the cut), a GIF whose logical screen is wider or higher than `largestSide` would have its
// reader allocate that much; a WebP shorter than its RIFF header declares was cut short.
// Nothing for a whole file and for other formats.
std::optional<std::string> MovieStructureProblem(std::string_view format,
                                                 const std::filesystem::path& file,
                                                 int largestSide);

// Timer 1381's rule: the movie is done once the frame shown is its last.
constexpr bool MovieAtEnd(int frameNumber, int totalFrames) {
  return frameNumber + 1 >= totalFrames;
}

}  // namespace player

namespace player {

// The `ShowFlash` arguments for a log-on answer's "SWF:" item: an address ("scheme://…") is
// downloaded and played as the URL; anything else names a movie already in the folder.
struct FlashArguments {
  std::string file;
  std::string url;
};
FlashArguments SwfItemArguments(const std::string& payload);

}  // namespace player
