/*
 * Gives each loader test a temporary tree to place files in and puts the process back afterwards.
 * SetUp makes the tree's "cwd" the current directory; TearDown unloads the library, goes back and
 * deletes the tree. PATH returns to its old value when the fixture is destroyed. Expand turns the
 * short paths of a test into real ones.
 */
#include "loader_tree.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#endif

#include <random>

#include "port/platform.h"

namespace bwk::test_support {

namespace fs = std::filesystem;

ScopedVariable::ScopedVariable(const char* name)
    : name_(name), saved_(platform::ReadEnvironment(name)) {}

ScopedVariable::~ScopedVariable() {
  // With nothing saved, this removes the variable.
  Set(saved_);
}

void ScopedVariable::Set(const std::optional<std::string>& value) {
#ifdef _WIN32
  ::SetEnvironmentVariableA(name_, value ? value->c_str() : nullptr);
#else
  if (value) {
    ::setenv(name_, value->c_str(), 1);
  } else {
    ::unsetenv(name_);
  }
#endif
}

bool CalledSlotsFilled(const LibpqEntries& entries) {
#define BWK_PRESENT(name) &&entries.name != nullptr
  // The leading true gives the first && of the expansion a left operand.
  return true BWK_LIBPQ_CALLED(BWK_PRESENT);
#undef BWK_PRESENT
}

void LoaderTree::SetUp() {
  // A random name: tests of two runs at once never share a tree.
  std::random_device random;
  const std::string name = "bwk-loader-" + std::to_string(random()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  root_ = fs::temp_directory_path() / name;
  ASSERT_TRUE(fs::create_directory(root_)) << root_;
  // Recorded only after the root was created, so an empty value tells TearDown that it has no tree
  // to remove.
  savedDirectory_ = fs::current_path();
  fs::create_directory(root_ / "cwd");
  fs::current_path(root_ / "cwd");
}

void LoaderTree::ResetTree() {
  // The current directory must lie outside what is removed; Windows refuses to delete it.
  fs::current_path(root_);
  for (const auto& entry : fs::directory_iterator(root_)) fs::remove_all(entry.path());
  fs::create_directory(root_ / "cwd");
  fs::current_path(root_ / "cwd");
}

void LoaderTree::TearDown() {
  UnloadLibpq().IgnoreError();
  if (savedDirectory_.empty()) return;  // SetUp failed before changing it
  fs::current_path(savedDirectory_);
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string LoaderTree::Expand(const std::string& text) const {
  std::string result;
  for (char c : text) {
    // With the root /tmp/t, "$/a:$/b" becomes "/tmp/t/a:/tmp/t/b".
    if (c == '$') {
      result += root_.string();
    } else {
      result += c == '/' ? static_cast<char>(fs::path::preferred_separator) : c;
    }
  }
  return result;
}

std::vector<std::string> LoaderTree::Expand(const std::vector<std::string>& texts) const {
  std::vector<std::string> result;
  for (const auto& text : texts) result.push_back(Expand(text));
  return result;
}

void LoaderTree::SetPath(const std::optional<std::string>& value) {
  path_.Set(value ? std::optional(Expand(*value)) : std::nullopt);
}

}  // namespace bwk::test_support
