// The shell the lost-server tests stop and start their clusters with: the
// command's exit status comes back, its files are where this process looks,
// and a command that hangs is ended at its timeout rather than holding the
// suite.
#include "tests/support/linux_shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace bwk::test {
namespace {

class LinuxShell : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LinuxShellAvailable()) GTEST_SKIP() << "no Linux shell here";
  }
};

TEST_F(LinuxShell, ExitStatusComesBack) {
  EXPECT_EQ(RunLinuxShell("true", std::chrono::seconds(30)), 0);
  EXPECT_EQ(RunLinuxShell("exit 3", std::chrono::seconds(30)), 3);
  EXPECT_NE(RunLinuxShell("/nonexistent/program", std::chrono::seconds(30)), 0);
}

TEST_F(LinuxShell, WritesInTheScratchDirectoryReachThisProcess) {
  ScratchDirectory dir("bwkshelltest");
  ASSERT_EQ(RunLinuxShell("printf \"it's here\" >" + ShellQuoted(dir.ShellPath() + "/out"),
                          std::chrono::seconds(30)),
            0);
  std::ifstream in(std::filesystem::path(dir.LocalPath()) / "out");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "it's here");
}

TEST_F(LinuxShell, ACommandThatHangsEndsAtItsTimeout) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunLinuxShell("sleep 60", std::chrono::seconds(2)), 124);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace bwk::test
