/*
 * Exercises the Qt widgets that show a skin: turning a key-coloured picture into a window region,
 * shaping a window from the player background in its three forms, the picture slider and the
 * messages it posts, skin buttons and the picture each state shows, the scrolling text line, and
 * window opacity. Messages meant for a platform::WindowBase parent are posted, so tests flush them
 * with sendPostedEvents before checking. Every widget relies on the QApplication that main creates
 * before the tests run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <functional>
#include <vector>

#include "PictureSlider.h"
#include "ScrollingTextLine.h"
#include "SkinButton.h"
#include "SkinDescription.h"
#include "SkinnedWindow.h"
#include "WindowShape.h"

using namespace skin;

namespace {

// The application lives in main(): one made on first use would be destroyed after Qt's
// input devices at exit.
void App() {
  ASSERT_NE(qApp, nullptr);
}

constexpr uint32_t kGreen = Argb(255, 0, 255, 0);
constexpr uint32_t kRed = Argb(255, 255, 0, 0);
constexpr uint32_t kBlue = Argb(255, 0, 0, 255);

// Builds a picture from text rows, one character per pixel: '.' is the green key, 'n' is close to
// it, 'a' is fully transparent and anything else is opaque red.
Picture FromRows(const std::vector<std::string>& rows) {
  Picture p(int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      switch (rows[y][x]) {
        case '.':
          p.At(x, y) = kGreen;
          break;
        case 'n':
          p.At(x, y) = Argb(255, 8, 255, 3);
          break;  // near the key
        case 'a':
          p.At(x, y) = 0;
          break;  // fully transparent
        default:
          p.At(x, y) = kRed;
          break;
      }
    }
  return p;
}

// Regions built from runs keep their one-row bands, so compare what they cover.
bool SameArea(const QRegion& a, const QRegion& b) {
  return a.xored(b).isEmpty();
}

QRegion RegionOfRuns(std::initializer_list<QRect> rects) {
  QRegion region;
  for (const QRect& r : rects) region += r;
  return region;
}

TEST(BitmapToRegion, KnownShape) {
  // Row by row the kept runs are x 2-3, x 1-5, x 0-1 with x 4-5, and x 1-5. Key pixels are dropped
  // and so is the transparent 'a', but with no tolerance 'n' stays.
  const Picture picture = FromRows({
      "..##..",
      ".####n",
      "##..##",
      "a#####",
  });
  EXPECT_TRUE(SameArea(
      BitmapToRegion(&picture, Rgb(0, 255, 0), 0),
      RegionOfRuns({{2, 0, 2, 1}, {1, 1, 5, 1}, {0, 2, 2, 1}, {4, 2, 2, 1}, {1, 3, 5, 1}})));
  // The login window's tolerance also clears the near-key pixel.
  EXPECT_TRUE(SameArea(
      BitmapToRegion(&picture, Rgb(0, 255, 0), Rgb(10, 10, 10)),
      RegionOfRuns({{2, 0, 2, 1}, {1, 1, 4, 1}, {0, 2, 2, 1}, {4, 2, 2, 1}, {1, 3, 5, 1}})));
  // No picture gives an empty region.
  EXPECT_TRUE(BitmapToRegion(nullptr, Rgb(0, 255, 0), 0).isEmpty());
}

TEST(BitmapToRegion, ManyRunsAreMergedInBlocks) {
  // 3000 rows of two runs each: more than one block of 2000 rectangles.
  Picture picture(5, 3000, kRed);
  // Column 2 is key-green in every row, splitting each row into x 0-1 and x 3-4, which makes 6000
  // runs in all.
  for (int y = 0; y < picture.height; ++y) picture.At(2, y) = kGreen;
  const QRegion region = BitmapToRegion(&picture, Rgb(0, 255, 0), 0);
  EXPECT_TRUE(SameArea(region, QRegion(0, 0, 2, 3000) + QRegion(3, 0, 2, 3000)));
}

class ShapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    // Each shape test starts from the built-in skin, whose BKMax background is 238 x 334.
    ASSERT_TRUE(skin.LoadSkin(""));
  }
  SkinDescription skin;
};

TEST_F(ShapeTest, ThreeModesOfThePlayerBackground) {
  SkinnedWindow window(nullptr, Qt::FramelessWindowHint);
  QLabel strip(&window);
  const SkinElement& background = skin.Element(SkinElementId::BKMax);
  const QRegion full = BitmapToRegion(background.hover.handle.get(), Rgb(0, 255, 0), 0);
  ASSERT_EQ(full.boundingRect(), QRect(0, 0, 238, 334));

  QSize size;
  // Plain uses the full background and only prepares the 6-row strip picture, leaving the strip
  // hidden.
  ShapeWindowFromBackground(size, &background, window, &strip, ShapeMode::Plain);
  EXPECT_EQ(size, QSize(238, 334));
  EXPECT_EQ(window.size(), QSize(238, 334));
  EXPECT_TRUE(SameArea(window.mask(), full));
  EXPECT_TRUE(strip.isHidden());
  ASSERT_FALSE(strip.pixmap().isNull());
  EXPECT_EQ(strip.pixmap().height(), 6);

  // Short cuts the window to 153 rows and shows the strip over its last 6, at 147 to 152.
  ShapeWindowFromBackground(size, &background, window, &strip, ShapeMode::Short);
  EXPECT_EQ(window.size(), QSize(238, 153));
  EXPECT_EQ(window.mask().boundingRect(), QRect(0, 0, 238, 153));
  // The short form's bottom corners follow the full form's bottom outline.
  EXPECT_EQ(window.mask().contains(QPoint(0, 152)), full.contains(QPoint(0, 333)));
  EXPECT_TRUE(window.mask().contains(QPoint(119, 152)));
  EXPECT_EQ(strip.geometry(), QRect(0, 147, 238, 6));
  EXPECT_FALSE(strip.isHidden());

  ShapeWindowFromBackground(size, &background, window, &strip, ShapeMode::Full);
  EXPECT_EQ(window.size(), QSize(238, 334));
  EXPECT_TRUE(SameArea(window.mask(), full));
  EXPECT_TRUE(strip.isHidden());

  // Without an element, the cached shapes switch the form.
  ShapeWindowFromBackground(size, nullptr, window, &strip, ShapeMode::Short);
  EXPECT_EQ(window.size(), QSize(238, 153));
  ShapeWindowFromBackground(size, nullptr, window, &strip, ShapeMode::Full);
  EXPECT_EQ(window.size(), QSize(238, 334));
}

TEST_F(ShapeTest, BackgroundThatDoesNotLoadTakesTheRectangle) {
  SkinnedWindow window;
  SkinElement element = skin.Element(SkinElementId::ProgramBG);
  element.hover.path = "/nowhere/missing.png";
  QSize size;
  // With no loaded picture the window takes the element's rectangle size, 146 x 76 for ProgramBG,
  // and has no background picture.
  ShapeWindowFromBackground(size, &element, window, nullptr, ShapeMode::Plain);
  EXPECT_EQ(size, QSize(146, 76));
  EXPECT_FALSE(window.BackgroundPicture());
  EXPECT_EQ(window.size(), QSize(146, 76));
}

TEST_F(ShapeTest, PlayerBackgroundThatDoesNotLoadFallsBackToTheBuiltInOne) {
  const SkinElement& builtin = skin.Element(SkinElementId::BKMax);
  const QRegion full = BitmapToRegion(builtin.hover.handle.get(), Rgb(0, 255, 0), 0);
  SkinElement broken = builtin;
  broken.hover.path = "/nowhere/bkmax.bmp";
  broken.normal.path = "/nowhere/bkmax-strip.bmp";
  broken.hover.color = Rgb(255, 0, 255);  // the broken skin's own key
  SkinnedWindow window(nullptr, Qt::FramelessWindowHint);
  QLabel strip(&window);
  QSize size;
  // The built-in picture is used with its own green key rather than the broken skin's magenta, so
  // the mask matches the built-in one.
  ShapeWindowFromBackground(size, &broken, window, &strip, ShapeMode::Plain);
  EXPECT_EQ(size, QSize(238, 334));
  EXPECT_EQ(window.size(), QSize(238, 334));
  EXPECT_TRUE(window.BackgroundPicture());
  EXPECT_TRUE(SameArea(window.mask(), full));
  ShapeWindowFromBackground(size, &broken, window, &strip, ShapeMode::Short);
  EXPECT_EQ(window.size(), QSize(238, 153));
  EXPECT_FALSE(strip.pixmap().isNull()) << "the built-in strip under the short form";
}

// Records the messages the slider posts.
class SliderParent : public platform::WindowBase {
 public:
  // One recorded message: the control id arrives in wParam and the slider position in lParam.
  struct Posted {
    uint32_t message;
    platform::WParam id;
    platform::LParam position;
  };
  std::vector<Posted> posted;

 protected:
  // Records every message and returns 0.
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override {
    posted.push_back({message, wParam, lParam});
    return 0;
  }
};

class SliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    // Each message the slider posts carries 1064, the id given here.
    slider = new PictureSlider(&parent, 1064);
    // Track 120 x 7 and a 10 x 7 thumb, built here so the numbers are the example's.
    ASSERT_TRUE(slider->SetTrackPictures(0, 0, false, 0, 0, 0,
                                         std::make_shared<Picture>(120, 7, kBlue), nullptr));
    ASSERT_TRUE(slider->SetThumbPictures(0, 0, true, Rgb(0, 255, 0), 0, 0,
                                         std::make_shared<Picture>(10, 7, kRed), nullptr));
    slider->SetLimits(0, 100);
  }
  std::vector<SliderParent::Posted> Delivered() {
    // The slider posts its messages, so they reach OnMessage only once posted events are sent.
    QCoreApplication::sendPostedEvents(&parent);
    auto out = parent.posted;
    parent.posted.clear();
    return out;
  }
  void Mouse(QEvent::Type type, int x) {
    // Press and move hold the left button, while release reports none held; y = 3 lies inside the
    // 7-row track.
    QMouseEvent event(type, QPointF(x, 3), slider->mapToGlobal(QPointF(x, 3)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &event);
  }
  void Key(int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &event);
  }
  SliderParent parent;
  PictureSlider* slider = nullptr;
};

TEST_F(SliderTest, PixelPositionMapping) {
  EXPECT_EQ(slider->width(), 120);
  // The thumb centre runs from 5 to 115, half a thumb in from each end, so 110 pixels span
  // positions 0 to 100. Pixel 100 then gives (100 - 5) * 100 / 110 = 86.4, expected as 86.
  EXPECT_EQ(slider->PixelOfPosition(50), 60);
  EXPECT_EQ(slider->PixelOfPosition(0), 5);
  EXPECT_EQ(slider->PixelOfPosition(100), 115);
  EXPECT_EQ(slider->PositionOfPixel(100), 86);
  // Margins of 4 on the left and 6 on the right move both ends inward: 4 + 5 = 9 and 120 - 6 - 5 =
  // 109.
  slider->SetMargins(4, 0, 6, 0);
  EXPECT_EQ(slider->PixelOfPosition(0), 9);
  EXPECT_EQ(slider->PixelOfPosition(100), 109);
}

TEST_F(SliderTest, PressFarFromTheThumbJumpsThere) {
  slider->SetSliderPosition(50);
  // 100 is far from the thumb centre at 60, so the thumb jumps there and reports 86 at once;
  // Dragging stays true until the release.
  Mouse(QEvent::MouseButtonPress, 100);
  EXPECT_TRUE(slider->Dragging());
  auto posted = Delivered();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, kMsgSliderMoving);
  EXPECT_EQ(posted[0].id, 1064u);
  EXPECT_EQ(posted[0].position, 86);
  Mouse(QEvent::MouseButtonRelease, 100);
  posted = Delivered();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, kMsgSliderMoved);
  EXPECT_EQ(posted[0].position, 86);
}

TEST_F(SliderTest, DragKeepsTheGrabOffset) {
  slider->SetSliderPosition(50);  // thumb centre at 60
  // The press lands 3 pixels right of the centre, and that offset is kept while dragging.
  Mouse(QEvent::MouseButtonPress, 63);
  EXPECT_TRUE(Delivered().empty()) << "pressing on the thumb does not move it";
  Mouse(QEvent::MouseMove, 73);  // centre follows to 70
  auto posted = Delivered();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].position, slider->PositionOfPixel(70));
  Mouse(QEvent::MouseMove, 500);  // clamped to the end of the track
  EXPECT_EQ(slider->GetSliderPosition(), 100);
  Mouse(QEvent::MouseButtonRelease, 500);
}

TEST_F(SliderTest, KeysMoveAndNotify) {
  struct Case {
    int key;
    int from;
    int to;
  };
  // With a page step of 20, PageUp from 50 gives 30 and PageDown from 90 stops at 100. The arrow
  // keys move by one, Right and Down up, Left and Up down, and Left at 0 does not move.
  slider->SetPageStep(20);
  const Case cases[] = {{Qt::Key_Home, 50, 0},    {Qt::Key_End, 50, 100},
                        {Qt::Key_PageUp, 50, 30}, {Qt::Key_PageDown, 90, 100},
                        {Qt::Key_Right, 50, 51},  {Qt::Key_Down, 50, 51},
                        {Qt::Key_Left, 0, 0},     {Qt::Key_Up, 50, 49}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    slider->SetSliderPosition(c.from);
    Key(c.key);
    // As a drag does: the move (only when there was one), then the end.
    auto posted = Delivered();
    ASSERT_EQ(posted.size(), c.from == c.to ? 1u : 2u);
    if (c.from != c.to) {
      EXPECT_EQ(posted.front().message, kMsgSliderMoving);
      EXPECT_EQ(posted.front().position, c.to);
    }
    EXPECT_EQ(posted.back().message, kMsgSliderMoved);
    EXPECT_EQ(posted.back().position, c.to);
  }
}

TEST_F(SliderTest, DisabledSliderIgnoresInput) {
  // A disabled slider takes neither the press nor the key, posts nothing and stays at 0.
  slider->SetEnabled(false);
  Mouse(QEvent::MouseButtonPress, 100);
  Key(Qt::Key_End);
  EXPECT_TRUE(Delivered().empty());
  EXPECT_EQ(slider->GetSliderPosition(), 0);
}

// A hover picture red and a normal picture blue, each with a key-green corner.
class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    parent.resize(100, 100);
    button = new SkinButton(&parent, 1001);
    button->setGeometry(10, 10, 20, 20);
  }
  // A 10 x 10 picture in one colour whose top-left pixel is the key green.
  static PictureHandle Solid(uint32_t colour) {
    auto p = std::make_shared<Picture>(10, 10, colour);
    p->At(0, 0) = kGreen;
    return p;
  }
  // Reads one pixel from a rendering of the button alone.
  QRgb PixelAt(int x, int y) { return button->grab().toImage().pixel(x, y); }
  void Hover(bool in) {
    // Sends the enter or leave event the pointer would cause.
    if (in) {
      QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
      QCoreApplication::sendEvent(button, &event);
    } else {
      QEvent event(QEvent::Leave);
      QCoreApplication::sendEvent(button, &event);
    }
  }
  platform::WindowBase parent;
  SkinButton* button = nullptr;
};

TEST_F(ButtonTest, PictureFollowsTheState) {
  ASSERT_EQ(button->SetPictures(Solid(kRed), Rgb(0, 255, 0), Solid(kBlue), Rgb(0, 255, 0)),
            SkinButton::kPicturesOk);
  // Centred: the 10 x 10 picture sits at (5, 5) in the 20 x 20 button.
  EXPECT_EQ(PixelAt(10, 10), QRgb(kBlue));
  EXPECT_NE(PixelAt(5, 5), QRgb(kBlue)) << "key colour shows the background";
  Hover(true);
  EXPECT_EQ(PixelAt(10, 10), QRgb(kRed));
  button->setDown(true);
  // Pressed, the picture moves from (5,5) to (6,6), so its red now covers (15,15), one pixel past
  // the unpressed picture's last column and row at 14.
  EXPECT_EQ(button->PictureOffset(), QPoint(6, 6));
  EXPECT_EQ(PixelAt(15, 15), QRgb(kRed)) << "pressed picture moves one pixel right and down";
  button->setDown(false);
  Hover(false);
  EXPECT_EQ(PixelAt(10, 10), QRgb(kBlue));
}

TEST_F(ButtonTest, PressDraggedOffShowsTheNormalPicture) {
  ASSERT_EQ(button->SetPictures(Solid(kRed), Rgb(0, 255, 0), Solid(kBlue), Rgb(0, 255, 0)),
            SkinButton::kPicturesOk);
  auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &event);
  };
  Hover(true);
  // The hover picture shows while the button is pressed under the pointer.
  mouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  EXPECT_EQ(button->ShownPicture(), SkinButton::Shown::Hover);
  // The press holds the mouse, so no leave arrives while the pointer is off the button.
  mouse(QEvent::MouseMove, {60, 60}, Qt::LeftButton);
  // Moving off the button while held lifts its down state and shows the normal picture; moving
  // back presses it again.
  EXPECT_FALSE(button->isDown());
  EXPECT_EQ(button->ShownPicture(), SkinButton::Shown::Normal);
  mouse(QEvent::MouseMove, {6, 6}, Qt::LeftButton);
  EXPECT_TRUE(button->isDown());
  EXPECT_EQ(button->ShownPicture(), SkinButton::Shown::Hover);
  mouse(QEvent::MouseMove, {60, 60}, Qt::LeftButton);
  // A release away from the button ends with the normal picture.
  mouse(QEvent::MouseButtonRelease, {60, 60}, Qt::NoButton);
  EXPECT_EQ(button->ShownPicture(), SkinButton::Shown::Normal);
}

TEST_F(ButtonTest, OnlyHoverPictureShowsInEveryState) {
  // Without a normal picture the call returns 0 and the hover picture shows in every state.
  ASSERT_EQ(button->SetPictures(Solid(kRed), Rgb(0, 255, 0), nullptr, 0), 0);
  EXPECT_EQ(button->ShownPicture(), SkinButton::Shown::Hover);
  Hover(true);
  EXPECT_EQ(button->ShownPicture(), SkinButton::Shown::Hover);
}

TEST_F(ButtonTest, CheckBoxShowsHoverWhileTickedWithoutOffset) {
  // A check box shows the hover picture while checked, and its picture stays centred at (5,5) even
  // when down.
  SkinButton box(&parent, 1002, SkinButton::Kind::CheckBox);
  box.setGeometry(40, 10, 20, 20);
  box.SetPictures(Solid(kRed), Rgb(0, 255, 0), Solid(kBlue), Rgb(0, 255, 0));
  EXPECT_EQ(box.ShownPicture(), SkinButton::Shown::Normal);
  box.click();
  EXPECT_TRUE(box.isChecked());
  EXPECT_EQ(box.ShownPicture(), SkinButton::Shown::Hover);
  box.setDown(true);
  EXPECT_EQ(box.PictureOffset(), QPoint(5, 5));
}

TEST_F(ButtonTest, MissingPictureIsRefused) {
  // Without a hover picture the call returns kNoPictureSize and nothing shows, although a normal
  // picture was given.
  EXPECT_EQ(button->SetPictures(nullptr, 0, Solid(kBlue), 0), SkinButton::kNoPictureSize);
  EXPECT_EQ(button->ShownPicture(), SkinButton::Shown::None);
}

TEST_F(ButtonTest, ClickReachesTheParentAsCommand) {
  struct Parent : platform::WindowBase {
    std::vector<uint32_t> commands;
    bool OnCommand(uint32_t id) override {
      commands.push_back(id);
      return true;
    }
  } owner;
  SkinButton b(&owner, 1005);
  // The click reaches the owner as a posted OnCommand with the button's id.
  b.click();
  QCoreApplication::sendPostedEvents(&owner);
  EXPECT_EQ(owner.commands, std::vector<uint32_t>{1005});
}

TEST_F(ButtonTest, ElementAppliedToButton) {
  SkinDescription skin;
  ASSERT_TRUE(skin.LoadSkin(""));
  const SkinElement& play = skin.Element(SkinElementId::Play);
  // The element's tip becomes the tooltip and its built-in pictures are set: normal at rest, hover
  // under the pointer.
  ApplySkinElementToButton(*button, play);
  EXPECT_EQ(button->toolTip(), "Play");
  EXPECT_EQ(button->ShownPicture(), SkinButton::Shown::Normal);
  Hover(true);
  EXPECT_EQ(button->ShownPicture(), SkinButton::Shown::Hover);
}

class TextLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    // ForgetLastCall clears the process-wide memory of the last SetText, so each test's first call
    // counts as new.
    ScrollingTextLine::ForgetLastCall();
    line.resize(120, 14);
    line.show();
  }
  void Tick(ScrollingTextLine& target) {
    // Drives one scroll step directly instead of waiting for the timer.
    target.SendMessage(platform::kWmTimer, ScrollingTextLine::kTimerScroll);
  }
  ScrollingTextLine line;
};

TEST_F(TextLineTest, SameTextAndFlagDoesNotRestart) {
  line.SetText("가나다", true);
  // Five spaces are appended to the given text.
  EXPECT_EQ(line.Text(), "가나다     ");
  EXPECT_TRUE(line.Scrolling());
  EXPECT_TRUE(line.TimerArmed(ScrollingTextLine::kTimerScroll));
  for (int i = 0; i < 3; ++i) Tick(line);
  const int next = line.NextChar();
  const int pending = line.PendingPixels();
  // The same text and flag again change nothing, so the position reached after three ticks
  // survives.
  line.SetText("가나다", true);
  EXPECT_EQ(line.NextChar(), next);
  EXPECT_EQ(line.PendingPixels(), pending);
  // The rule is process-wide: another line handed the same call ignores it too.
  ScrollingTextLine other;
  other.SetText("가나다", true);
  EXPECT_FALSE(other.Scrolling());
  // A different flag is a new call.
  line.SetText("가나다", false);
  EXPECT_FALSE(line.Scrolling());
  EXPECT_FALSE(line.TimerArmed(ScrollingTextLine::kTimerScroll));
}

TEST_F(TextLineTest, ScrollsWholeCharactersOnePixelPerTick) {
  const QString text = QString::fromUtf8("가\xF0\x9F\x8E\xB5나");  // a character outside the BMP
  line.SetText(text, true);
  const QFontMetrics bold(line.BoldFont());
  // first is the number of pixels the first character takes in the bold font; each tick reveals
  // one more pixel.
  const int first = bold.horizontalAdvance(QString::fromUtf8("가"));
  Tick(line);
  // After one tick the first character has been taken up, NextChar is 1, and all but one of its
  // pixels are pending.
  EXPECT_EQ(line.NextChar(), 1);
  EXPECT_EQ(line.PendingPixels(), first - 1);
  for (int i = 1; i < first; ++i) Tick(line);
  EXPECT_EQ(line.PendingPixels(), 0);
  // Indices 1 and 2 are the two halves of the surrogate pair, so NextChar goes from 1 straight to
  // 3.
  Tick(line);
  EXPECT_EQ(line.NextChar(), 3) << "the surrogate pair is fed as one character";
  // Hidden lines do not move.
  line.hide();
  const int pending = line.PendingPixels();
  Tick(line);
  EXPECT_EQ(line.PendingPixels(), pending);
}

TEST_F(TextLineTest, ColourOrFontSetWhileScrollingKeepsItMoving) {
  const struct {
    const char* name;
    std::function<void(ScrollingTextLine&)> set;
  } cases[] = {
      {"text colour", [](ScrollingTextLine& l) { l.SetTextColor(QColor(86, 24, 160)); }},
      {"back colour", [](ScrollingTextLine& l) { l.SetBackColor(QColor(201, 167, 242)); }},
      {"back brush", [](ScrollingTextLine& l) { l.SetBackBrush(QBrush(QColor(10, 20, 30))); }},
      {"font", [](ScrollingTextLine& l) { l.setFont(QFont(QStringLiteral("NanumGothic"), 9)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollingTextLine::ForgetLastCall();
    line.SetText(QString::fromUtf8("가나다"), true);
    for (int i = 0; i < 3; ++i) Tick(line);
    // The setter runs after three ticks. Any repaint it posts is flushed, and then each further
    // tick has to change the strip.
    c.set(line);
    QCoreApplication::sendPostedEvents();
    for (int i = 0; i < 3; ++i) {
      const QImage before = line.Strip();
      Tick(line);
      EXPECT_NE(line.Strip(), before) << "tick " << i;
    }
    EXPECT_TRUE(line.Scrolling());
    // The same text again is ignored, so only the line itself can keep moving.
    line.SetText(QString::fromUtf8("가나다"), true);
    const QImage before = line.Strip();
    Tick(line);
    EXPECT_NE(line.Strip(), before);
  }
}

// The player opens the programme's page from a click on its name: a left press and release
// over the line is a click, one that ends elsewhere or with another button is not.
TEST_F(TextLineTest, ALeftClickOverTheLineIsReported) {
  int clicks = 0;
  QObject::connect(&line, &ScrollingTextLine::clicked, [&] { ++clicks; });
  auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButton button) {
    // The press holds the given button and the release holds none.
    QMouseEvent event(type, at, line.mapToGlobal(at), button,
                      type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&line, &event);
    // Returns whether the line accepted the event, since a press it ignores goes on to the widget
    // behind.
    return event.isAccepted();
  };
  struct Case {
    const char* name;
    Qt::MouseButton button;
    QPointF releaseAt;
    int clicks;
  };
  const Case cases[] = {
      {"left, released over the line", Qt::LeftButton, {60, 7}, 1},
      {"left, released beside the line", Qt::LeftButton, {200, 7}, 0},
      {"right", Qt::RightButton, {60, 7}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks = 0;
    // Only the left press is the line's; others go on to the window behind it.
    EXPECT_EQ(mouse(QEvent::MouseButtonPress, {60, 7}, c.button), c.button == Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, c.releaseAt, c.button);
    EXPECT_EQ(clicks, c.clicks);
  }
}

TEST_F(TextLineTest, StillLineDrawsInNormalWeightAtTheLeft) {
  line.SetBackColor(QColor(201, 167, 242));
  line.SetTextColor(QColor(86, 24, 160));
  line.SetText("ABC", false);
  line.repaint();
  // The expected strip is drawn by hand: the background fill, then the text with its five trailing
  // spaces at x 0. The baseline centres the font's full height in the line.
  QImage expected(line.Strip().size(), QImage::Format_ARGB32_Premultiplied);
  expected.fill(QColor(201, 167, 242));
  QPainter painter(&expected);
  const QFontMetrics metrics(line.NormalFont());
  painter.setFont(line.NormalFont());
  painter.setPen(QColor(86, 24, 160));
  painter.drawText(0, (line.height() - metrics.height()) / 2 + metrics.ascent(), "ABC     ");
  painter.end();
  EXPECT_EQ(line.Strip(), expected);
  EXPECT_EQ(line.NormalFont().weight(), QFont::Normal);
  // "굴림" is not installed here; the Korean font of fonts-nanum stands in.
  EXPECT_TRUE(QFontInfo(line.NormalFont()).family().startsWith("Nanum"))
      << QFontInfo(line.NormalFont()).family().toStdString();
  EXPECT_EQ(line.BoldFont().weight(), QFont::Bold);
}

TEST(WindowOpacity, UsesTheLowByte) {
  App();
  QWidget window;
  // Only the low byte counts, so 0x100 + 128 gives 128, about 0.502 opacity, and 255 gives full
  // opacity.
  SetWindowOpacity(&window, 0x100 + 128);
  EXPECT_NEAR(window.windowOpacity(), 128 / 255.0, 0.01);
  SetWindowOpacity(&window, 255);
  EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
}

}  // namespace

int main(int argc, char** argv) {
  // The one QApplication is made before any test runs and outlives them all; App only checks that
  // it exists.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
