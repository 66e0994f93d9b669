/*
 * Checks how the driver finds, loads and unloads the client library, using real files placed in a
 * temporary directory tree. The search tests set PATH, pass in or derive the other directories,
 * and compare the path found or the failure message. The load tests call LoadLibpq and UnloadLibpq
 * and look at the shared table Libpq, whose slots must be null after a failure or an unload. That
 * table outlives a single test, so the fixture's TearDown unloads whatever was left loaded.
 */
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

#include "common/messages.h"
#include "libpq/loader_internal.h"
#include "loader_tree.h"
#include "port/platform.h"
#include "system_libraries.h"

namespace bwk {
namespace {

namespace fs = std::filesystem;
using test_support::CalledSlotsFilled;

// Each kind meets a different end in the search: kLibpq is accepted, kOtherSoname is a real shared
// library under the wrong file name and gives kMsgLibpqWrongVersion, kText cannot be read as a
// library and gives kMsgLibpqInternal, and kDirectory is passed over.
enum class Fixture { kLibpq, kOtherSoname, kText, kDirectory };

// Each list macro expands to one addition per slot, 1 when filled and 0 when null. Optional slots
// count too, so a result of 0 means that nothing stayed behind.
int FilledSlots(const LibpqEntries& entries) {
  int filled = entries.PQnotifyFree != nullptr;
#define BWK_COUNT(name) filled += entries.name != nullptr;
  BWK_LIBPQ_HISTORIC_BEFORE_NOTIFYFREE(BWK_COUNT)
  BWK_LIBPQ_HISTORIC_AFTER_NOTIFYFREE(BWK_COUNT)
  BWK_LIBPQ_MODERN(BWK_COUNT)
#define BWK_COUNT_TYPED(name, type) filled += entries.name != nullptr;
  BWK_LIBPQ_OPTIONAL(BWK_COUNT_TYPED)
#undef BWK_COUNT_TYPED
#undef BWK_COUNT
  return filled;
}

class LoaderTest : public test_support::LoaderTree {
 protected:
  void SetUp() override {
    LoaderTree::SetUp();
    // A library path set in the caller's environment would come before the build directory in the
    // fallback list and change what the system search finds.
    libraryPath_.Set(std::nullopt);
  }

  // Creates `relative`/libpq.so.5 below the root as the given kind of file.
  void Place(const std::string& relative, Fixture kind) const {
    const fs::path directory = root_ / relative;
    const fs::path file = directory / kLibpqSoname;
    fs::create_directories(directory);
    switch (kind) {
      case Fixture::kLibpq:
        // copy_file throws when the target exists, so a directory takes one library file until
        // that file is removed or the tree is reset.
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

  test_support::ScopedVariable libraryPath_{platform::kLibraryPathVariable};
};

struct FindCase {
  const char* what;
  std::vector<std::pair<std::string, Fixture>> files;
  std::optional<std::string> pathVariable;
  std::vector<std::string> fallback;
  std::string found;  // empty when the search fails
  MessageId error;    // with `found` empty: the message the search fails with
  std::string errorArgument;
  std::vector<std::string> first = {};  // the library's and the program's directories
};

// Together the rows fix the order: the `first` directories, then PATH from left to right, then the
// fallback list. The first file of the right name decides, even when it is refused: with the C
// library in $/a, libpq in $/b and PATH $/a:$/b, the search ends at $/a with
// kMsgLibpqWrongVersion. Missing directories are passed over.
const FindCase kFindCases[] = {
    {"the current directory is never searched",
     {{"cwd", Fixture::kLibpq}, {"a", Fixture::kLibpq}},
     "$/a",
     {"$/std"},
     "$/a/libpq.so.5",
     {},
     ""},
    {"a library planted in the current directory is not loaded",
     {{"cwd", Fixture::kLibpq}},
     "$/a",
     {},
     "",
     kMsgLibpqNotFound,
     "libpq.so.5"},
    {"an empty element does not name the current directory",
     {{"cwd", Fixture::kLibpq}, {"a", Fixture::kLibpq}},
     ":$/a",
     {},
     "$/a/libpq.so.5",
     {},
     ""},
    {"the driver's own directory first",
     {{"own", Fixture::kLibpq}, {"prog", Fixture::kLibpq}, {"a", Fixture::kLibpq}},
     "$/a",
     {},
     "$/own/libpq.so.5",
     {},
     "",
     {"$/own", "$/prog"}},
    {"then the program's directory, before PATH",
     {{"prog", Fixture::kLibpq}, {"a", Fixture::kLibpq}},
     "$/a",
     {},
     "$/prog/libpq.so.5",
     {},
     "",
     {"$/own", "$/prog"}},
    {"a failing candidate beside the driver ends the search",
     {{"own", Fixture::kOtherSoname}, {"a", Fixture::kLibpq}},
     "$/a",
     {},
     "",
     kMsgLibpqWrongVersion,
     "$/own/libpq.so.5",
     {"$/own"}},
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
    {"another library in the current directory is passed over",
     {{"cwd", Fixture::kOtherSoname}, {"a", Fixture::kLibpq}},
     "$/a",
     {},
     "$/a/libpq.so.5",
     {},
     ""},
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
    // Files left from the row before could be found by this one or make Place throw.
    ResetTree();
    for (const auto& [directory, kind] : c.files) Place(directory, kind);
    SetPath(c.pathVariable);
    Result<std::string> found = FindLibpqIn(LibpqFileName, Expand(c.first), Expand(c.fallback));
    EXPECT_EQ(found.Ok() ? *found : "", Expand(c.found));
    EXPECT_EQ(found.Failure().Message(),
              c.found.empty() ? FormatMessage(c.error, Expand(c.errorArgument)) : "");
  }
}

TEST_F(LoaderTest, UnreadableFirstCandidateFailsTheSearch) {
  // In the first case the text file is found on PATH. In the second $/b does not exist, so the
  // fallback list is used, and the text file in $/a ends the search before the good library in
  // $/std.
  const std::pair<const char*, std::vector<std::string>> cases[] = {{"$/a", {}},
                                                                    {"$/b", {"$/a", "$/std"}}};
  Place("a", Fixture::kText);
  Place("std", Fixture::kLibpq);
  for (const auto& [pathVariable, fallback] : cases) {
    SetPath(pathVariable);
    Result<std::string> found = FindLibpqIn(LibpqFileName, {}, Expand(fallback));
    EXPECT_FALSE(found.Ok()) << pathVariable;
    EXPECT_EQ(found.Failure().Message(), FormatMessage(kMsgLibpqInternal, "libpq.so.5"));
  }
}

TEST_F(LoaderTest, TruncatedLibraryFailsTheLoad) {
  Place("a", Fixture::kLibpq);
  // 100 bytes keep the 64-byte header of a 64-bit ELF file but cut off nearly everything it refers
  // to, so the file begins like a library and still cannot be loaded.
  fs::resize_file(root_ / "a" / kLibpqSoname, 100);
  SetPath("$/a");
  EXPECT_EQ(LoadLibpq().Message(), FormatMessage(kMsgLibpqInternal, "libpq.so.5"));
  EXPECT_EQ(FilledSlots(Libpq), 0);
}

TEST_F(LoaderTest, EmptyNameReportsTheDefaultName) {
  SetPath(std::nullopt);
  EXPECT_EQ(FindLibpqIn("", {}, {}).Failure().Message(),
            FormatMessage(kMsgLibpqNotFound, "libpq.so.5"));
}

TEST_F(LoaderTest, LibraryPlacesStartWithLdLibraryPath) {
  libraryPath_.Set(Expand("$/p::$/q"));
  // The two colons enclose an empty element, which keeps its place as an empty string. The build
  // directory follows the variable's directories, and the standard ones come last.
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
  Result<std::string> found = FindLibpq(LibpqFileName);
  ASSERT_TRUE(found.Ok()) << found.Failure().Message();
  EXPECT_EQ(*found, platform::JoinPath(BWK_LIBPQ_BUILD_DIR, "libpq.so.5"));

  // Now the variable's directory comes before the build directory, so the C library there ends a
  // search that succeeded a moment ago.
  Place("x", Fixture::kOtherSoname);
  libraryPath_.Set(Expand("$/x"));
  found = FindLibpq(LibpqFileName);
  EXPECT_FALSE(found.Ok());
  EXPECT_EQ(found.Failure().Message(),
            FormatMessage(kMsgLibpqWrongVersion, Expand("$/x/libpq.so.5")));
}

TEST_F(LoaderTest, LoadsOnceAndUnloadsCompletely) {
  EXPECT_EQ(LibpqFileName, "libpq.so.5");
  Place("a", Fixture::kLibpq);
  SetPath("$/a");
  const Status loaded = LoadLibpq();
  ASSERT_TRUE(loaded.Ok()) << loaded.Message();
  EXPECT_TRUE(CalledSlotsFilled(Libpq));
  const auto connect = Libpq.PQconnectdb;

  // A loaded library is not looked for again.
  fs::remove(root_ / "a" / kLibpqSoname);
  // The file is gone, so a new search could not find this copy; the unchanged function address
  // shows that the library in memory was kept. The removal also clears the way for the next Place
  // call.
  EXPECT_TRUE(LoadLibpq().Ok());
  EXPECT_EQ(Libpq.PQconnectdb, connect);

  EXPECT_TRUE(UnloadLibpq().Ok());
  EXPECT_EQ(FilledSlots(Libpq), 0);

  // After unloading, the next load searches again.
  Place("a", Fixture::kOtherSoname);
  // The refusal shows that a new search took place: had the library still counted as loaded, this
  // call would succeed as the second one did.
  const Status refused = LoadLibpq();
  EXPECT_FALSE(refused.Ok());
  EXPECT_EQ(refused.Message(), FormatMessage(kMsgLibpqWrongVersion, Expand("$/a/libpq.so.5")));
}

TEST_F(LoaderTest, UnloadWithNothingLoadedSucceeds) {
  // TearDown relies on this, since it unloads after each test whether or not the test loaded
  // anything.
  EXPECT_TRUE(UnloadLibpq().Ok());
  EXPECT_EQ(FilledSlots(Libpq), 0);
}

TEST_F(LoaderTest, GivenPathThatCannotBeUsed) {
  Place("t", Fixture::kText);
  struct Case {
    std::string path;
    std::string error;
  };
  const std::string cLibrary = test_support::CLibraryPath();
  const std::string text = Expand("$/t/libpq.so.5");
  // Opening the file directly first yields the system's own reason to compare with. Without a
  // failed dlopen, dlerror may return null, from which no std::string can be built.
  ASSERT_EQ(::dlopen(text.c_str(), RTLD_NOW | RTLD_LOCAL), nullptr);
  const std::string reason = ::dlerror();
  const Case cases[] = {
      // The file is there: the system's reason says why it did not load.
      {text, "LIBPQ library [" + text + "] was found but could not be loaded: " + reason},
      {Expand("$/missing/libpq.so.5"), std::string(MessageText(kMsgLibpqNotLoadable))},
      // Loads, but lacks the entry points the driver calls.
      {cLibrary, FormatMessage(kMsgLibpqInternal, cLibrary)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Status loaded = LoadLibpq(c.path);
    EXPECT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.Message(), c.error);
    EXPECT_EQ(FilledSlots(Libpq), 0);
  }
  // Nothing stayed half loaded: a good file loads next.
  EXPECT_TRUE(LoadLibpq(test_support::RealLibpqPath()).Ok());
  EXPECT_TRUE(CalledSlotsFilled(Libpq));
}

TEST_F(LoaderTest, OptionalEntryPointsFollowTheLibrary) {
  // A library without an optional entry point loads, and its slot stays
  // null; one that has it fills the slot.
  const std::string real = test_support::RealLibpqPath();
  ASSERT_TRUE(LoadLibpq(real).Ok());
  // Opening the same file again gives the copy already in memory, so the addresses can be
  // compared. If this libpq lacks the function, both sides are null and the test still holds.
  void* own = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(Libpq.PQsetChunkedRowsMode),
            dlsym(own, "PQsetChunkedRowsMode"));
  dlclose(own);
}

TEST_F(LoaderTest, ConcurrentFirstLoadsOpenTheLibraryOnce) {
  Place("a", Fixture::kLibpq);
  // Set before any thread starts, because changing the environment while another thread reads it
  // is a data race.
  SetPath("$/a");
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  // Elements are int and not bool, because vector<bool> packs its elements into shared storage and
  // the threads would race when writing their results.
  std::vector<int> loaded(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      loaded[i] = LoadLibpq().Ok();
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(loaded, std::vector<int>(kThreads, 1));
  EXPECT_TRUE(CalledSlotsFilled(Libpq));

  // One unload releases the only reference the loader took.
  EXPECT_TRUE(UnloadLibpq().Ok());
  const std::string file = (root_ / "a" / kLibpqSoname).string();
  // RTLD_NOLOAD returns a handle only if the library is still in memory. Had the threads taken two
  // references, one unload would leave one, and the handle would not be null.
  void* still = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(still, nullptr);
  if (still) ::dlclose(still);
}

}  // namespace
}  // namespace bwk
