// The value grammar of skin descriptions: colours "(r,g,b)" and rectangles
// "(left,top,right,bottom)" with an optional trailing "T".
#include "FuzzSupport.h"
#include "SkinGrammar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::AsText(data, size);

  skin::SkinColor color = 12345;
  if (!skin::ParseSkinColor(text, color) && color != 0)
    fuzz::Broken("a colour that did not parse is not 0");

  skin::SkinRect rect{1, 2, 3, 4};
  bool trailingT = false;
  if (skin::ParseSkinRect(text, rect, trailingT)) {
    rect.Width();
    rect.Height();
  } else if (!(rect == skin::SkinRect{})) {
    fuzz::Broken("a rectangle that did not parse is not all zero");
  }
  return 0;
}
