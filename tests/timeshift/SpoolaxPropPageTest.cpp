// The plug-in's settings page as a property frame meets it: made by the library's class
// factory, given objects, activated in a window, edited and applied.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "ClassRegistry.h"
#include "ComponentTestSupport.h"
#include "IGateway.h"
#include "ISpoolax.h"
#include "MediaBuffer.h"
#include "MediaObject.h"
#include "ProgramPaths.h"
#include "PropertyFrame.h"
#include "PropertyPage.h"
#include "RegistryStore.h"
#include "SpoolaxTestSupport.h"

using namespace component;
using namespace component_test;
using spoolax::ISpoolax;

namespace {

// Builds the one QApplication on first call and returns it thereafter. argc and argv are static
// because Qt needs them valid for as long as the application lives. SetUpTestSuite calls this
// before any widget is made.
QApplication& App() {
  static int argc = 1;
  static char name[] = "spoolax_page_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

// 8 kHz 16-bit mono: 16 000 bytes a second.
const DmoMediaType kPhone = MakeAudioType(1, 8000, 16);
// 8000 samples × 1 channel × 2 bytes = 16 000. StartPlugin records two of these, and RingBytes is
// compared with delay seconds × this value.
constexpr uint32_t kPhoneSecond = 16000;

// Runs `action`, answering with OK the message box it shows; the box's text, or "".
std::string AnsweringMessages(const std::function<void()>& action) {
  std::string shown;
  QTimer poll;
  poll.setInterval(10);
  // The timer fires only while an event loop runs, which here means inside a modal box's own loop.
  // So if action shows no box, shown stays "". Each box found has its text kept and is answered
  // with OK, and a later box overwrites the text of an earlier one. The timer stops when poll is
  // destroyed on return.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text().toStdString();
      EXPECT_TRUE(box->windowTitle().isEmpty());
      box->button(QMessageBox::Ok)->click();
    }
  });
  poll.start();
  action();
  return shown;
}

// Page site that logs the flags of every OnStatusChange in order. Tests count the entries to see
// how often the page reported itself changed.
class RecordingSite final : public ComObject<IPropertyPageSite> {
 public:
  std::vector<uint32_t> changes;
  HRESULT OnStatusChange(uint32_t flags) override {
    changes.push_back(flags);
    return S_OK;
  }
};

// Reads a current-user DWORD under the plug-in's settings key. It gives nullopt when the value is
// absent, which the refused-apply cases use to show nothing was stored.
std::optional<uint32_t> Stored(const char* name) {
  return platform::RegistryStore::CurrentUser().ReadDword(spoolax::kSettingsKey, name);
}

// Sums the sizes of temp-folder files whose names begin with ".Kivo"; rfind at position 0 is a
// prefix test.
uint64_t RingBytes() {
  uint64_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(platform::TempFolder())) {
    if (entry.path().filename().string().rfind(".Kivo", 0) == 0) bytes += entry.file_size();
  }
  return bytes;
}

class SpoolaxPage : public ::testing::Test {
 protected:
  // Runs once for the suite: the application exists first, old registrations are dropped, then the
  // gateway library and the plug-in library are registered silently, and each must exit 0.
  static void SetUpTestSuite() {
    App();
    ForgetRegistrations();
    ASSERT_EQ(RunRegsvr({"/s", LibraryPath("libgateway.so")}), 0);
    ASSERT_EQ(RunRegsvr({"/s", LibraryPath("libspoolax.so")}), 0);
  }

  void SetUp() override {
    // Clears stored settings so every test starts from an empty store. The "300" and "0" the page
    // shows without a plug-in come from this.
    platform::RegistryStore::CurrentUser().DeleteKey("Software\\Spoolax");
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(
        GetClassObject(spoolax::kClsidSpoolaxPropertyPage, IClassFactory::kIid, factory.PutVoid()),
        S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IPropertyPage::kIid, m_page.PutVoid()), S_OK);
    m_site = MakeObject<RecordingSite>();
    // The site is set before any Activate, so every dirty report lands in m_site->changes.
    ASSERT_EQ(m_page->SetPageSite(m_site.Get()), S_OK);
  }

  // Tests call TearDown then SetUp to restart per case, and gtest calls it once more at the end.
  // The null check covers a SetUp that failed before the page existed, and Reset on an empty
  // pointer does nothing.
  void TearDown() override {
    if (m_page) {
      m_page->Deactivate();
      m_page->SetObjects(0, nullptr);
      m_page->SetPageSite(nullptr);
    }
    m_page.Reset();
    m_dmo.Reset();
    m_spoolax.Reset();
    m_hub.Reset();
  }

  // A running plug-in with a 10-second ring and two seconds on record.
  void StartPlugin() {
    // The delay is set to 10 before AllocateStreamingResources, so the ring is sized 10 × 16 000 =
    // 160 000 bytes. Then 32 000 bytes of kRecorded are processed.
    ASSERT_EQ(CreateInstance(gateway::kClsidGateway, m_hub), S_OK);
    ASSERT_EQ(CreateInstance(spoolax::kClsidSpoolax, m_dmo), S_OK);
    ASSERT_EQ(m_dmo.As(m_spoolax), S_OK);
    ASSERT_EQ(m_dmo->SetInputType(0, &kPhone, 0), S_OK);
    ASSERT_EQ(m_dmo->SetOutputType(0, &kPhone, 0), S_OK);
    ASSERT_EQ(m_spoolax->put_delay(10), S_OK);
    ASSERT_EQ(m_dmo->AllocateStreamingResources(), S_OK);
    m_hub->Init(1);
    Process(2 * kPhoneSecond);
  }

  // Bytes of `value` through the plug-in; what it gives out.
  std::vector<uint8_t> Process(uint32_t length, uint8_t value = kRecorded) {
    return spoolax_test::ProcessThrough(*m_dmo, std::vector<uint8_t>(length, value));
  }

  // Byte value of everything StartPlugin records; play-mode output is later searched for it.
  static constexpr uint8_t kRecorded = 5;

  // A 400×300 rectangle with the modal flag; the page's controls become children of m_parent.
  void Activate() { ASSERT_EQ(m_page->Activate(&m_parent, {0, 0, 400, 300}, true), S_OK); }

  // Controls are found by an objectName equal to their numeric id: 201 is the delay, 203 the mode
  // and 204 the recorded time.
  QLineEdit* Edit(int id) { return m_parent.findChild<QLineEdit*>(QString::number(id)); }

  // Applies the page; the text of the message box it showed (answered with OK), or "".
  std::string Apply(HRESULT* result) {
    return AnsweringMessages([&] { *result = m_page->Apply(); });
  }

  // Parent for Activate; the dialog widget "108" lives under it only between Activate and
  // Deactivate.
  QWidget m_parent;
  ComPtr<IPropertyPage> m_page;
  ComPtr<RecordingSite> m_site;
  ComPtr<gateway::IGateway> m_hub;
  ComPtr<IMediaObject> m_dmo;
  ComPtr<ISpoolax> m_spoolax;
};

TEST_F(SpoolaxPage, TheClassFactoryMakesDialog108WithItsTextsAndInfo) {
  PropPageInfo info;
  ASSERT_EQ(m_page->GetPageInfo(&info), S_OK);
  EXPECT_EQ(info.title, "Spoolax Plug-in");
  EXPECT_EQ(info.docString, "Spoolax Settings");
  EXPECT_EQ(info.helpFile, "Help File Name");
  // The page is wider than it is tall.
  EXPECT_GT(info.width, info.height);
  Activate();
  ASSERT_NE(m_parent.findChild<QWidget*>("108"), nullptr);
  for (int id : {201, 203, 204}) EXPECT_NE(Edit(id), nullptr) << id;
  auto* mode = m_parent.findChild<QLabel*>("202");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->text(), "Mode(0: record, 1: Play)");
  QStringList statics;
  for (auto* label : m_parent.findChildren<QLabel*>()) statics << label->text();
  EXPECT_TRUE(statics.contains("Record time (0 to 600):"));
  EXPECT_TRUE(statics.contains("Current Recording Time(ms)"));
  EXPECT_EQ(m_page->Deactivate(), S_OK);
  // Deactivate removes the dialog from the parent.
  EXPECT_EQ(m_parent.findChild<QWidget*>("108"), nullptr);
}

TEST_F(SpoolaxPage, ApplyWithAKeptPlugin) {
  struct Case {
    const char* delay;
    const char* mode;
    const char* message;  // "" when the apply succeeds
    uint32_t delaySeconds;
    int32_t playMode;
  };
  const std::string delayMessage =
      "You must enter a delay time between 0 and 2000 milliseconds.\n\n";
  const std::string modeMessage = "You must enter an effect level between 0 and 100 percent.";
  // Failed cases must leave the plug-in at delay 10 and mode 0 and the store empty. Text is read
  // by leading digits, so " 12s" reads 12 and "0x1" reads 0.
  const Case cases[] = {
      {"600", "1", "", 600, 1},
      {"2001", "0", delayMessage.c_str(), 0, 0},
      {"2000", "2", modeMessage.c_str(), 0, 0},
      {"300", "-1", modeMessage.c_str(), 0, 0},
      {"-1", "0", delayMessage.c_str(), 0, 0},
      {" 12s", "0x1", "", 12, 0},  // leading digits only
      {"", "none", "", 0, 0},      // no digits reads 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.delay) + " / " + c.mode);
    // Each case gets a fresh page, plug-in and store, since a successful apply changes all three.
    TearDown();
    SetUp();
    StartPlugin();
    // The page keeps the first object that is a plug-in; the hub before it is passed over.
    IUnknown* objects[] = {m_hub.Get(), m_dmo.Get()};
    // The order matters: the hub comes first and must be skipped.
    ASSERT_EQ(m_page->SetObjects(2, objects), S_OK);
    Activate();
    EXPECT_EQ(Edit(201)->text(), "10");
    EXPECT_EQ(Edit(203)->text(), "0");
    EXPECT_EQ(Edit(204)->text(), "0");
    // Filling the controls from the plug-in must not call OnStatusChange.
    EXPECT_TRUE(m_site->changes.empty()) << "filling the page is no change";
    EXPECT_EQ(m_page->IsPageDirty(), S_FALSE);

    // Two edits in a row, yet only one report is expected.
    Edit(201)->setText(c.delay);
    Edit(203)->setText(c.mode);
    EXPECT_EQ(m_site->changes.size(), 1u) << "dirty is reported once until applied";
    EXPECT_EQ(m_page->IsPageDirty(), S_OK);

    HRESULT result = S_OK;
    EXPECT_EQ(Apply(&result), c.message);
    uint32_t delay = 0;
    int32_t mode = -5;
    m_spoolax->get_delay(&delay);
    m_spoolax->get_mode(&mode);
    // message is non-empty only for refused cases, which return a failure, stay dirty and store
    // nothing.
    if (*c.message) {
      EXPECT_NE(result, S_OK);
      EXPECT_EQ(m_page->IsPageDirty(), S_OK);
      EXPECT_FALSE(Stored("DelayTime"));
      EXPECT_FALSE(Stored("Mode"));
      EXPECT_EQ(delay, 10u);
      EXPECT_EQ(mode, 0);
      continue;
    }
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(m_page->IsPageDirty(), S_FALSE);
    EXPECT_EQ(Stored("DelayTime"), c.delaySeconds);
    EXPECT_EQ(Stored("Mode"), static_cast<uint32_t>(c.playMode));
    EXPECT_EQ(delay, c.delaySeconds);
    EXPECT_EQ(mode, c.playMode);
    // The ring was made anew at the new length and holds nothing of what was recorded.
    EXPECT_EQ(RingBytes(), uint64_t{c.delaySeconds} * kPhoneSecond);
    if (c.playMode == 1) {
      // Half a second of bytes valued 9 is processed in play mode; no output byte may be 5.
      const auto played = Process(kPhoneSecond / 2, 9);
      EXPECT_EQ(std::count(played.begin(), played.end(), kRecorded), 0)
          << "the plug-in plays audio recorded before the apply";
    }
    Edit(203)->setText("0");
    // Applying clears the dirty state, so the next edit is reported again, making two in all.
    EXPECT_EQ(m_site->changes.size(), 2u) << "a change after the apply is reported again";
  }
}

// With no objects set, the page fills from the store: a missing delay shows "300", a missing mode
// "0", and the recorded time is always "0".
TEST_F(SpoolaxPage, WithoutAPluginTheStoredValuesAndNoRecordedTime) {
  struct Case {
    std::optional<uint32_t> storedDelay, storedMode;
    const char* delay;
    const char* mode;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "300", "0"},
      {450, 1, "450", "1"},
      {1999, std::nullopt, "1999", "0"},
  };
  auto& store = platform::RegistryStore::CurrentUser();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    TearDown();
    SetUp();
    if (c.storedDelay) store.WriteDword(spoolax::kSettingsKey, "DelayTime", *c.storedDelay);
    if (c.storedMode) store.WriteDword(spoolax::kSettingsKey, "Mode", *c.storedMode);
    Activate();
    EXPECT_EQ(Edit(201)->text(), c.delay);
    EXPECT_EQ(Edit(203)->text(), c.mode);
    EXPECT_EQ(Edit(204)->text(), "0");
  }
  // Applied without a plug-in, the values are only stored.
  Edit(201)->setText("600");
  Edit(203)->setText("1");
  HRESULT result = E_FAIL;
  EXPECT_EQ(Apply(&result), "");
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(Stored("DelayTime"), 600u);
  EXPECT_EQ(Stored("Mode"), 1u);
}

// The standard frame around the page: Apply only while the page is dirty, OK applies and
// closes unless the page refuses, Cancel closes without a word to the store.
TEST_F(SpoolaxPage, TheFrameAppliesWhileDirtyAndClosesOnlyOnASuccessfulOk) {
  // The frame has no objects ({}) and a single page class; its title gains " Properties".
  platform::PropertyFrame frame(nullptr, "Spoolax Plugin", {},
                                {spoolax::kClsidSpoolaxPropertyPage});
  ASSERT_EQ(frame.PageCount(), 1);
  EXPECT_EQ(frame.windowTitle(), "Spoolax Plugin Properties");
  frame.show();
  auto* length = frame.findChild<QLineEdit*>("201");
  auto* mode = frame.findChild<QLineEdit*>("203");
  ASSERT_TRUE(length && mode);
  EXPECT_EQ(length->text(), "300");
  // Apply stays disabled until the page reports a change.
  EXPECT_FALSE(frame.ApplyButton()->isEnabled());

  length->setText("450");
  EXPECT_TRUE(frame.ApplyButton()->isEnabled());
  frame.ApplyButton()->click();
  EXPECT_FALSE(frame.ApplyButton()->isEnabled());
  EXPECT_EQ(Stored("DelayTime"), 450u);
  EXPECT_TRUE(frame.isVisible()) << "Apply closed the frame";

  mode->setText("2");
  // Mode "2" is refused. The box text comes back, the frame stays open and Apply stays enabled.
  // Mode is still 0, as stored by the earlier Apply, which wrote both values.
  EXPECT_EQ(AnsweringMessages([&] { frame.OkButton()->click(); }),
            "You must enter an effect level between 0 and 100 percent.");
  EXPECT_TRUE(frame.isVisible()) << "a refused OK closed the frame";
  EXPECT_TRUE(frame.ApplyButton()->isEnabled());
  EXPECT_EQ(Stored("Mode"), 0u);

  mode->setText("1");
  // A valid mode lets OK apply, close and accept.
  frame.OkButton()->click();
  EXPECT_FALSE(frame.isVisible());
  EXPECT_EQ(frame.result(), QDialog::Accepted);
  EXPECT_EQ(Stored("Mode"), 1u);

  // A second frame shows that Cancel drops the edited "20", leaving 450 stored.
  platform::PropertyFrame again(nullptr, "Spoolax Plugin", {},
                                {spoolax::kClsidSpoolaxPropertyPage});
  again.show();
  again.findChild<QLineEdit*>("201")->setText("20");
  again.CancelButton()->click();
  EXPECT_FALSE(again.isVisible());
  EXPECT_EQ(Stored("DelayTime"), 450u) << "Cancel applied the page";
}

}  // namespace
