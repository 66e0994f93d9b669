#include "libpq/loader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/messages.h"
#include "libpq/loader_internal.h"
#include "port/platform.h"
#include "system_libraries.h"

namespace bwk {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
 public:
  explicit ScopedVariable(const char* name)
      : name_(name), saved_(platform::ReadEnvironment(name)) {}
  ~ScopedVariable() { Set(saved_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

  void Set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

enum class Fixture { kLibpq, kOtherSoname, kText, kDirectory };

int FilledSlots(const LibpqEntries& entries) {
  int filled = entries.PQnotifyFree != nullptr;
#define BWK_COUNT(name) filled += entries.name != nullptr;
  BWK_LIBPQ_HISTORIC_BEFORE_NOTIFYFREE(BWK_COUNT)
  BWK_LIBPQ_HISTORIC_AFTER_NOTIFYFREE(BWK_COUNT)
  BWK_LIBPQ_MODERN(BWK_COUNT)
  BWK_LIBPQ_OPTIONAL(BWK_COUNT)
#undef BWK_COUNT
  return filled;
}

bool CalledSlotsFilled(const LibpqEntries& entries) {
#define BWK_PRESENT(name) &&entries.name != nullptr
  return true BWK_LIBPQ_CALLED(BWK_PRESENT);
#undef BWK_PRESENT
}

// Each test runs in a fresh directory tree whose "cwd" is the current
// directory; "$" in paths and variable values stands for the tree's root.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "bwk-loader-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    savedDirectory_ = fs::current_path();
    fs::create_directory(root_ / "cwd");
    fs::current_path(root_ / "cwd");
    libraryPath_.Set(std::nullopt);
  }

  // Empties the tree for the next case of a table.
  void ResetTree() {
    fs::current_path(root_);
    for (const auto& entry : fs::directory_iterator(root_)) fs::remove_all(entry.path());
    fs::create_directory(root_ / "cwd");
    fs::current_path(root_ / "cwd");
  }

  void TearDown() override {
    UnloadLibpq();
    fs::current_path(savedDirectory_);
    fs::remove_all(root_);
  }

  std::string Expand(const std::string& text) const {
    std::string result;
    for (char c : text) result += c == '$' ? root_.string() : std::string(1, c);
    return result;
  }

  std::vector<std::string> Expand(const std::vector<std::string>& texts) const {
    std::vector<std::string> result;
    for (const auto& text : texts) result.push_back(Expand(text));
    return result;
  }

  // Creates `relative`/libpq.so.5 below the root as the given kind of file.
  void Place(const std::string& relative, Fixture kind) const {
    const fs::path directory = root_ / relative;
    const fs::path file = directory / kLibpqSoname;
    fs::create_directories(directory);
    switch (kind) {
      case Fixture::kLibpq:
        fs::copy_file(test_support::RealLibpqPath(), file);
        break;
      case Fixture::kOtherSoname:
        fs::copy_file(test_support::CLibraryPath(), file);
        break;
      case Fixture::kText:
        std::ofstream(file) << "not a library\n";
        break;
      case Fixture::kDirectory:
        fs::create_directory(file);
        break;
    }
  }

  void SetPath(const std::optional<std::string>& value) {
    path_.Set(value ? std::optional(Expand(*value)) : std::nullopt);
  }

  fs::path root_;
  fs::path savedDirectory_;
  ScopedVariable path_{"PATH"};
  ScopedVariable libraryPath_{platform::kLibraryPathVariable};
};

struct FindCase {
  const char* what;
  std::vector<std::pair<std::string, Fixture>> files;
  std::optional<std::string> pathVariable;
  std::vector<std::string> fallback;
  std::string found;  // empty when the search fails
  MessageId error;    // with `found` empty: the message LibpqLastError holds
  std::string errorArgument;
};

const FindCase kFindCases[] = {
    {"current directory before PATH",
     {{"cwd", Fixture::kLibpq}, {"a", Fixture::kLibpq}},
     "$/a",
     {"$/std"},
     "./libpq.so.5",
     {},
     ""},
    {"later PATH element", {{"a", Fixture::kLibpq}}, "$/b:$/a", {}, "$/a/libpq.so.5", {}, ""},
    {"element ending in a delimiter",
     {{"a", Fixture::kLibpq}},
     "$/a/",
     {},
     "$/a/libpq.so.5",
     {},
     ""},
    {"empty elements", {{"a", Fixture::kLibpq}}, "::$/a:", {}, "$/a/libpq.so.5", {}, ""},
    {"first candidate decides though a later one passes",
     {{"a", Fixture::kOtherSoname}, {"b", Fixture::kLibpq}},
     "$/a:$/b",
     {},
     "",
     kMsgLibpqWrongVersion,
     "$/a/libpq.so.5"},
    {"other soname in the current directory",
     {{"cwd", Fixture::kOtherSoname}, {"a", Fixture::kLibpq}},
     "$/a",
     {},
     "",
     kMsgLibpqWrongVersion,
     "./libpq.so.5"},
    {"a directory is no candidate",
     {{"a", Fixture::kDirectory}, {"b", Fixture::kLibpq}},
     "$/a:$/b",
     {},
     "$/b/libpq.so.5",
     {},
     ""},
    {"PATH unset skips the current directory",
     {{"cwd", Fixture::kLibpq}, {"std", Fixture::kLibpq}},
     std::nullopt,
     {"$/std"},
     "$/std/libpq.so.5",
     {},
     ""},
    {"PATH unset and nothing in the library places",
     {{"cwd", Fixture::kLibpq}},
     std::nullopt,
     {"$/std"},
     "",
     kMsgLibpqNotFound,
     "libpq.so.5"},
    {"empty PATH counts as unset",
     {{"cwd", Fixture::kLibpq}},
     "",
     {},
     "",
     kMsgLibpqNotFound,
     "libpq.so.5"},
    {"library places in order when PATH has no candidate",
     {{"x", Fixture::kLibpq}, {"y", Fixture::kLibpq}},
     "$/a",
     {"$/w", "$/x", "$/y"},
     "$/x/libpq.so.5",
     {},
     ""},
    {"first library place candidate decides",
     {{"x", Fixture::kOtherSoname}, {"y", Fixture::kLibpq}},
     "$/a",
     {"$/x", "$/y"},
     "",
     kMsgLibpqWrongVersion,
     "$/x/libpq.so.5"},
    {"a failing PATH candidate ends the search",
     {{"a", Fixture::kOtherSoname}, {"std", Fixture::kLibpq}},
     "$/a",
     {"$/std"},
     "",
     kMsgLibpqWrongVersion,
     "$/a/libpq.so.5"},
    {"nothing anywhere", {}, "$/a", {"$/x"}, "", kMsgLibpqNotFound, "libpq.so.5"},
};

TEST_F(LoaderTest, FindsTheFirstCandidate) {
  for (const auto& c : kFindCases) {
    SCOPED_TRACE(c.what);
    ResetTree();
    for (const auto& [directory, kind] : c.files) Place(directory, kind);
    SetPath(c.pathVariable);
    LibpqLastError = "stale";
    std::string path = "stale";
    FindLibpqIn(LibpqFileName, Expand(c.fallback), path);
    EXPECT_EQ(path, Expand(c.found));
    EXPECT_EQ(LibpqLastError,
              c.found.empty() ? FormatMessage(c.error, Expand(c.errorArgument)) : "");
  }
}

TEST_F(LoaderTest, UnreadableFirstCandidateRaises) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {{"$/a", {}},
                                                                    {"$/b", {"$/a", "$/std"}}};
  Place("a", Fixture::kText);
  Place("std", Fixture::kLibpq);
  for (const auto& [pathVariable, fallback] : cases) {
    SetPath(pathVariable);
    LibpqLastError = "stale";
    std::string path;
    try {
      FindLibpqIn(LibpqFileName, Expand(fallback), path);
      ADD_FAILURE() << "no exception for " << pathVariable;
    } catch (const BWKException& e) {
      EXPECT_EQ(e.what(), FormatMessage(kMsgLibpqInternal, "libpq.so.5"));
    }
    EXPECT_EQ(LibpqLastError, "stale");
  }
}

TEST_F(LoaderTest, TruncatedLibraryRaisesThroughLoad) {
  Place("a", Fixture::kLibpq);
  fs::resize_file(root_ / "a" / kLibpqSoname, 100);
  SetPath("$/a");
  EXPECT_THROW(LoadLibpq(), BWKException);
  EXPECT_EQ(FilledSlots(Libpq), 0);
}

TEST_F(LoaderTest, EmptyNameReportsTheDefaultName) {
  SetPath(std::nullopt);
  std::string path;
  FindLibpqIn("", {}, path);
  EXPECT_EQ(LibpqLastError, FormatMessage(kMsgLibpqNotFound, "libpq.so.5"));
}

TEST_F(LoaderTest, LibraryPlacesStartWithLdLibraryPath) {
  libraryPath_.Set(Expand("$/p::$/q"));
  std::vector<std::string> expected = {Expand("$/p"), "", Expand("$/q"), BWK_LIBPQ_BUILD_DIR};
  for (const auto& directory : platform::StandardLibraryDirectories()) {
    expected.push_back(directory);
  }
  EXPECT_EQ(LibpqFallbackDirectories(), expected);
  libraryPath_.Set(std::nullopt);
  EXPECT_EQ(LibpqFallbackDirectories().front(), BWK_LIBPQ_BUILD_DIR);
}

TEST_F(LoaderTest, SystemSearchFindsTheInstalledLibrary) {
  SetPath("$/a");
  std::string path;
  FindLibpq(LibpqFileName, path);
  EXPECT_EQ(path, platform::JoinPath(BWK_LIBPQ_BUILD_DIR, "libpq.so.5"));

  Place("x", Fixture::kOtherSoname);
  libraryPath_.Set(Expand("$/x"));
  FindLibpq(LibpqFileName, path);
  EXPECT_EQ(path, "");
  EXPECT_EQ(LibpqLastError, FormatMessage(kMsgLibpqWrongVersion, Expand("$/x/libpq.so.5")));
}

TEST_F(LoaderTest, LoadsOnceAndUnloadsCompletely) {
  EXPECT_EQ(LibpqFileName, "libpq.so.5");
  Place("a", Fixture::kLibpq);
  SetPath("$/a");
  LibpqLastError = "stale";
  ASSERT_TRUE(LoadLibpq());
  EXPECT_TRUE(CalledSlotsFilled(Libpq));
  EXPECT_EQ(LibpqLastError, "");
  const auto connect = Libpq.PQconnectdb;

  // A loaded library is not looked for again.
  fs::remove(root_ / "a" / kLibpqSoname);
  EXPECT_TRUE(LoadLibpq());
  EXPECT_EQ(Libpq.PQconnectdb, connect);

  LibpqLastError = "stale";
  UnloadLibpq();
  EXPECT_EQ(FilledSlots(Libpq), 0);
  EXPECT_EQ(LibpqLastError, "");

  // After unloading, the next load searches again.
  Place("a", Fixture::kOtherSoname);
  EXPECT_FALSE(LoadLibpq());
  EXPECT_EQ(LibpqLastError, FormatMessage(kMsgLibpqWrongVersion, Expand("$/a/libpq.so.5")));
}

TEST_F(LoaderTest, UnloadWithNothingLoadedClearsTheError) {
  LibpqLastError = "stale";
  UnloadLibpq();
  EXPECT_EQ(LibpqLastError, "");
  EXPECT_EQ(FilledSlots(Libpq), 0);
}

TEST_F(LoaderTest, GivenPathThatCannotBeUsed) {
  Place("t", Fixture::kText);
  struct Case {
    std::string path;
    std::string error;
  };
  const std::string cLibrary = test_support::CLibraryPath();
  const Case cases[] = {
      {Expand("$/t/libpq.so.5"), std::string(MessageText(kMsgLibpqNotLoadable))},
      {Expand("$/missing/libpq.so.5"), std::string(MessageText(kMsgLibpqNotLoadable))},
      // Loads, but lacks the entry points the driver calls.
      {cLibrary, FormatMessage(kMsgLibpqInternal, cLibrary)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(LoadLibpq(c.path));
    EXPECT_EQ(LibpqLastError, c.error);
    EXPECT_EQ(FilledSlots(Libpq), 0);
  }
  // Nothing stayed half loaded: a good file loads next.
  EXPECT_TRUE(LoadLibpq(test_support::RealLibpqPath()));
  EXPECT_TRUE(CalledSlotsFilled(Libpq));
}

TEST_F(LoaderTest, ConcurrentFirstLoadsOpenTheLibraryOnce) {
  Place("a", Fixture::kLibpq);
  SetPath("$/a");
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  std::vector<int> loaded(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      loaded[i] = LoadLibpq();
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(loaded, std::vector<int>(kThreads, 1));
  EXPECT_TRUE(CalledSlotsFilled(Libpq));

  // One unload releases the only reference the loader took.
  UnloadLibpq();
  const std::string file = (root_ / "a" / kLibpqSoname).string();
  void* still = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(still, nullptr);
  if (still) ::dlclose(still);
}

}  // namespace
}  // namespace bwk
