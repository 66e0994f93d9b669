// What the loader tests of both platforms share: a directory tree of their
// own for each test, environment variables put back afterwards, and the
// check that the entry points the driver calls were resolved.
#ifndef BWK_TESTS_UNIT_LOADER_TREE_H
#define BWK_TESTS_UNIT_LOADER_TREE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "libpq/loader.h"

namespace bwk::test_support {

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
 public:
  explicit ScopedVariable(const char* name);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

  // Sets the variable, or removes it for nothing.
  void Set(const std::optional<std::string>& value);

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// Whether every entry point that the driver calls is filled.
bool CalledSlotsFilled(const LibpqEntries& entries);

// Each test runs in a fresh directory tree whose "cwd" is the current
// directory. In the paths and variable values a test writes, "$" stands for
// the tree's root and "/" for the platform's delimiter.
class LoaderTree : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Empties the tree for the next case of a table.
  void ResetTree();

  std::string Expand(const std::string& text) const;
  std::vector<std::string> Expand(const std::vector<std::string>& texts) const;

  // PATH for this test, expanded; nothing removes it.
  void SetPath(const std::optional<std::string>& value);

  std::filesystem::path root_;

 private:
  std::filesystem::path savedDirectory_;
  ScopedVariable path_{"PATH"};
};

}  // namespace bwk::test_support

#endif  // BWK_TESTS_UNIT_LOADER_TREE_H
