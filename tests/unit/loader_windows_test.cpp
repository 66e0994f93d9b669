// The client-library loader on Windows, with real DLLs under Wine: the
// search order, the version resource check and loading. The fixtures are the
// libpq.dll beside this program and the small DLLs of loader_fixtures/,
// built with version resources of another release, of another product, with
// the strings under another language, and with none at all.
#include <windows.h>
// windows.h names a system function FormatMessage by a macro; these tests
// mean the driver's own (common/messages.h).
#undef FormatMessage

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/messages.h"
#include "libpq/loader.h"
#include "libpq/loader_internal.h"
#include "loader_tree.h"
#include "port/platform.h"

namespace bwk {
namespace {

namespace fs = std::filesystem;
using test_support::CalledSlotsFilled;

enum class Fixture {
  kLibpq,
  kOtherRelease,
  kOtherProduct,
  kOtherLanguage,
  kNoVersion,
  kNeedsAbsent,
  kDirectory
};

fs::path ProgramPath() {
  return fs::path(platform::ProgramDirectory());
}

fs::path FixturePath(Fixture kind) {
  const fs::path fixtures = ProgramPath() / "loader_fixtures";
  switch (kind) {
    case Fixture::kOtherRelease:
      return fixtures / "other_release.dll";
    case Fixture::kOtherProduct:
      return fixtures / "other_product.dll";
    case Fixture::kOtherLanguage:
      return fixtures / "other_language.dll";
    case Fixture::kNoVersion:
      return fixtures / "no_version.dll";
    case Fixture::kNeedsAbsent:
      return fixtures / "needs_absent.dll";
    default:
      return ProgramPath() / "libpq.dll";
  }
}

// The system's text for an error code, as the loader reports it.
std::string SystemText(DWORD code) {
  char text[512] = {};
  const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, text, sizeof text, nullptr);
  std::string reason(text, n);
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return reason;
}

class LoaderWindowsTest : public test_support::LoaderTree {
 protected:
  // Creates `relative`\libpq.dll below the root as the given kind of file.
  // The real library takes the OpenSSL DLLs it was built with along.
  void Place(const std::string& relative, Fixture kind) const {
    const fs::path directory = root_ / relative;
    fs::create_directories(directory);
    if (kind == Fixture::kDirectory) {
      fs::create_directory(directory / "libpq.dll");
      return;
    }
    fs::copy_file(FixturePath(kind), directory / "libpq.dll");
    if (kind != Fixture::kLibpq) return;
    for (const auto& entry : fs::directory_iterator(ProgramPath())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("libssl", 0) == 0 || name.rfind("libcrypto", 0) == 0) {
        fs::copy_file(entry.path(), directory / name);
      }
    }
  }
};

TEST_F(LoaderWindowsTest, TheFileNameIsLibpqDll) {
  EXPECT_EQ(LibpqFileName, "libpq.dll");
}

TEST_F(LoaderWindowsTest, TheVersionResourceDecides) {
  struct Case {
    Fixture kind;
    bool accepted;
  };
  const Case cases[] = {
      {Fixture::kLibpq, true},
      {Fixture::kOtherRelease, false},
      {Fixture::kOtherProduct, false},
      {Fixture::kOtherLanguage, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FixturePath(c.kind).string());
    const Result<bool> accepted = CheckLibpqVersion(FixturePath(c.kind).string());
    ASSERT_TRUE(accepted.Ok()) << accepted.Failure().Message();
    EXPECT_EQ(*accepted, c.accepted);
  }
  const Result<bool> unreadable = CheckLibpqVersion(FixturePath(Fixture::kNoVersion).string());
  EXPECT_FALSE(unreadable.Ok()) << "no failure for a file without version information";
  EXPECT_EQ(unreadable.Failure().Message(), FormatMessage(kMsgLibpqInternal, "libpq.dll"));
}

struct FindCase {
  const char* what;
  std::vector<std::pair<std::string, Fixture>> files;
  std::optional<std::string> pathVariable;
  std::string found;  // empty when the search fails
  MessageId error;    // with `found` empty: the message the search fails with
  std::string errorArgument;
  std::vector<std::string> first = {};  // the driver's and the program's directories
};

const FindCase kFindCases[] = {
    {"a library planted in the current directory is not loaded",
     {{"cwd", Fixture::kLibpq}},
     "$/a",
     "",
     kMsgLibpqNotFound,
     "libpq.dll",
     {"$/own", "$/prog"}},
    {"the driver's own directory first",
     {{"own", Fixture::kLibpq}, {"prog", Fixture::kLibpq}, {"a", Fixture::kLibpq}},
     "$/a",
     "$/own/libpq.dll",
     {},
     "",
     {"$/own", "$/prog"}},
    {"then the program's directory, before PATH",
     {{"prog", Fixture::kLibpq}, {"a", Fixture::kLibpq}},
     "$/a",
     "$/prog/libpq.dll",
     {},
     "",
     {"$/own", "$/prog"}},
    {"a refused candidate beside the driver ends the search",
     {{"own", Fixture::kOtherRelease}, {"a", Fixture::kLibpq}},
     "$/a",
     "",
     kMsgLibpqWrongVersion,
     "$/own/libpq.dll",
     {"$/own"}},
    {"later PATH element", {{"a", Fixture::kLibpq}}, "$/b;$/a", "$/a/libpq.dll", {}, ""},
    {"element ending in a backslash", {{"a", Fixture::kLibpq}}, "$/a/", "$/a/libpq.dll", {}, ""},
    {"empty elements are kept and name no directory",
     {{"cwd", Fixture::kLibpq}, {"a", Fixture::kLibpq}},
     ";;$/a;",
     "$/a/libpq.dll",
     {},
     ""},
    {"first candidate decides though a later one passes",
     {{"a", Fixture::kOtherProduct}, {"b", Fixture::kLibpq}},
     "$/a;$/b",
     "",
     kMsgLibpqWrongVersion,
     "$/a/libpq.dll"},
    {"another release is refused by name",
     {{"a", Fixture::kOtherRelease}},
     "$/a",
     "",
     kMsgLibpqWrongVersion,
     "$/a/libpq.dll"},
    {"a directory named libpq.dll is no candidate",
     {{"a", Fixture::kDirectory}, {"b", Fixture::kLibpq}},
     "$/a;$/b",
     "$/b/libpq.dll",
     {},
     ""},
    {"PATH unset: nothing is searched",
     {{"cwd", Fixture::kLibpq}, {"own", Fixture::kLibpq}},
     std::nullopt,
     "",
     kMsgLibpqNotFound,
     "libpq.dll",
     {"$/own"}},
    {"empty PATH counts as unset",
     {{"own", Fixture::kLibpq}},
     "",
     "",
     kMsgLibpqNotFound,
     "libpq.dll",
     {"$/own"}},
    {"nothing anywhere", {}, "$/a;$/b", "", kMsgLibpqNotFound, "libpq.dll", {"$/own"}},
};

TEST_F(LoaderWindowsTest, FindsTheFirstCandidate) {
  for (const auto& c : kFindCases) {
    SCOPED_TRACE(c.what);
    ResetTree();
    for (const auto& [directory, kind] : c.files) Place(directory, kind);
    SetPath(c.pathVariable);
    const Result<std::string> found = FindLibpqIn(LibpqFileName, Expand(c.first), {});
    EXPECT_EQ(found.Ok() ? *found : "", Expand(c.found));
    EXPECT_EQ(found.Failure().Message(),
              c.found.empty() ? FormatMessage(c.error, Expand(c.errorArgument)) : "");
  }
}

TEST_F(LoaderWindowsTest, FileWithoutVersionInformationFailsTheSearch) {
  Place("a", Fixture::kNoVersion);
  Place("b", Fixture::kLibpq);
  SetPath("$/a;$/b");
  const Result<std::string> found = FindLibpqIn(LibpqFileName, {}, {});
  EXPECT_FALSE(found.Ok()) << "no failure for a file without version information";
  EXPECT_EQ(found.Failure().Message(), FormatMessage(kMsgLibpqInternal, "libpq.dll"));
}

TEST_F(LoaderWindowsTest, FirstPlacesAreTheDriversAndTheProgramsDirectories) {
  // The unit tests link the driver's layers, so both are this program's.
  const std::vector<std::string> expected = {platform::ProgramDirectory(),
                                             platform::ProgramDirectory()};
  EXPECT_EQ(LibpqFirstDirectories(), expected);
  EXPECT_TRUE(LibpqFallbackDirectories().empty());
}

TEST_F(LoaderWindowsTest, RealSearchPassesOverALibraryPlantedInTheCurrentDirectory) {
  // A library in the current directory that would be refused, or would
  // raise, were it ever looked at; the one beside this program is found.
  Place("cwd", Fixture::kNoVersion);
  SetPath("$/a");
  const Result<std::string> found = FindLibpq(LibpqFileName);
  ASSERT_TRUE(found.Ok()) << found.Failure().Message();
  EXPECT_EQ(*found, platform::JoinPath(platform::ProgramDirectory(), "libpq.dll"));
  ASSERT_TRUE(LoadLibpq().Ok());
  EXPECT_TRUE(CalledSlotsFilled(Libpq));
}

TEST_F(LoaderWindowsTest, LoadsACopyWithItsOwnDependenciesAndUnloads) {
  Place("a", Fixture::kLibpq);
  const std::string file = Expand("$/a/libpq.dll");
  const Status loadedCopy = LoadLibpq(file);
  ASSERT_TRUE(loadedCopy.Ok()) << loadedCopy.Message();
  EXPECT_TRUE(CalledSlotsFilled(Libpq));
  HMODULE loaded = nullptr;
  EXPECT_TRUE(
      ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, file.c_str(), &loaded));
  EXPECT_TRUE(UnloadLibpq().Ok());
  EXPECT_FALSE(CalledSlotsFilled(Libpq));
}

TEST_F(LoaderWindowsTest, LoadingAfterTheFileWasDeletedFails) {
  Place("a", Fixture::kLibpq);
  SetPath("$/a");
  const Result<std::string> found = FindLibpqIn(LibpqFileName, {}, {});
  ASSERT_TRUE(found.Ok()) << found.Failure().Message();
  const std::string path = *found;
  ASSERT_EQ(path, Expand("$/a/libpq.dll"));
  fs::remove(path);
  const Status loaded = LoadLibpq(path);
  EXPECT_FALSE(loaded.Ok());
  EXPECT_EQ(loaded.Message(), MessageText(kMsgLibpqNotLoadable));
  EXPECT_FALSE(CalledSlotsFilled(Libpq));
}

TEST_F(LoaderWindowsTest, AFileThatNeedsAMissingDllSaysWhichDll) {
  // The file is there; a DLL it imports is nowhere the system looks.
  Place("a", Fixture::kNeedsAbsent);
  const std::string file = Expand("$/a/libpq.dll");
  const Status loaded = LoadLibpq(file);
  EXPECT_FALSE(loaded.Ok());
  EXPECT_EQ(loaded.Message(), "LIBPQ library [" + file +
                                  "] was found but could not be loaded: a library it needs, "
                                  "bwk_absent.dll, is missing (" +
                                  SystemText(ERROR_MOD_NOT_FOUND) + ").");
  EXPECT_FALSE(CalledSlotsFilled(Libpq));
  // Beside it, the same DLL imports nothing missing: the system's reason
  // is then another, and no DLL is named.
  fs::copy_file(ProgramPath().parent_path() / "tests" / "absent_dll" / "bwk_absent.dll",
                Expand("$/a/bwk_absent.dll"));
  const Status other = LoadLibpq(file);
  EXPECT_FALSE(other.Ok());
  EXPECT_EQ(other.Message(), FormatMessage(kMsgLibpqInternal, file));
}

TEST_F(LoaderWindowsTest, ALibraryWithoutLibpqsEntryPointsIsRefusedWhole) {
  // The fixture passes no version check, so only a given path loads it.
  Place("a", Fixture::kOtherRelease);
  const std::string file = Expand("$/a/libpq.dll");
  const Status loaded = LoadLibpq(file);
  EXPECT_FALSE(loaded.Ok());
  EXPECT_EQ(loaded.Message(), FormatMessage(kMsgLibpqInternal, file));
  EXPECT_FALSE(CalledSlotsFilled(Libpq));
  // Nothing stayed half loaded: the real one loads next.
  EXPECT_TRUE(LoadLibpq(FixturePath(Fixture::kLibpq).string()).Ok());
  EXPECT_TRUE(CalledSlotsFilled(Libpq));
}

}  // namespace
}  // namespace bwk
