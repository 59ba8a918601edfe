/*
 * Checks that a class can be created only after its registry entry exists, and that the plug-in
 * enrolments written by regsvr read back as expected. regsvr runs as a child process and writes
 * class entries and DSP enrolments into the current-user registry store. CreateInstance looks a
 * class id up in that store, loads the library it names and asks the library for the object. Every
 * test begins and ends with ForgetRegistrations, through the fixture, so no entry carries over to
 * the next test. MachineRoot adds a second store, which regsvr fills when TIVEL_CONFIG_DIR points
 * at that store's folder, and checks that the user's own entries win over it.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "ClassRegistry.h"
#include "ComModule.h"
#include "ComponentTestSupport.h"
#include "PluginEnrolment.h"
#include "RegisterPlugins.h"
#include "RegistryStore.h"

using namespace component;
using namespace component_test;

namespace {

// Class and interface ids of the hub library; the CLSID key path read back below is this class id
// written in braces.
constexpr Guid kClsidGateway = GuidLiteral("{E8E9F025-7BCC-4638-A6DD-DFB4E2650586}");
constexpr Guid kIidGateway = GuidLiteral("{C183FD4B-C100-464C-9DD6-DBB4105AA5B7}");
constexpr Guid kClsidSpoolax = GuidLiteral("{1A0BF5BF-D28F-41ED-A040-70A517E52F11}");
constexpr Guid kClsidSpoolaxPage = GuidLiteral("{461E378E-523C-4146-AFBE-912EF3CE16A2}");
// Interface asked of Spoolax objects; the gateway does not offer it, which the "interface not
// offered" case relies on.
constexpr Guid kIidMediaObject = GuidLiteral("{D8AD0F58-5494-4102-97C5-EC798E59BCF4}");

// A shared library that is not a component library.
std::string PlainLibrary() {
  // dladdr fills info with the path of the shared object that defines std::cos. That object is
  // already loaded and is not a component library, so it exports neither DllGetClassObject nor a
  // register function.
  Dl_info info{};
  // std::cos is overloaded, so the cast picks the double version to get a single address.
  dladdr(reinterpret_cast<const void*>(static_cast<double (*)(double)>(&std::cos)), &info);
  return info.dli_fname;
}

// Clears registrations on both sides of each test, so a test that fails halfway cannot leave
// entries that change the outcome of the next one.
class ClassRegistry : public ::testing::Test {
 protected:
  void SetUp() override { ForgetRegistrations(); }
  void TearDown() override { ForgetRegistrations(); }

  // regsvr, RegisterClassEntry and the reader all use this current-user store in these tests, so
  // the assertions read from it directly.
  platform::RegistryStore& Store() { return platform::RegistryStore::CurrentUser(); }
};

TEST_F(ClassRegistry, CreationFailsWithoutAnEntryAndSucceedsAfterRegsvr) {
  ComPtr<IUnknown> hub;
  // SetUp removed the CLSID key, so the lookup fails before any library is touched, and the out
  // pointer stays empty.
  EXPECT_EQ(CreateInstance(kClsidGateway, kIidGateway, hub.PutVoid()), REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(hub);

  ASSERT_EQ(RunRegsvr({"/s", LibraryPath("libgateway.so")}), 0);
  // The key's default value, read with an empty value name, holds the class's display name.
  EXPECT_EQ(Store().ReadString("CLSID\\{E8E9F025-7BCC-4638-A6DD-DFB4E2650586}", ""),
            "Gateway Class");
  ASSERT_EQ(CreateInstance(kClsidGateway, kIidGateway, hub.PutVoid()), S_OK);
  EXPECT_TRUE(hub);
}

// The same class id is registered again in every case with a different library or interface. The
// expected result shows which step fails: loading the file, finding DllGetClassObject, answering
// the interface, or finding the class inside the library.
TEST_F(ClassRegistry, CreationReportsWhatIsWrongWithTheEntry) {
  struct Case {
    const char* name;
    std::string library;
    Guid iid;
    HRESULT result;
  };
  const Case cases[] = {
      {"library missing", "/nonexistent/libgateway.so", kIidGateway, E_MOD_NOT_FOUND},
      {"no DllGetClassObject", PlainLibrary(), kIidGateway, E_PROC_NOT_FOUND},
      {"interface not offered", LibraryPath("libgateway.so"), kIidMediaObject, E_NOINTERFACE},
      {"class not in the library", LibraryPath("libspoolax.so"), kIidGateway,
       CLASS_E_CLASSNOTAVAILABLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(RegisterClassEntry(kClsidGateway, "Gateway Class", c.library));
    ComPtr<IUnknown> object;
    EXPECT_EQ(CreateInstance(kClsidGateway, c.iid, object.PutVoid()), c.result);
    // Each failure leaves the out pointer null, so a caller never holds a half-made object.
    EXPECT_FALSE(object);
  }
}

TEST_F(ClassRegistry, ARelativeLibraryPathIsTakenFromTheProgramFolder) {
  ASSERT_TRUE(RegisterClassEntry(kClsidGateway, "Gateway Class", "libgateway.so"));
  // A relative entry is resolved against the program folder, not against the current folder.
  EXPECT_EQ(FindClassLibrary(kClsidGateway), ProgramDir() / "libgateway.so");
  ComPtr<IUnknown> hub;
  EXPECT_EQ(CreateInstance(kClsidGateway, kIidGateway, hub.PutVoid()), S_OK);
}

// Exit statuses: 1 when zero or two libraries are named, 3 when the file cannot be loaded, 4 when
// the register export is missing, and 0 on success.
TEST_F(ClassRegistry, RegsvrExitStatusTellsTheOutcome) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {"no library", {"/s"}, 1},
      {"two libraries", {"/s", LibraryPath("libgateway.so"), LibraryPath("libspoolax.so")}, 1},
      {"cannot load", {"/s", "/nonexistent/lib.so"}, 3},
      {"no register export", {"/s", PlainLibrary()}, 4},
      {"register", {"/s", LibraryPath("libgateway.so")}, 0},
      {"unregister", {"/s", "/u", LibraryPath("libgateway.so")}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunRegsvr(c.args), c.status);
  }
  // The last case unregisters what the "register" case added, so no gateway entry is left behind.
  EXPECT_FALSE(FindClassLibrary(kClsidGateway).has_value());
}

// One regsvr run on Spoolax writes two class entries and one DSP enrolment. Unregistering removes
// all three, including the plug-in's config key.
TEST_F(ClassRegistry, SpoolaxRegistersBothClassesAndEnrolsAsDspPlugin) {
  ASSERT_EQ(RunRegsvr({"/s", LibraryPath("libspoolax.so")}), 0);
  EXPECT_EQ(Store().ReadString(ClassKeyPath(kClsidSpoolax), ""), "Spoolax Class");
  EXPECT_EQ(Store().ReadString(ClassKeyPath(kClsidSpoolaxPage), ""), "Spoolax PropertyPage Class");
  for (const Guid& clsid : {kClsidSpoolax, kClsidSpoolaxPage}) {
    const std::string server = ClassKeyPath(clsid) + "\\InprocServer32";
    // regsvr stores the canonical absolute path of the library, not the path it was given.
    EXPECT_EQ(Store().ReadString(server, ""),
              std::filesystem::canonical(LibraryPath("libspoolax.so")).string());
    EXPECT_EQ(Store().ReadString(server, "ThreadingModel"), "Apartment");
  }

  auto plugins = ReadEnrolledDspPlugins();
  ASSERT_EQ(plugins.size(), 1u);
  EXPECT_EQ(plugins[0].clsid, kClsidSpoolax);
  EXPECT_EQ(plugins[0].name, "Spoolax Plugin");
  EXPECT_EQ(plugins[0].description, "Description of Spoolax plugin.");
  EXPECT_EQ(plugins[0].priority, 1u);
  ASSERT_EQ(plugins[0].mediaTypes.size(), 1u);
  EXPECT_EQ(plugins[0].mediaTypes[0].majortype,
            GuidLiteral("{73647561-0000-0010-8000-00AA00389B71}"));
  EXPECT_EQ(plugins[0].mediaTypes[0].subtype,
            GuidLiteral("{00000001-0000-0010-8000-00AA00389B71}"));
  // A fresh enrolment reads as enabled when no listener switch has been written.
  EXPECT_TRUE(plugins[0].enabled);

  ASSERT_EQ(RunRegsvr({"/s", "/u", LibraryPath("libspoolax.so")}), 0);
  EXPECT_TRUE(ReadEnrolledDspPlugins().empty());
  EXPECT_FALSE(Store().KeyExists(ClassKeyPath(kClsidSpoolax)));
  EXPECT_FALSE(Store().KeyExists(ClassKeyPath(kClsidSpoolaxPage)));
  EXPECT_FALSE(Store().KeyExists(DspConfigKeyPath(kClsidSpoolax)));
}

// The listener's Enabled=false in the config key must survive a second registration, so
// registering never overwrites that value.
TEST_F(ClassRegistry, RegisteringAgainKeepsTheListenersSwitch) {
  ASSERT_EQ(RunRegsvr({"/s", LibraryPath("libspoolax.so")}), 0);
  ASSERT_TRUE(Store().WriteString(DspConfigKeyPath(kClsidSpoolax), "Enabled", "false"));
  ASSERT_EQ(RunRegsvr({"/s", LibraryPath("libspoolax.so")}), 0);
  auto plugins = ReadEnrolledDspPlugins();
  ASSERT_EQ(plugins.size(), 1u);
  EXPECT_FALSE(plugins[0].enabled);
  EXPECT_EQ(ReadDspEnabled(kClsidSpoolax), false);
}

TEST_F(ClassRegistry, TheReaderListsDspPluginsByPriorityAndSkipsOthers) {
  // Both enrolments carry enabled=false. The values read back below come from the Enabled strings
  // written to the config keys, not from this field.
  EnrolledDspPlugin low{
      GuidLiteral("{22222222-0000-0000-0000-000000000001}"), "Low", "", "", 5, {}, false};
  EnrolledDspPlugin high{
      GuidLiteral("{22222222-0000-0000-0000-000000000002}"), "High", "", "", 1, {}, false};
  ASSERT_TRUE(EnrolDspPlugin(low));
  ASSERT_TRUE(EnrolDspPlugin(high));
  // The key under which the enrolments are stored; the two stray entries below go under it so the
  // reader has to skip them.
  const std::string effects(kEffectsKey);
  // A visualisation, not a DSP, and an entry whose name is not a class id.
  ASSERT_TRUE(Store().WriteString(effects + "\\{22222222-0000-0000-0000-000000000003}", "Type",
                                  "{00000000-0000-0000-0000-000000000001}"));
  ASSERT_TRUE(
      Store().WriteString(effects + "\\not a class id", "Type", GuidToString(kPluginTypeDsp)));
  // "TRUE" reads as enabled and "no" as disabled.
  ASSERT_TRUE(Store().WriteString(DspConfigKeyPath(high.clsid), "Enabled", "TRUE"));
  ASSERT_TRUE(Store().WriteString(DspConfigKeyPath(low.clsid), "Enabled", "no"));

  auto plugins = ReadEnrolledDspPlugins();
  ASSERT_EQ(plugins.size(), 2u);
  // The list is ordered by ascending priority, so priority 1 ("High") comes before priority 5
  // ("Low") even though it was enrolled second.
  EXPECT_EQ(plugins[0].name, "High");
  EXPECT_EQ(plugins[1].name, "Low");
  EXPECT_TRUE(plugins[0].enabled);
  EXPECT_FALSE(plugins[1].enabled);
}

// RegisterPlugins runs the registrations and waits for them. Both the hub class and the Spoolax
// enrolment must exist by the time it returns.
TEST_F(ClassRegistry, RegisterPluginsRepairsBothRegistrationsBeforeItReturns) {
  ComPtr<IUnknown> hub;
  ASSERT_EQ(CreateInstance(kClsidGateway, kIidGateway, hub.PutVoid()), REGDB_E_CLASSNOTREG);

  ASSERT_TRUE(RegisterPlugins(ProgramDir()));
  // The start-up retries the hub at once: both registrations must be there already.
  EXPECT_EQ(CreateInstance(kClsidGateway, kIidGateway, hub.PutVoid()), S_OK);
  EXPECT_EQ(ReadEnrolledDspPlugins().size(), 1u);
  EXPECT_TRUE(FindClassLibrary(kClsidSpoolaxPage));
  ComPtr<IUnknown> plugin;
  EXPECT_EQ(CreateInstance(kClsidSpoolax, kIidMediaObject, plugin.PutVoid()), S_OK);
}

TEST_F(ClassRegistry, RegisterPluginsGivesUpOnARegsvrThatDoesNotEnd) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tivel-regsvr-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer in place, so pattern then names the unique folder it
  // created.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  const auto go = folder / "go";
  {
    // Stands in for a regsvr that hangs until the test lets it go.
    std::ofstream script(folder / "regsvr");
    // After release, each run leaves a file named ended- followed by its own process id, which
    // lets the test count the runs that finished.
    script << "#!/bin/sh\nwhile [ ! -e '" << go.string() << "' ]; do sleep 0.05; done\n"
           << "touch '" << folder.string() << "/ended-'$$\n";
  }
  // The script must be executable, or spawning it fails instead of hanging.
  std::filesystem::permissions(folder / "regsvr", std::filesystem::perms::owner_all);
  EXPECT_FALSE(RegisterPlugins(folder, std::chrono::milliseconds(300)));
  std::ofstream(go.string()).put('\n');
  // Once let go, both runs end, so nothing outlives the test.
  EXPECT_TRUE(WaitUntil([&] {
    int ended = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      ended += entry.path().filename().string().starts_with("ended-");
    // Two ended- files show that both runs RegisterPlugins started have finished, so no child
    // process is still waiting when the folder is removed.
    return ended == 2;
  }));
  std::error_code ec;
  // The error_code overload keeps a failed cleanup from throwing out of the test.
  std::filesystem::remove_all(folder, ec);
}

TEST_F(ClassRegistry, ALibraryCanUnloadOnlyWhenNoObjectIsAlive) {
  ASSERT_EQ(RunRegsvr({"/s", LibraryPath("libgateway.so")}), 0);
  // The gateway is registered too, because Spoolax objects cannot be created without the hub (see
  // PluginCreationNeedsTheHubRegistered).
  ASSERT_EQ(RunRegsvr({"/s", LibraryPath("libspoolax.so")}), 0);
  void* library = dlopen(LibraryPath("libspoolax.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr);
  auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(library, "DllCanUnloadNow"));
  ASSERT_NE(canUnload, nullptr);
  // The library loaded here is the one CreateInstance uses, so the live-object count that
  // canUnload reports follows the object made below. With no live objects it reports S_OK.
  EXPECT_EQ(canUnload(), S_OK);
  {
    ComPtr<IUnknown> plugin;
    ASSERT_EQ(CreateInstance(kClsidSpoolax, kIidMediaObject, plugin.PutVoid()), S_OK);
    // S_FALSE while the plug-in object lives; leaving the block releases it and brings back S_OK.
    EXPECT_EQ(canUnload(), S_FALSE);
  }
  EXPECT_EQ(canUnload(), S_OK);
  dlclose(library);
}

TEST_F(ClassRegistry, RegsvrTakesABareFileNameFromTheCurrentFolder) {
  const auto previous = std::filesystem::current_path();
  // The current folder is changed only around the regsvr run and restored before any assertion, so
  // a failure never leaves it changed.
  std::filesystem::current_path(ProgramDir());
  const int status = RunRegsvr({"/s", "libgateway.so"});
  std::filesystem::current_path(previous);
  EXPECT_EQ(status, 0);
  // A bare file name is taken from the current folder, and the stored entry is its canonical path.
  EXPECT_EQ(FindClassLibrary(kClsidGateway),
            std::filesystem::canonical(ProgramDir() / "libgateway.so"));
}

TEST_F(ClassRegistry, PluginCreationNeedsTheHubRegistered) {
  ASSERT_EQ(RunRegsvr({"/s", LibraryPath("libspoolax.so")}), 0);
  ComPtr<IUnknown> plugin;
  // Spoolax itself is registered, yet creating it reports class-not-registered until the gateway
  // hub is registered as well.
  EXPECT_EQ(CreateInstance(kClsidSpoolax, kIidMediaObject, plugin.PutVoid()), REGDB_E_CLASSNOTREG);
  ASSERT_EQ(RunRegsvr({"/s", LibraryPath("libgateway.so")}), 0);
  EXPECT_EQ(CreateInstance(kClsidSpoolax, kIidMediaObject, plugin.PutVoid()), S_OK);
}

}  // namespace

// The installation registers the libraries into the machine root (regsvr run with the
// machine root's folder as the settings folder); a user who registered nothing uses those
// entries, and the user's own switch and enrolment win over them.
class MachineRoot : public ClassRegistry {
 protected:
  // The machine file is removed after the base SetUp, and TearDown undoes the steps in reverse
  // order.
  void SetUp() override {
    ClassRegistry::SetUp();
    Forget();
  }
  void TearDown() override {
    Forget();
    ClassRegistry::TearDown();
  }

  static std::filesystem::path MachineFile() {
    // The machine store keeps its entries in a single file; removing it forgets every
    // machine-level registration.
    return platform::RegistryStore::LocalMachine().File();
  }
  static void Forget() {
    std::error_code ec;
    std::filesystem::remove(MachineFile(), ec);
  }
  // regsvr as the installation runs it.
  static int InstallRegsvr(const char* library) {
    // Saves the settings folder, points it at the machine file's folder for the child process,
    // which inherits environ, and then restores it for the rest of the test.
    const std::string previous = std::getenv("TIVEL_CONFIG_DIR");
    ::setenv("TIVEL_CONFIG_DIR", MachineFile().parent_path().c_str(), 1);
    const int status = RunRegsvr({"/s", LibraryPath(library)});
    ::setenv("TIVEL_CONFIG_DIR", previous.c_str(), 1);
    return status;
  }
};

TEST_F(MachineRoot, AUserWhoRegisteredNothingUsesTheInstallationsEntries) {
  ASSERT_EQ(MachineFile().filename(), "registry");
  ASSERT_EQ(InstallRegsvr("libgateway.so"), 0);
  ASSERT_EQ(InstallRegsvr("libspoolax.so"), 0);
  // The user store has no CLSID key, so everything found below comes from the machine entries.
  ASSERT_FALSE(Store().KeyExists("CLSID"));

  auto plugins = ReadEnrolledDspPlugins();
  ASSERT_EQ(plugins.size(), 1u);
  EXPECT_EQ(plugins[0].clsid, kClsidSpoolax);
  EXPECT_TRUE(plugins[0].enabled);
  ComPtr<IUnknown> plugin;
  EXPECT_EQ(CreateInstance(kClsidSpoolax, kIidMediaObject, plugin.PutVoid()), S_OK);

  // The listener turned time-shift off: the user's switch wins over the machine's.
  ASSERT_TRUE(Store().WriteString(DspConfigKeyPath(kClsidSpoolax), "Enabled", "false"));
  // A switch written in the user's store overrides the enabled state that comes with the machine's
  // enrolment.
  EXPECT_EQ(ReadDspEnabled(kClsidSpoolax), false);
  plugins = ReadEnrolledDspPlugins();
  ASSERT_EQ(plugins.size(), 1u);
  EXPECT_FALSE(plugins[0].enabled);
}

// Spoolax is enrolled in both stores. The user's enrolment replaces the machine's instead of
// adding a second entry, so its name is the one listed.
TEST_F(MachineRoot, TheUsersOwnEnrolmentIsListedOnce) {
  ASSERT_EQ(InstallRegsvr("libspoolax.so"), 0);
  ASSERT_EQ(RunRegsvr({"/s", LibraryPath("libspoolax.so")}), 0);
  ASSERT_TRUE(Store().WriteString(std::string(kEffectsKey) + "\\" + GuidToString(kClsidSpoolax),
                                  "Name", "Spoolax of the user"));
  const auto plugins = ReadEnrolledDspPlugins();
  ASSERT_EQ(plugins.size(), 1u);
  EXPECT_EQ(plugins[0].name, "Spoolax of the user");
}
