/*
 * Tests the picture decoders and the skin image loader against one small fixture picture stored in
 * many formats. Each fixture must decode to the known 5 by 4 pixels. Truncated, byte-damaged and
 * randomly damaged copies must either fail with an empty picture and an error, or succeed with
 * dimensions that match the pixel count. Forged headers check that size limits are enforced before
 * allocation. Further tests cover format detection by content and the loader's choice of decoder
 * by file ending.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "PictureDecoders.h"
#include "PictureLoader.h"
#include "SkinDescription.h"
#include "TestFolder.h"

using namespace skin;

namespace {

std::filesystem::path DataFolder() {
  // TIVEL_SOURCE_DIR must be set to the source tree; the fixtures are read from tests/skin/data
  // below it.
  return std::filesystem::path(std::getenv("TIVEL_SOURCE_DIR")) / "tests/skin/data";
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  // A file that cannot be opened reads as an empty vector.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string AsText(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// The fixture picture as every file of tests/skin/data stores it (see make_fixtures.py).
Picture Reference() {
  // Four opaque colours. The rows give each pixel's palette index, so pixel (1,0) is green and
  // pixel (4,1) is white.
  const uint32_t palette[] = {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 86, 24, 160),
                              Argb(255, 255, 255, 255)};
  const int rows[4][5] = {{0, 1, 2, 3, 0}, {1, 1, 2, 2, 3}, {3, 2, 1, 0, 1}, {2, 3, 0, 1, 2}};
  Picture p(5, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) p.At(x, y) = palette[rows[y][x]];
  return p;
}

// The largest difference in any of the four 8-bit channels, alpha included. For example,
// 0xFF102030 against 0xFF102A30 gives 10.
int ChannelDistance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8)
    worst = std::max(worst, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
  return worst;
}

// Exact means every pixel as in the reference. KeyTransparent makes the green pixels transparent,
// and TopLeftTransparent makes only pixel (0,0) transparent. Close allows each channel to be
// within 48 of the reference, for lossy JPEG.
enum class Expect { Exact, KeyTransparent, TopLeftTransparent, Close };

struct FixtureCase {
  const char* file;
  Expect expect;
};

const FixtureCase kFixtures[] = {
    {"picture.png", Expect::Exact},
    {"picture.tif", Expect::Exact},
    {"picture.jpg", Expect::Close},
    {"picture.gif", Expect::Exact},
    {"picture-interlaced.gif", Expect::Exact},
    {"picture-key-transparent.gif", Expect::KeyTransparent},
    {"picture-24.bmp", Expect::Exact},
    {"picture-32-topdown.bmp", Expect::Exact},
    {"picture-8.bmp", Expect::Exact},
    {"picture-4.bmp", Expect::Exact},
    {"picture-rle8.bmp", Expect::Exact},
    {"picture-rle4.bmp", Expect::Exact},
    {"picture.ico", Expect::TopLeftTransparent},
    {"picture-png.ico", Expect::Exact},
};

class DecodeFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(DecodeFixture, DecodesTheKnownPicture) {
  const FixtureCase& c = GetParam();
  LoadedPicture loaded = LoadPictureFile((DataFolder() / c.file).string());
  ASSERT_TRUE(loaded.picture) << loaded.error;
  const Picture& got = *loaded.picture;
  const Picture want = Reference();
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) {
      SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
      uint32_t expected = want.At(x, y);
      // Transparent expectations are checked on alpha only, since a transparent pixel may carry
      // any colour.
      if (c.expect == Expect::KeyTransparent && expected == Argb(255, 0, 255, 0)) expected = 0;
      if (c.expect == Expect::TopLeftTransparent && x == 0 && y == 0) expected = 0;
      if (c.expect == Expect::Close)
        EXPECT_LE(ChannelDistance(got.At(x, y), expected), 48);
      else if (expected == 0)
        EXPECT_EQ(got.At(x, y) >> 24, 0u);
      else
        EXPECT_EQ(got.At(x, y), expected);
    }
  }
}

// Every prefix of a valid file decodes or fails cleanly (no read past the data, which the
// asan preset would catch); half a file never passes for a picture.
TEST_P(DecodeFixture, TruncatedFilesAreRefused) {
  const std::vector<uint8_t> bytes = ReadBytes(DataFolder() / GetParam().file);
  ASSERT_FALSE(bytes.empty());
  // Lengths run from 0 to one byte short of the whole file.
  for (size_t length = 0; length < bytes.size(); ++length) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
    Picture picture;
    std::string error;
    bool ok = DecodeDetected(cut, picture, error);
    if (!ok) {
      EXPECT_TRUE(picture.Empty());
      EXPECT_FALSE(error.empty());
    }
    // Cuts up to half the file must fail; longer cuts may decode.
    if (length <= bytes.size() / 2) {
      EXPECT_FALSE(ok) << "cut at " << length;
    }
  }
}

// Every single damaged byte, in three ways: decoders may succeed with odd pixels but must
// never read out of bounds or hand back a picture whose size disagrees with its pixels.
TEST_P(DecodeFixture, CorruptBytesNeverCrash) {
  const std::vector<uint8_t> bytes = ReadBytes(DataFolder() / GetParam().file);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Each byte is tried inverted, as 0 and as 0x7F. A decode that succeeds must report a size
    // within SaneSize and exactly width times height pixels.
    for (uint8_t value : {uint8_t(bytes[i] ^ 0xFF), uint8_t(0), uint8_t(0x7F)}) {
      std::vector<uint8_t> damaged = bytes;
      damaged[i] = value;
      Picture picture;
      std::string error;
      if (DecodeDetected(damaged, picture, error)) {
        EXPECT_TRUE(SaneSize(picture.width, picture.height));
        EXPECT_EQ(picture.pixels.size(), size_t(picture.width) * picture.height);
      }
    }
  }
}

// Bursts of random damage (a fixed seed, so a failure repeats) on top of the single bytes.
TEST_P(DecodeFixture, RandomDamageNeverCrashes) {
  const std::vector<uint8_t> bytes = ReadBytes(DataFolder() / GetParam().file);
  // Each round writes 1 to 8 random bytes at random places. Every third round also cuts the data
  // to a random shorter length, which may be 0.
  std::mt19937 random(20261212);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> damaged = bytes;
    const int hits = 1 + int(random() % 8);
    for (int i = 0; i < hits; ++i) damaged[random() % damaged.size()] = uint8_t(random());
    if (round % 3 == 0) damaged.resize(random() % damaged.size());
    Picture picture;
    std::string error;
    if (DecodeDetected(damaged, picture, error)) {
      EXPECT_EQ(picture.pixels.size(), size_t(picture.width) * picture.height);
    }
  }
}

// Test names come from the file names with each character that is not a letter or digit turned
// into '_', so picture-24.bmp becomes picture_24_bmp.
INSTANTIATE_TEST_SUITE_P(Fixtures, DecodeFixture, ::testing::ValuesIn(kFixtures),
                         [](const auto& param) {
                           std::string name = param.param.file;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Put32 and Put16 write little-endian, as BMP, GIF and ICO store numbers; Put32Be writes
// big-endian, as PNG does.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32Be(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// Rewrites a tag of the first directory of a little-endian TIFF file as a 32-bit value.
void SetTiffTag(std::vector<uint8_t>& b, uint16_t tag, uint32_t value) {
  // Bytes 4 to 7 hold the offset of the first directory, which starts with a two-byte entry count.
  // Each entry is 12 bytes: tag, type, count, value. The type is set to 4 (LONG) so the value
  // field carries the whole 32-bit number.
  uint32_t dir = b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24;
  uint16_t count = uint16_t(b[dir] | b[dir + 1] << 8);
  for (uint16_t i = 0; i < count; ++i) {
    size_t entry = dir + 2 + 12 * i;
    if ((b[entry] | b[entry + 1] << 8) == tag) {
      Put16(b, entry + 2, 4);
      Put32(b, entry + 8, value);
    }
  }
}

// Headers that lie about the picture: each must be refused without allocating its size.
TEST(PictureDecoders, ForgedHeadersAreRefused) {
  struct Case {
    const char* name;
    const char* file;
    void (*forge)(std::vector<uint8_t>&);
  };
  // In BMP, the width is at offset 18, the height at 22, the bit depth at 28, the palette size at
  // 46 and the pixel data offset at 10. In PNG the width is at 16, and in TIFF the width and
  // length are tags 256 and 257. 16384 is the largest side these cases treat as accepted and 16385
  // is one past it.
  const Case cases[] = {
      {"bmp wider than the limit", "picture-24.bmp", [](auto& b) { Put32(b, 18, 16385); }},
      {"bmp of the largest size with no data", "picture-24.bmp",
       [](auto& b) { Put32(b, 18, 16384), Put32(b, 22, 16384); }},
      {"bmp negative width", "picture-24.bmp", [](auto& b) { Put32(b, 18, uint32_t(-5)); }},
      {"bmp rle of the largest size", "picture-rle8.bmp",
       [](auto& b) { Put32(b, 18, 16384), Put32(b, 22, 16384); }},
      {"bmp palette of 1000 colours", "picture-8.bmp", [](auto& b) { Put32(b, 46, 1000); }},
      {"bmp pixel offset past the end", "picture-24.bmp", [](auto& b) { Put32(b, 10, 1u << 30); }},
      {"bmp bit depth 7", "picture-24.bmp", [](auto& b) { Put16(b, 28, 7); }},
      {"gif frame of the largest size", "picture.gif",
       [](auto& b) { Put16(b, 6, 0), Put16(b, 8, 0), Put16(b, 24, 16384), Put16(b, 26, 16384); }},
      {"gif screen far larger than its frame", "picture.gif",
       [](auto& b) { Put16(b, 6, 16000), Put16(b, 8, 16000); }},
      {"gif code size 12", "picture.gif", [](auto& b) { b[35] = 12; }},
      {"ico entries past the end", "picture.ico",
       [](auto& b) { Put32(b, 6 + 12, 1u << 30), Put32(b, 6 + 16 + 12, uint32_t(b.size())); }},
      {"ico with 65535 entries", "picture.ico", [](auto& b) { Put16(b, 4, 65535); }},
      {"png wider than the limit", "picture.png", [](auto& b) { Put32Be(b, 16, 100000); }},
      {"tif wider than the limit", "picture.tif", [](auto& b) { SetTiffTag(b, 256, 100000); }},
      {"tif of the largest size", "picture.tif",
       [](auto& b) { SetTiffTag(b, 256, 16384), SetTiffTag(b, 257, 16384); }},
  };
  // Each case forges a fresh copy of its fixture. The decoder must refuse it and leave the picture
  // empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = ReadBytes(DataFolder() / c.file);
    c.forge(bytes);
    Picture picture;
    std::string error;
    EXPECT_FALSE(DecodeDetected(bytes, picture, error));
    EXPECT_TRUE(picture.Empty());
  }
}

// Inputs the fuzz targets found refused without a reason, which left the skin checker's line
// for the picture blank: a bitmap file that ends where its bitmap header should start, and an
// icon whose entry is too short to hold one.
TEST(PictureDecoders, RefusedPicturesSayWhy) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // The bitmap is 14 bytes, the length of a bitmap file header and no more. The icon has one entry
  // whose size field says 2 bytes.
  const Case cases[] = {
      {"bmp file header only", {'B', 'M', 0x56, 4, 0, 0, 0, 0x28, 0, 0, 6, 0, 0, 0}},
      {"ico entry of two bytes",
       {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 2, 0, 0, 0, 22, 0, 0, 0, 0x28, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture;
    std::string error;
    EXPECT_FALSE(DecodeDetected(c.bytes, picture, error));
    EXPECT_TRUE(picture.Empty());
    EXPECT_FALSE(error.empty());
  }
}

// Detection looks at content only, and five bytes of text are Unknown.
TEST(PictureDecoders, DetectsFormatsByContent) {
  EXPECT_EQ(DetectPictureFormat(ReadBytes(DataFolder() / "picture.png")), PictureFormat::Png);
  EXPECT_EQ(DetectPictureFormat(ReadBytes(DataFolder() / "picture.jpg")), PictureFormat::Jpeg);
  EXPECT_EQ(DetectPictureFormat(ReadBytes(DataFolder() / "picture.tif")), PictureFormat::Tiff);
  EXPECT_EQ(DetectPictureFormat(ReadBytes(DataFolder() / "picture.gif")), PictureFormat::Gif);
  EXPECT_EQ(DetectPictureFormat(ReadBytes(DataFolder() / "picture-8.bmp")), PictureFormat::Bmp);
  EXPECT_EQ(DetectPictureFormat(ReadBytes(DataFolder() / "picture.ico")), PictureFormat::Ico);
  EXPECT_EQ(DetectPictureFormat(std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}),
            PictureFormat::Unknown);
}

// The decoder follows the file name's ending; only unknown endings look at the content.
TEST(PictureLoader, ChoosesTheDecoderByFileName) {
  TestFolder dir;
  const std::string png = AsText(ReadBytes(DataFolder() / "picture.png"));
  const std::string jpg = AsText(ReadBytes(DataFolder() / "picture.jpg"));
  const std::string ico = AsText(ReadBytes(DataFolder() / "picture.ico"));
  struct Case {
    const char* name;
    const std::string* content;
    bool loads;
  };
  // The endings png, jpg, jpeg and ico, in any case, pick their decoder even for PNG content, so
  // photo.jpeg and logo.ico fail with PNG in them. The gif and bmp endings also fail on PNG
  // content. An unknown ending like dat, or no ending at all, falls back to detection and loads.
  const Case cases[] = {
      {"pic.png", &png, true},   {"pic.dat", &png, true},   {"photo.JPEG", &jpg, true},
      {"photo.jpg", &jpg, true}, {"photo.JPG", &jpg, true}, {"photo.jpeg", &png, false},
      {"pic.gif", &png, false},  {"pic.bmp", &png, false},  {"logo.ICO", &ico, true},
      {"logo.ico", &png, false}, {"pic", &png, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.Write(c.name, *c.content);
    SkinImage image;
    image.path = path;
    PictureHandle handle = LoadSkinImage(image);
    EXPECT_EQ(bool(handle), c.loads) << image.loadError;
    // The handle is also stored in the image, and a failure fills loadError.
    EXPECT_EQ(image.handle, handle);
  }
  SkinImage missing;
  missing.path = (dir.path() / "absent.png").string();
  // A missing file fails with a reason, and an empty path gives no picture.
  EXPECT_FALSE(LoadSkinImage(missing));
  EXPECT_FALSE(missing.loadError.empty());
  EXPECT_FALSE(LoadPictureFile("").picture);
}

}  // namespace
