/*
 * Checks the platform layer against the real system: files and links in a temporary directory,
 * variables in the process's own environment, and the directories of the running test program. One
 * test starts the program again through the dynamic loader, using an environment variable to tell
 * the child from the parent. The tests that change the file system or the environment undo it at
 * their end, since they share both with the rest of the process.
 */
#include "port/platform.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace bwk::platform {
namespace {

namespace fs = std::filesystem;

TEST(PlatformTest, RegularFileExists) {
  const fs::path dir = fs::path(::testing::TempDir()) / "bwk-platform-test";
  // Clears what an interrupted run left behind; create_symlink throws if the link already exists.
  fs::remove_all(dir);
  fs::create_directories(dir / "subdir");
  // The unnamed stream is closed at the end of the statement, so the file is complete before it is
  // looked at.
  std::ofstream(dir / "file") << "x";
  fs::create_symlink(dir / "file", dir / "link");
  fs::create_symlink(dir / "gone", dir / "dangling");
  // A link counts as what it points to: the one to a file is true, the one to nothing is false. A
  // directory exists but is not a regular file.
  const std::pair<const char*, bool> cases[] = {
      {"file", true}, {"link", true}, {"subdir", false}, {"dangling", false}, {"missing", false}};
  for (const auto& [name, exists] : cases) {
    EXPECT_EQ(RegularFileExists((dir / name).string()), exists) << name;
  }
  fs::remove_all(dir);
}

TEST(PlatformTest, JoinPathPutsOneDelimiter) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/lib", "/usr/lib/libpq.so.5"},
      {"/usr/lib/", "/usr/lib/libpq.so.5"},
      {"/", "/libpq.so.5"},
      {".", "./libpq.so.5"},
  };
  for (const auto& [directory, joined] : cases) {
    EXPECT_EQ(JoinPath(directory, "libpq.so.5"), joined);
  }
}

// Empty and unset must stay apart: a variable set to "" gives an optional holding "", an unset one
// gives nullopt.
TEST(PlatformTest, ReadEnvironmentTellsUnsetFromEmpty) {
  ::setenv("BWK_PLATFORM_TEST", "", 1);
  EXPECT_EQ(ReadEnvironment("BWK_PLATFORM_TEST"), std::optional<std::string>(""));
  ::setenv("BWK_PLATFORM_TEST", "a:b", 1);
  EXPECT_EQ(ReadEnvironment("BWK_PLATFORM_TEST"), std::optional<std::string>("a:b"));
  ::unsetenv("BWK_PLATFORM_TEST");
  EXPECT_EQ(ReadEnvironment("BWK_PLATFORM_TEST"), std::nullopt);
}

TEST(PlatformTest, ModuleDirectoriesNameTheTestProgram) {
  // The unit tests link the driver's layers statically, so the library's
  // directory is the program's own.
  const std::string program = ProgramDirectory();
  ASSERT_FALSE(program.empty());
  EXPECT_TRUE(fs::exists(fs::path(program) / "bwk_unit_tests")) << program;
  EXPECT_EQ(LibraryDirectory(), program);
}

#if defined(__x86_64__) && !defined(__ILP32__)
// Run as "ld.so PROGRAM", the process's file is the dynamic loader in the
// system's library directory; taking that for the program's directory would
// put the system's client library before the ones PATH names.
TEST(PlatformTest, AProgramRunByTheLoaderByHandHasNoProgramDirectory) {
  // Only the child has this variable. The early return also keeps it from starting a child of its
  // own, and so on without end.
  if (ReadEnvironment("BWK_RUN_BY_LOADER")) {
    EXPECT_EQ(ProgramDirectory(), "");
    return;
  }
  // Read in the parent, where the link names the test program; in the child it would name the
  // loader.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  // The filter repeats this test's name, so a rename has to change both for the child to run it.
  // The exit status is the only thing that comes back, as the child's output is discarded.
  const std::string command =
      "BWK_RUN_BY_LOADER=1 /lib64/ld-linux-x86-64.so.2 '" + self +
      "' --gtest_filter=PlatformTest.AProgramRunByTheLoaderByHandHasNoProgramDirectory "
      ">/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(PlatformTest, StandardLibraryDirectoriesOnDebian) {
  // Comparing vectors checks the order as well, with the local directory ahead of the system's.
  const std::vector<std::string> expected = {"/usr/local/lib", "/usr/lib/x86_64-linux-gnu",
                                             "/usr/lib"};
  EXPECT_EQ(StandardLibraryDirectories(), expected);
}
#endif

}  // namespace
}  // namespace bwk::platform
