/*
 * Checks the bookkeeping that decides which statement texts are prepared and under what names,
 * without any server. Reset sets the bound and the name prefix and comes first in each test. A
 * text is noted on its first run by SeenBefore, added under a NewName on its second, and then
 * found by Find. Names dropped with a deallocate due wait until TakePending hands them over.
 */
#include "session/prepared_statements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bwk {
namespace {

using Names = std::vector<std::string>;

// Runs `key` as the driver does: prepared on its second run.
void RunTwice(PreparedStatements& kept, const std::string& key) {
  // In the first round SeenBefore notes a new key and returns false, so nothing is added; in the
  // second it returns true and the key is added. Find is asked first, so a key already kept is
  // only used again.
  for (int round = 0; round < 2; ++round) {
    if (kept.Find(key) || !kept.SeenBefore(key)) continue;
    kept.Add(key, kept.NewName());
  }
}

TEST(PreparedStatements, ATextIsPreparedOnItsSecondRunUnderANewName) {
  PreparedStatements kept;
  kept.Reset(4, "p_");
  EXPECT_FALSE(kept.SeenBefore("a"));
  EXPECT_EQ(kept.Find("a"), nullptr);
  EXPECT_TRUE(kept.SeenBefore("a"));
  kept.Add("a", kept.NewName());
  ASSERT_NE(kept.Find("a"), nullptr);
  // Names are the prefix and a counter that starts at 1.
  EXPECT_EQ(*kept.Find("a"), "p_1");
  RunTwice(kept, "b");
  EXPECT_EQ(*kept.Find("b"), "p_2");
  EXPECT_EQ(kept.Size(), 2u);
}

TEST(PreparedStatements, TextsRunOnceAreBoundedTheOldestForgottenFirst) {
  PreparedStatements kept;
  kept.Reset(2, "p_");
  // With a bound of 2, noting c pushes out a. Noting a again then pushes out b, the older of the
  // two left, which is why c is still known below.
  for (const char* key : {"a", "b", "c"}) EXPECT_FALSE(kept.SeenBefore(key)) << key;
  EXPECT_FALSE(kept.SeenBefore("a"));  // forgotten for c; remembered again now
  EXPECT_TRUE(kept.SeenBefore("c"));
  EXPECT_TRUE(kept.SeenBefore("a"));
  EXPECT_FALSE(kept.SeenBefore("a"));  // taken out by the run before
}

TEST(PreparedStatements, TheLeastRecentlyUsedGoesBeyondTheBoundAndWaitsForDeallocate) {
  PreparedStatements kept;
  kept.Reset(2, "p_");
  RunTwice(kept, "a");
  RunTwice(kept, "b");
  ASSERT_NE(kept.Find("a"), nullptr);  // a is now the most recent
  RunTwice(kept, "c");
  EXPECT_EQ(kept.Find("b"), nullptr);
  EXPECT_NE(kept.Find("a"), nullptr);
  EXPECT_NE(kept.Find("c"), nullptr);
  // The name of b, whose place c took. Taking the list also empties it.
  EXPECT_EQ(kept.TakePending(), Names{"p_2"});
  EXPECT_FALSE(kept.HasPending());
}

TEST(PreparedStatements, NoNewStatementWhileAsManyDeallocatesWait) {
  PreparedStatements kept;
  kept.Reset(2, "p_");
  RunTwice(kept, "a");
  RunTwice(kept, "b");
  // Holding as many statements as the bound allows does not stop a new one, since the least
  // recently used makes room. Names still waiting do: two of them reach the bound of 2.
  EXPECT_TRUE(kept.CanPrepare());
  kept.ForgetAll(/*deallocate=*/true);
  EXPECT_FALSE(kept.CanPrepare());
  // The names come most recently used first.
  EXPECT_EQ(kept.TakePending(), (Names{"p_2", "p_1"}));
  EXPECT_TRUE(kept.CanPrepare());
}

TEST(PreparedStatements, ForgottenTextsArePreparedAgainOnTheirNextRun) {
  PreparedStatements kept;
  kept.Reset(4, "p_");
  RunTwice(kept, "a");
  RunTwice(kept, "b");
  kept.Forget("a", /*deallocate=*/true);
  EXPECT_EQ(kept.Find("a"), nullptr);
  // A forgotten text counts as one that has run before, so its next run prepares it at once and
  // not only the one after.
  EXPECT_TRUE(kept.SeenBefore("a"));
  kept.ForgetAll(/*deallocate=*/false);
  EXPECT_TRUE(kept.SeenBefore("b"));
  // Only p_1 waits: ForgetAll without deallocate drops the name of b and queues nothing.
  EXPECT_EQ(kept.TakePending(), Names{"p_1"});
}

TEST(PreparedStatements, ARollbackForgetsOnlyAfterASchemaChange) {
  PreparedStatements kept;
  kept.Reset(4, "p_");
  RunTwice(kept, "a");
  kept.NoteRollback();
  EXPECT_NE(kept.Find("a"), nullptr);
  // The change itself drops the statements kept so far. It is also remembered, so that a later
  // rollback drops those prepared since, as they were made for a schema that is now undone.
  kept.NoteSchemaChange();
  EXPECT_EQ(kept.Find("a"), nullptr);
  RunTwice(kept, "b");  // prepared for the changed schema
  kept.NoteRollback();
  EXPECT_EQ(kept.Find("b"), nullptr);
  RunTwice(kept, "c");
  kept.NoteIdle();  // the transaction ended: nothing left to undo
  kept.NoteRollback();
  EXPECT_NE(kept.Find("c"), nullptr);
  // c, named p_3, is still kept and so is not in the list.
  EXPECT_EQ(kept.TakePending(), (Names{"p_1", "p_2"}));
}

TEST(PreparedStatements, OffOrTurnedOffKeepsNothing) {
  PreparedStatements kept;
  kept.Reset(0, "p_");
  EXPECT_FALSE(kept.Enabled());
  EXPECT_FALSE(kept.CanPrepare());
  kept.Reset(4, "p_");
  RunTwice(kept, "a");
  RunTwice(kept, "b");
  // Leaves b noted as seen and its name waiting, so the checks below show that TurnOff clears
  // both, along with the kept a.
  kept.Forget("b", /*deallocate=*/true);
  kept.TurnOff();
  EXPECT_FALSE(kept.Enabled());
  EXPECT_EQ(kept.Find("a"), nullptr);
  EXPECT_FALSE(kept.SeenBefore("b"));
  EXPECT_FALSE(kept.HasPending());
  kept.Reset(4, "q_");
  EXPECT_TRUE(kept.Enabled());
  // Reset makes the object usable again after TurnOff, with the server path back at unknown.
  EXPECT_EQ(kept.Path(), ServerPath::kUnknown);
}

TEST(PreparedStatements, AChangedReadingOfTextsIsReportedOnce) {
  PreparedStatements kept;
  kept.Reset(4, "p_");
  // The first call has nothing to compare with and only records the pair. After that a change in
  // either value returns true once, and the new pair becomes the one compared against.
  EXPECT_FALSE(kept.ReadingChanged("UTF8", "on"));
  EXPECT_FALSE(kept.ReadingChanged("UTF8", "on"));
  EXPECT_TRUE(kept.ReadingChanged("UTF8", "off"));
  EXPECT_TRUE(kept.ReadingChanged("LATIN1", "off"));
  EXPECT_FALSE(kept.ReadingChanged("LATIN1", "off"));
}

TEST(NewStatementPrefix, EachServerConnectionGetsAnotherPrefix) {
  const std::string a = NewStatementPrefix();
  const std::string b = NewStatementPrefix();
  EXPECT_NE(a, b);
  // "bwk_", 16 characters that differ between calls, and a closing "_": 21 in all. The last "_"
  // sets the prefix off from the counter that follows it in a name.
  EXPECT_EQ(a.size(), 4u + 16u + 1u);
  EXPECT_EQ(a.substr(0, 4), "bwk_");
  EXPECT_EQ(a.back(), '_');
}

}  // namespace
}  // namespace bwk
