// The Windows half of port/, under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "port/platform.h"

namespace bwk::platform {
namespace {

namespace fs = std::filesystem;

TEST(PlatformWindowsTest, RegularFileExists) {
  // The process id keeps test programs that run at the same time out of each other's directory.
  const fs::path dir =
      fs::temp_directory_path() / ("bwk-platform-" + std::to_string(::GetCurrentProcessId()));
  // Windows reuses process ids, so an earlier run that was cut short may have left a directory of
  // this name.
  fs::remove_all(dir);
  fs::create_directories(dir / "subdir");
  std::ofstream(dir / "file") << "x";
  // The directory exists, yet must give false: being there is not enough.
  const std::pair<const char*, bool> cases[] = {
      {"file", true}, {"subdir", false}, {"missing", false}};
  for (const auto& [name, exists] : cases) {
    EXPECT_EQ(RegularFileExists((dir / name).string()), exists) << name;
  }
  fs::remove_all(dir);
}

TEST(PlatformWindowsTest, JoinPathPutsOneBackslash) {
  // A backslash is added only if the directory does not already end in one. An empty directory
  // gets one too, which gives a path from the root of the current drive.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\lib", "C:\\lib\\libpq.dll"},
      {"C:\\lib\\", "C:\\lib\\libpq.dll"},
      {"", "\\libpq.dll"},
  };
  for (const auto& [directory, joined] : cases) {
    EXPECT_EQ(JoinPath(directory, "libpq.dll"), joined);
  }
}

TEST(PlatformWindowsTest, ReadEnvironmentTellsUnsetFromEmptyAndLong) {
  ::SetEnvironmentVariableA("BWK_PLATFORM_TEST", "");
  // GetEnvironmentVariable returns 0 for an empty value as well as for a missing one, so a length
  // of 0 alone does not tell them apart.
  EXPECT_EQ(ReadEnvironment("BWK_PLATFORM_TEST"), std::optional<std::string>(""));
  // Longer than any fixed buffer of MAX_PATH.
  const std::string long_value(5000, 'x');
  ::SetEnvironmentVariableA("BWK_PLATFORM_TEST", long_value.c_str());
  // The whole value must come back, neither cut off nor reported as unset.
  EXPECT_EQ(ReadEnvironment("BWK_PLATFORM_TEST"), long_value);
  ::SetEnvironmentVariableA("BWK_PLATFORM_TEST", nullptr);
  // Passing a null value to SetEnvironmentVariable deletes the variable, which also leaves the
  // environment as it was for later tests.
  EXPECT_EQ(ReadEnvironment("BWK_PLATFORM_TEST"), std::nullopt);
}

TEST(PlatformWindowsTest, ModuleDirectoriesNameTheTestProgram) {
  const std::string program = ProgramDirectory();
  ASSERT_FALSE(program.empty());
  EXPECT_TRUE(fs::exists(fs::path(program) / "bwk_unit_tests.exe")) << program;
  EXPECT_EQ(LibraryDirectory(), program);
  // On Windows there are no standard library directories to offer, so the list is empty.
  EXPECT_TRUE(StandardLibraryDirectories().empty());
}

TEST(PlatformWindowsTest, AnsiCodePageIsTheSystems) {
  // The expected value is asked of the system, so the test holds under any code page.
  EXPECT_EQ(AnsiCodePage(), std::optional<unsigned>(::GetACP()));
}

TEST(PlatformWindowsTest, VersionStringsOfTheClientLibrary) {
  // Needs a libpq.dll beside the test program.
  const std::string libpq = JoinPath(ProgramDirectory(), "libpq.dll");
  const auto strings = ReadVersionStrings(libpq, {"ProductName", "InternalName", "NoSuchName"});
  // Must stop the test here on failure, because the lines below dereference the optional.
  ASSERT_TRUE(strings.has_value());
  EXPECT_EQ(strings->at("ProductName"), "PostgreSQL");
  EXPECT_EQ(strings->at("InternalName"), "libpq");
  // A name the file lacks is left out of the map, not stored as empty. A file that cannot be found
  // gives no map at all, as the last check shows.
  EXPECT_EQ(strings->count("NoSuchName"), 0u);
  EXPECT_EQ(ReadVersionStrings(JoinPath(ProgramDirectory(), "missing.dll"), {"ProductName"}),
            std::nullopt);
}

}  // namespace
}  // namespace bwk::platform
