/*
 * Runs the skin checker on a good skin folder, on that skin's description file, on a skin without
 * a name and on a missing folder, and checks the exit status of each and that every expected piece
 * of the report appears in the output.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "SkinChecker.h"
#include "TestFolder.h"

using namespace skin;

namespace {

TEST(SkinChecker, ReportsAndExitStatus) {
  TestFolder dir;
  dir.Write("good/QuentaPlayerSkin.ini",
            "[SKINDATA]\nSkinName=Checked\nSkinHomeUrl=http://127.0.0.1/\n"
            "[SKIN_FILENAME]\nPlay=gone.png\n[SKIN_MAX_RECT]\nStop=(1,2)\nPlay=(1,2,3,4)T\n"
            "[SKIN_TIP]\nPlay=Go\n");
  dir.Write("nameless/QuentaPlayerSkin.ini", "[SKINDATA]\nSkinHomeUrl=x\n");
  struct Case {
    std::string target;
    int status;
    std::vector<std::string> shown;
  };
  const std::string good = (dir.path() / "good").string();
  // The good skin exits with 0 even with an unread rectangle and a picture that will not load,
  // since those become warnings; a missing SkinName or description file gives 1.
  const Case cases[] = {
      {good,
       0,
       {"Skin:        Checked", "Home:        http://127.0.0.1/", "Text colour: (86,24,160)",
        "Play\n  normal rect (1,2,3,4)  compact rect (0,0,0,0)  colour (0,255,0)  trailing T",
        "  tip    \"Go\"", "  normal gone.png: NOT LOADED (cannot open",
        "  hover  built-in 157: loaded 14x14", "Tray (slot 3)",
        "warning: SKIN_MAX_RECT/Stop: (1,2) was not understood; the default is used",
        "warning: 1 picture(s) did not load"}},
      {good + "/QuentaPlayerSkin.ini", 0, {"Skin:        Checked"}},
      {(dir.path() / "nameless").string(), 1, {"has no SkinName"}},
      {(dir.path() / "absent").string(), 1, {"error: no skin description file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::ostringstream out;
    EXPECT_EQ(CheckSkin(c.target, out), c.status);
    for (const std::string& text : c.shown)
      EXPECT_NE(out.str().find(text), std::string::npos) << text << "\n" << out.str();
  }
}

}  // namespace
