// Which answers to a host's statement mean that a commit was not done.
#include "session/transaction_call.h"

#include <gtest/gtest.h>

namespace bwk {
namespace {

TEST(FirstKeyword, SkipsBlanksAndCommentsAndLowercases) {
  struct Case {
    const char* sql;
    const char* word;
  } cases[] = {
      {"COMMIT", "commit"},
      {"  \n\tEnd;", "end"},
      {"-- done\ncommit", "commit"},
      {"/* a /* nested */ comment */ Rollback", "rollback"},
      {"/* unterminated", ""},
      {"", ""},
      {"prepare transaction 'x'", "prepare"},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstKeyword(c.sql), c.word) << c.sql;
}

TEST(CommitWasRolledBack, OnlyARollbackTagForAnotherStatement) {
  struct Case {
    const char* tag;
    const char* sql;
    bool rolledBack;
  } cases[] = {
      {"ROLLBACK", "commit", true},
      {"ROLLBACK", "END", true},
      {"ROLLBACK", "prepare transaction 'p'", true},
      {"ROLLBACK", "rollback", false},
      {"ROLLBACK", "ROLLBACK TO SAVEPOINT s", false},
      {"ROLLBACK", "abort", false},
      {"COMMIT", "commit", false},
      {"INSERT 0 1", "insert into t values (1)", false},
      {nullptr, "commit", false},
      {"ROLLBACK", "begin; insert into t values (1); rollback", false},
      {"ROLLBACK", "savepoint s; insert into t values (1); rollback to s;", false},
      {"ROLLBACK", "insert into t values (1); commit", true},
      {"ROLLBACK", "rollback; select ';' /* ; */; end; -- ;", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommitWasRolledBack(c.tag, c.sql, {}), c.rolledBack)
        << (c.tag ? c.tag : "null") << " / " << c.sql;
  }
  // The last statement is found by characters of the client encoding: the
  // second byte of SJIS ソ is no backslash that hides the ";".
  const MarkerSyntax sjis{.characters = CharacterRule::kSjis};
  EXPECT_FALSE(CommitWasRolledBack("ROLLBACK", "select E'\x83\x5C'; rollback", sjis));
}

}  // namespace
}  // namespace bwk
