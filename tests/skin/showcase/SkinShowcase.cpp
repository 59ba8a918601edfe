// A window for looking at the skin engine: the built-in player background shaped in its
// three modes (with its controls on it), the shipped dark skin beside them, and a row of
// skinned buttons in normal, hover and pressed state, a slider and a scrolling Korean line.
//
//   skin_showcase [--screenshot FILE]
//
// With --screenshot it puts the pointer on the hover button, grabs the screen once
// everything is drawn and exits; take-screenshot.sh runs it under Xvfb.
#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <memory>
#include <vector>

#include "PictureSlider.h"
#include "ScrollingTextLine.h"
#include "SkinButton.h"
#include "SkinDescription.h"
#include "SkinFiles.h"
#include "SkinnedWindow.h"
#include "WindowShape.h"

using namespace skin;

namespace {

// Builds an opaque QColor from the packed skin colour through RedOf, GreenOf and BlueOf, so any
// alpha the skin might carry is not used.
QColor ToQColor(SkinColor c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}
// SkinRect keeps left and top and derives its size, while QRect takes an origin plus a width and
// height; passing Width() and Height() keeps the same area.
QRect ToQRect(const SkinRect& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}

// The backdrop with captions under the shaped windows.
class Backdrop : public QWidget {
 public:
  // The baseline points and texts that paintEvent draws over the gradient; main fills this before
  // show() so the first paint already has them.
  std::vector<std::pair<QPoint, QString>> captions;

 protected:
  // Repaints the whole widget each time: a vertical gradient from the top to the current height,
  // then every caption in bold 13-pixel text.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(64, 72, 92));
    g.setColorAt(1, QColor(38, 42, 56));
    p.fillRect(rect(), g);
    p.setPen(QColor(226, 228, 240));
    QFont font(QStringLiteral("NanumGothic"));
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    // drawText with a QPoint puts the text baseline at that point, so a caption at y 26 sits just
    // above windows placed at y 40.
    for (const auto& [at, text] : captions) p.drawText(at, text);
  }
};

// A panel of the light theme under the control row.
class Panel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(206, 188, 234));
    p.setBrush(QColor(250, 247, 255));
    // The rectangle is shrunk by one pixel on the right and bottom so the pen's outline stays
    // inside the widget instead of being clipped there.
    p.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 12, 12);
  }
};

// The elements that each player window shows as SkinButtons; their order here sets the ids counted
// up from 2000, so Setting gets 2000 and GoBBS 2014.
const SkinElementId kPlayerButtons[] = {
    SkinElementId::Setting,  SkinElementId::System1,  SkinElementId::System2,
    SkinElementId::Rec,      SkinElementId::Play,     SkinElementId::Stop,
    SkinElementId::Mute,     SkinElementId::TOLO,     SkinElementId::VEXA,
    SkinElementId::DUNA,     SkinElementId::BtnUp,    SkinElementId::EditTab,
    SkinElementId::MusicTab, SkinElementId::EditSend, SkinElementId::GoBBS};

// One player window with its controls placed at the elements' normal-layout rectangles.
std::unique_ptr<SkinnedWindow> MakePlayer(const SkinDescription& skin, ShapeMode mode, QPoint at,
                                          const QString& music) {
  // Frameless and kept on top, so each shaped player window stays above the frameless backdrop
  // that was shown before it.
  auto window =
      std::make_unique<SkinnedWindow>(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // The label is created empty, and its only use here is being passed to
  // ShapeWindowFromBackground.
  auto* strip = new QLabel(window.get());
  // Ids start again at 2000 for every player window, so they are unique within one window but
  // repeat across windows.
  uint32_t id = 2000;
  for (SkinElementId element : kPlayerButtons) {
    auto* button = new SkinButton(window.get(), id++);
    // Each button is placed at its element's hover-state rectangle in window coordinates, before
    // the element's pictures are applied.
    button->setGeometry(ToQRect(skin.Element(element).hover.rect));
    ApplySkinElementToButton(*button, skin.Element(element));
    button->UseParentBackground(false);
  }
  auto* volume = new PictureSlider(window.get(), 1064);
  const SkinElement& channel = skin.Element(SkinElementId::Channel);
  volume->move(ToQRect(channel.hover.rect).topLeft());
  // The track uses the channel's colour and handle, with the Channel_Act handle as its second
  // picture, spread over the channel rectangle.
  volume->SetTrackPictures(0, 0, true, channel.hover.color, 0, 0, channel.hover.handle,
                           skin.Element(SkinElementId::Channel_Act).hover.handle,
                           ToQRect(channel.hover.rect));
  const SkinElement& thumb = skin.Element(SkinElementId::Thumb);
  // The thumb gets only one picture; the second one is passed as nullptr.
  volume->SetThumbPictures(0, 0, true, thumb.hover.color, 0, 0, thumb.hover.handle, nullptr);
  volume->SetLimits(0, 100);
  // With limits of 0 to 100, a position of 65 puts the thumb about two thirds along the track.
  volume->SetSliderPosition(65);
  // Two text lines: the programme name stays still, while the caller's music title scrolls. Both
  // tuples must have the same type, so the literal and the QString parameter agree.
  for (auto [element, text, scroll] :
       {std::tuple{SkinElementId::Program, QStringLiteral("아침의 음악 산책"), false},
        std::tuple{SkinElementId::Music, music, true}}) {
    auto* line = new ScrollingTextLine(window.get());
    line->setGeometry(ToQRect(skin.Element(element).hover.rect));
    line->SetBackColor(ToQColor(skin.Element(element).hover.color));
    // Both lines take the skin's programTextColor, including the music line, while their
    // backgrounds come from each element's own hover colour.
    line->SetTextColor(ToQColor(skin.programTextColor));
    line->SetText(text, scroll);
  }
  // This size is an out parameter of ShapeWindowFromBackground and is not read afterwards.
  QSize size;
  // Shaping comes after every child exists, using the BKMax background in the requested mode; the
  // window is moved and shown only once it is shaped.
  ShapeWindowFromBackground(size, &skin.Element(SkinElementId::BKMax), *window, strip, mode);
  window->move(at);
  window->show();
  // The child widgets belong to the window through their Qt parent, so destroying the returned
  // pointer removes them too.
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString screenshot;
  // Only a flag followed by a value is read, because i + 1 < argc; a trailing --screenshot with no
  // file is ignored, and a later pair overrides an earlier one.
  for (int i = 1; i + 1 < argc; ++i)
    if (QString(argv[i]) == "--screenshot") screenshot = argv[i + 1];

  SkinDescription white;
  white.LoadSkin("");
  SkinDescription midnight;
  std::vector<std::string> files;
  // Of all the skin files found, only a path ending in the Midnight folder's ini file is loaded
  // into the second description.
  FindSkinFiles(files, "");
  for (const std::string& file : files)
    if (file.ends_with("/Midnight/QuentaPlayerSkin.ini")) midnight.LoadSkin(file);

  Backdrop backdrop;
  backdrop.setWindowFlags(Qt::FramelessWindowHint);
  // The backdrop sits at the screen origin because the screenshot grabs exactly 1050 by 440 pixels
  // starting at 0,0.
  backdrop.setGeometry(0, 0, 1050, 440);
  const int top = 40;
  // The caption x values match the player columns at 20, 278, 536 and 794, each 258 pixels apart.
  backdrop.captions = {{{20, 26}, "Mode 0 (plain)"},
                       {{278, 26}, "Mode 1 (short)"},
                       {{536, 26}, "Mode 2 (full)"},
                       {{794, 26}, "Shipped skin: Midnight"},
                       {{278, 220}, "Buttons: normal · hover · pressed"},
                       {{278, 340}, "Slider and scrolling line"}};
  backdrop.show();

  // Controls of the light theme on a panel below the short form.
  auto* panel = new Panel(&backdrop);
  // The panel shares the short-form column at x 278 and starts just below the buttons' caption at
  // y 220.
  panel->setGeometry(278, 230, 238, 196);
  struct Row {
    SkinElementId element;
    int y;
  };
  std::vector<SkinButton*> hoverButtons;
  uint32_t id = 3000;
  for (Row row : {Row{SkinElementId::TOLO, 14}, Row{SkinElementId::Play_Min, 42},
                  Row{SkinElementId::EditSend, 70}}) {
    const SkinElement& element = white.Element(row.element);
    const QSize size = ToQRect(element.hover.rect).size();
    // Three copies of each element sit 72 pixels apart (x 20, 92, 164): state 0 stays normal,
    // state 1 is kept for the hover event, and state 2 is held down.
    for (int state = 0; state < 3; ++state) {
      auto* button = new SkinButton(panel, id++);
      // Two pixels are added to the element's size, so for example a 40 by 20 element gets a 42 by
      // 22 button.
      button->setGeometry(20 + state * 72, row.y, size.width() + 2, size.height() + 2);
      ApplySkinElementToButton(*button, element);
      button->UseParentBackground(false);
      if (state == 1) hoverButtons.push_back(button);
      if (state == 2) button->setDown(true);
    }
  }
  // The panel slider uses the recording track and thumb elements with the ordinary Channel_Act
  // picture, over a fixed 196 by 13 track that matches the text line's width.
  const SkinElement& track = white.Element(SkinElementId::Channel_rec);
  auto* slider = new PictureSlider(panel, 1072);
  slider->move(20, 130);
  slider->SetTrackPictures(0, 0, true, track.hover.color, 0, 0, track.hover.handle,
                           white.Element(SkinElementId::Channel_Act).hover.handle,
                           QRect(0, 0, 196, 13));
  slider->SetThumbPictures(0, 0, true, white.Element(SkinElementId::Thumb_rec).hover.color, 0, 0,
                           white.Element(SkinElementId::Thumb_rec).hover.handle, nullptr);
  slider->SetLimits(0, 300);
  // With limits of 0 to 300, a position of 180 puts the thumb at 60 percent.
  slider->SetSliderPosition(180);
  auto* line = new ScrollingTextLine(panel);
  line->setGeometry(20, 160, 196, 16);
  line->SetBackColor(QColor(201, 167, 242));
  line->SetTextColor(QColor(86, 24, 160));
  line->SetText(QStringLiteral("지금 흐르는 노래 · 봄날의 라디오 — 토로 채널에서 함께해요"), true);
  panel->show();

  // The vector keeps the player windows alive until app.exec() returns and main ends.
  std::vector<std::unique_ptr<SkinnedWindow>> players;
  players.push_back(MakePlayer(white, ShapeMode::Plain, {20, top}, "첫눈처럼 너에게 가겠다"));
  players.push_back(MakePlayer(white, ShapeMode::Short, {278, top}, "밤편지 - 조용한 밤의 노래"));
  players.push_back(MakePlayer(white, ShapeMode::Full, {536, top}, "봄날 - 라디오 라이브"));
  // The Midnight column appears only when its description reports status 1; its caption is drawn
  // either way.
  if (midnight.status == 1)
    players.push_back(MakePlayer(midnight, ShapeMode::Full, {794, top}, "한밤의 재즈 산책"));

  if (!screenshot.isEmpty()) {
    // The pointer rests on the middle button of the first row; the other middle buttons are
    // told the pointer entered them, as only one can really be under it.
    QTimer::singleShot(300, [&] {
      // Only one button can really be under the pointer, so the pointer goes to the centre of the
      // first row's middle button, mapped to global coordinates.
      QCursor::setPos(hoverButtons.front()->mapToGlobal(hoverButtons.front()->rect().center()));
      for (SkinButton* b : hoverButtons) {
        // The local, scene and global positions are all set to 4,4, a point inside every button.
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QCoreApplication::sendEvent(b, &enter);
      }
    });
    // Two seconds give the windows time to draw and the lines time to scroll. The grab takes
    // screen coordinates starting at 0,0 at the backdrop's size, and quitting ends exec() so main
    // returns.
    QTimer::singleShot(2000, [&] {
      QScreen* screen = QGuiApplication::primaryScreen();
      screen->grabWindow(0, 0, 0, backdrop.width(), backdrop.height()).save(screenshot);
      app.quit();
    });
  }
  return app.exec();
}
