// regsvr [/s] [/u] <library path>
//
// Loads a component library and calls its DllRegisterServer (or, with /u,
// DllUnregisterServer). With /s nothing is printed; the exit status tells the outcome:
// 0 done, 1 wrong arguments, 3 the library could not be loaded, 4 it lacks the export,
// 5 the export reported a failure.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "ComModule.h"

namespace {

enum ExitCode { kDone = 0, kUsage = 1, kLoadFailed = 3, kNoExport = 4, kCallFailed = 5 };

bool IsOption(std::string_view arg, char letter) {
  return arg.size() == 2 && (arg[0] == '/' || arg[0] == '-') &&
         (arg[1] == letter || arg[1] == letter - 'a' + 'A');
}

}  // namespace

int main(int argc, char** argv) {
  bool silent = false;
  bool unregister = false;
  std::string library;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (IsOption(arg, 's')) {
      silent = true;
    } else if (IsOption(arg, 'u')) {
      unregister = true;
    } else if (library.empty()) {
      library = arg;
    } else {
      library.clear();
      break;
    }
  }
  if (library.empty()) {
    if (!silent) std::fprintf(stderr, "usage: regsvr [/s] [/u] <library path>\n");
    return kUsage;
  }

  // A bare file name means the file in the current folder, not a search of library paths.
  std::error_code error;
  const auto absolute = std::filesystem::absolute(library, error);
  if (!error) library = absolute.string();
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (!silent) std::fprintf(stderr, "regsvr: cannot load %s: %s\n", library.c_str(), dlerror());
    return kLoadFailed;
  }
  const char* exportName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto entry = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, exportName));
  if (!entry) {
    if (!silent) std::fprintf(stderr, "regsvr: %s has no %s\n", library.c_str(), exportName);
    return kNoExport;
  }
  component::HRESULT hr = entry();
  if (component::Failed(hr)) {
    if (!silent) {
      std::fprintf(stderr, "regsvr: %s in %s failed: 0x%08X\n", exportName, library.c_str(),
                   static_cast<unsigned>(hr));
    }
    return kCallFailed;
  }
  if (!silent) std::printf("%s in %s succeeded.\n", exportName, library.c_str());
  return kDone;
}
