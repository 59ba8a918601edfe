#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ChannelTable.h"
#include "PictureLoader.h"
#include "ProgrammePanes.h"
#include "SkinDescription.h"

namespace {

using skin::SkinElementId;

constexpr uint32_t kKeyGreen = 0xFF00FF00;

// The channel logos and the news cover are built-in pictures drawn by the skin's generator:
// each must fill the place the programme display gives it in the built-in skin, and a logo is
// pure green around its drawing, so the display shows through.
TEST(ProgrammeAreaPictures, EachChannelLogoFitsTheLogoButtonAndIsKeyedAroundItsDrawing) {
  skin::SkinDescription builtin;
  ASSERT_TRUE(builtin.LoadSkin(""));
  const ProgrammeAreaPlaces places =
      PlaceProgrammeArea(builtin.Element(SkinElementId::ProgramBG).hover.rect);
  std::set<std::vector<uint32_t>> looks;
  for (const Channel& channel : kChannels) {
    SCOPED_TRACE(channel.logoBitmap);
    const skin::LoadedPicture logo =
        skin::LoadBuiltinPicture(channel.logoBitmap, skin::ResourceKind::Bitmap);
    ASSERT_TRUE(logo.picture) << logo.error;
    const skin::Picture& picture = *logo.picture;
    EXPECT_EQ(picture.width, places.logo.Width());
    EXPECT_EQ(picture.height, places.logo.Height());
    for (const auto& [x, y] : {std::pair{0, 0},
                               {picture.width - 1, 0},
                               {0, picture.height - 1},
                               {picture.width - 1, picture.height - 1}})
      EXPECT_EQ(picture.At(x, y), kKeyGreen) << x << "," << y;
    size_t drawn = 0;
    for (uint32_t pixel : picture.pixels) drawn += pixel != kKeyGreen;
    EXPECT_GT(drawn, picture.pixels.size() / 4);
    looks.insert(picture.pixels);
  }
  EXPECT_EQ(looks.size(), kChannels.size()) << "each channel has a logo of its own";

  const skin::LoadedPicture cover = skin::LoadBuiltinPicture(205, skin::ResourceKind::Bitmap);
  ASSERT_TRUE(cover.picture) << cover.error;
  const skin::SkinRect storyBox = builtin.Element(SkinElementId::Editbox).hover.rect;
  EXPECT_EQ(cover.picture->width, storyBox.Width());
  EXPECT_EQ(cover.picture->height, storyBox.Height());
}

}  // namespace
