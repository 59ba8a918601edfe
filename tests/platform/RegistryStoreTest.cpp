/*
 * Tests a file-backed store of registry-style keys holding typed string and dword values. Values
 * written by one RegistryStore are read back by another on the same file, and names match without
 * regard to case and with either slash as separator. A store opened read-only refuses changes. The
 * file uses bracketed key lines and quoted name=value lines; damaged lines are skipped on reading.
 * Writes from two processes into one file both survive, and a file that cannot be read is never
 * replaced.
 */
#include "RegistryStore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "TestFolder.h"
#include "UnreadableFiles.h"

using platform::RegistryStore;

namespace {

constexpr char kKey[] = "Software\\Spoolax\\DSP Plugin";

TEST(RegistryStore, ValuesRoundTripThroughTheFile) {
  TestFolder dir;
  // false opens the store writable; the read-only test below passes true.
  RegistryStore store(dir / "registry", false);
  ASSERT_TRUE(store.WriteDword(kKey, "DelayTime", 300));
  ASSERT_TRUE(store.WriteString(kKey, "", "Spoolax Class"));
  // Quotes, backslashes and line breaks would otherwise end or break a quoted line in the file;
  // they must read back unchanged.
  ASSERT_TRUE(store.WriteString(kKey, "Odd", "quote \" back\\slash\nnew line\r"));

  RegistryStore reread(dir / "registry", false);
  EXPECT_EQ(reread.ReadDword(kKey, "DelayTime"), 300u);
  EXPECT_EQ(reread.ReadString(kKey, ""), "Spoolax Class");
  EXPECT_EQ(reread.ReadString(kKey, "Odd"), "quote \" back\\slash\nnew line\r");
}

TEST(RegistryStore, NamesMatchWithoutCaseAndSeparatorsAreTidied) {
  TestFolder dir;
  RegistryStore store(dir / "registry", false);
  ASSERT_TRUE(store.WriteString("Software\\Microsoft\\Run", "TivelPlayer2", "a"));
  // A trailing separator is dropped, and case is ignored in both the key path and the value name.
  EXPECT_EQ(store.ReadString("SOFTWARE\\microsoft\\run\\", "tivelplayer2"), "a");
  EXPECT_EQ(store.ReadString("Software/Microsoft/Run", "TIVELPLAYER2"), "a");
  // A second write under another spelling replaces the value instead of adding one.
  ASSERT_TRUE(store.WriteString("software\\MICROSOFT\\Run", "TIVELPLAYER2", "b"));
  EXPECT_EQ(store.ReadString("Software\\Microsoft\\Run", "TivelPlayer2"), "b");
}

TEST(RegistryStore, UnknownKeysAndValuesAndWrongTypesReadAsAbsent) {
  TestFolder dir;
  RegistryStore store(dir / "registry", false);
  EXPECT_FALSE(store.KeyExists(kKey));
  EXPECT_FALSE(store.ReadString(kKey, "Mode"));
  ASSERT_TRUE(store.WriteDword(kKey, "Mode", 1));
  // A dword is not returned by ReadString: a value of the wrong type reads as absent instead of
  // being converted.
  EXPECT_FALSE(store.ReadString(kKey, "Mode"));
  EXPECT_FALSE(store.ReadDword(kKey, "Other"));
  // A parent key does not see the values of its child.
  EXPECT_FALSE(store.ReadDword("Software\\Spoolax", "Mode"));
}

TEST(RegistryStore, DeleteKeyRemovesItsSubKeysOnly) {
  TestFolder dir;
  RegistryStore store(dir / "registry", false);
  ASSERT_TRUE(store.WriteString("CLSID\\{A}", "", "A"));
  ASSERT_TRUE(store.WriteString("CLSID\\{A}\\InprocServer32", "", "/lib/a.so"));
  ASSERT_TRUE(store.WriteString("CLSID\\{AB}", "", "AB"));
  // Only direct children are listed, in this order; the InprocServer32 grandchild is not.
  EXPECT_EQ(store.SubKeys("CLSID"), (std::vector<std::string>{"{A}", "{AB}"}));

  // The match ignores case but is not by prefix, so deleting {A} leaves {AB}.
  ASSERT_TRUE(store.DeleteKey("clsid\\{a}"));
  EXPECT_FALSE(store.KeyExists("CLSID\\{A}\\InprocServer32"));
  EXPECT_FALSE(store.KeyExists("CLSID\\{A}"));
  EXPECT_EQ(store.ReadString("CLSID\\{AB}", ""), "AB");
}

TEST(RegistryStore, ReadOnlyRootRefusesWritesAndLeavesTheFile) {
  TestFolder dir;
  ASSERT_TRUE(
      platform::WriteFileAtomically(dir / "machine", "[Software\\X]\n\"Version\"=\"10,0,0\"\n"));
  // Opened read-only, the store still reads a file written by hand in the same text format.
  RegistryStore machine(dir / "machine", true);
  EXPECT_EQ(machine.ReadString("Software\\X", "Version"), "10,0,0");
  EXPECT_FALSE(machine.WriteString("Software\\X", "Version", "7"));
  EXPECT_FALSE(machine.CreateKey("Software\\Y"));
  EXPECT_EQ(machine.ReadString("Software\\X", "Version"), "10,0,0");
}

TEST(RegistryStore, DamagedLinesAreSkipped) {
  TestFolder dir;
  ASSERT_TRUE(platform::WriteFileAtomically(
      dir / "registry",
      "\"orphan\"=\"x\"\n[K]\ngarbage\n\"a\"=dword:zz\n\"b\"=\"unclosed\n\"c\"=dword:10\n"
      "\"d\"=\"ok\"\n\x01\x02\xff\n"));
  // Each damaged line is skipped on its own: a value before any key, a line without '=', a bad
  // dword, an unclosed string and raw control bytes. The good lines after them still load.
  RegistryStore store(dir / "registry", false);
  EXPECT_FALSE(store.ReadDword("K", "a"));
  EXPECT_FALSE(store.ReadString("K", "b"));
  // Dword values are hex, so dword:10 reads as 16.
  EXPECT_EQ(store.ReadDword("K", "c"), 16u);
  EXPECT_EQ(store.ReadString("K", "d"), "ok");
}

// Both processes rewrite the same file, and all 80 values must remain, so each write has to keep
// what the other process wrote.
TEST(RegistryStore, WritersInTwoProcessesLoseNothing) {
  TestFolder dir;
  constexpr int kWrites = 40;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RegistryStore store(dir / "registry", false);
    for (int i = 0; i < kWrites; ++i) store.WriteDword("Child", "v" + std::to_string(i), i);
    // _exit ends the child before its copy of dir goes out of scope and removes the folder, and
    // without running exit handlers.
    _exit(0);
  }
  RegistryStore store(dir / "registry", false);
  for (int i = 0; i < kWrites; ++i) store.WriteDword("Parent", "v" + std::to_string(i), i);
  int status = 0;
  waitpid(child, &status, 0);
  for (int i = 0; i < kWrites; ++i) {
    EXPECT_EQ(store.ReadDword("Child", "v" + std::to_string(i)), static_cast<uint32_t>(i));
    EXPECT_EQ(store.ReadDword("Parent", "v" + std::to_string(i)), static_cast<uint32_t>(i));
  }
}

}  // namespace

namespace {

// Each unreadable file (a link to itself, or a mode-0 file when not running as root) must refuse
// both writes and leave its fingerprint unchanged.
TEST(RegistryStore, AStoreThatCannotBeReadIsNotReplaced) {
  TestFolder dir;
  const auto files =
      MakeUnreadableFiles(dir.Path(), "[Software\\Spoolax\\DSP Plugin]\n\"Mode\"=dword:00000001\n");
  ASSERT_FALSE(files.empty());
  for (const UnreadableFile& file : files) {
    SCOPED_TRACE(file.name);
    const std::string before = Fingerprint(file.path);
    RegistryStore store(file.path, false);
    EXPECT_FALSE(store.WriteDword(kKey, "Mode", 0));
    EXPECT_FALSE(store.CreateKey("Software\\Y"));
    // Fingerprint covers a link's target or a file's bytes, so a replaced or rewritten file would
    // show up here.
    EXPECT_EQ(Fingerprint(file.path), before);
  }
}

}  // namespace
