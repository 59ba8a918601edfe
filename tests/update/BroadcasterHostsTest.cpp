/*
 * Checks that BroadcasterHosts reads each server address from the broadcaster section of an ini
 * file without trailing slashes. It also checks that BroadcasterHosts::File takes the path from
 * TIVEL_BROADCASTER and otherwise falls back to broadcaster.ini in the build's program folder.
 */
#include "BroadcasterHosts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>

#include "Studio.h"

namespace {

TEST(BroadcasterHostsTest, ReadsEveryHostWithoutATrailingSlash) {
  Studio studio;
  const auto folder = studio.NewTempFolder("hosts");
  std::ofstream(folder / "b.ini") << "[Other]\r\nWebServer=http://wrong\r\n"
                                  << "[broadcaster]\r\n"
                                  << "WebServer = http://web:1/\r\nLoginServer=https://login:2\r\n"
                                  << "PlayerWebServer=http://player:3\r\n"
                                  << "UpdateServer=http://update:4//\r\nAdServer=http://ad:5\r\n"
                                  << "HelpServer=http://help:6\r\nMediaServer=mms://media:7\r\n";
  const BroadcasterHosts hosts(folder / "b.ini");
  EXPECT_EQ(hosts.WebServer(), "http://web:1");
  EXPECT_EQ(hosts.LoginServer(), "https://login:2");
  EXPECT_EQ(hosts.PlayerWebServer(), "http://player:3");
  EXPECT_EQ(hosts.UpdateServer(), "http://update:4");
  EXPECT_EQ(hosts.AdServer(), "http://ad:5");
  EXPECT_EQ(hosts.HelpServer(), "http://help:6");
  EXPECT_EQ(hosts.MediaServer(), "mms://media:7");
}

TEST(BroadcasterHostsTest, TheEnvironmentNamesTheFileElseTheProgramFolderHasIt) {
  Studio studio;
  ASSERT_TRUE(studio.Running());
  const char* env = std::getenv("TIVEL_BROADCASTER");
  const std::optional<std::string> before = env ? std::optional<std::string>(env) : std::nullopt;
  // Unset first so the fallback path is what File() returns. The earlier value is put back at the
  // end because the variable is shared with every later test in the process.
  unsetenv("TIVEL_BROADCASTER");
  EXPECT_EQ(BroadcasterHosts::File(), BuildProgramDir() / "broadcaster.ini");
  setenv("TIVEL_BROADCASTER", studio.BroadcasterIni().c_str(), 1);
  EXPECT_EQ(BroadcasterHosts::File(), studio.BroadcasterIni());
  // With no file given, the hosts come from the file File() names, here the studio's ini, whose
  // update server is the studio's base URL.
  EXPECT_EQ(BroadcasterHosts().UpdateServer(), studio.BaseUrl());
  if (before)
    setenv("TIVEL_BROADCASTER", before->c_str(), 1);
  else
    unsetenv("TIVEL_BROADCASTER");
}

}  // namespace
