// The line editor of a console without readline, and its history file.
#include "tools/dbxsql/line_editor.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/dbxsql/history_file.h"

namespace bwk::dbxsql {
namespace {

// Types `text` then applies `keys`; returns the last outcome.
EditOutcome TypeAndPress(LineEditor& editor, const std::wstring& text,
                         std::vector<EditKey> keys = {}) {
  // With neither text nor keys nothing is applied, and the outcome stays kEditing.
  EditOutcome outcome = EditOutcome::kEditing;
  for (wchar_t c : text) outcome = editor.Apply({EditKey::kCharacter, c});
  for (EditKey key : keys) outcome = editor.Apply({key});
  return outcome;
}

TEST(LineEditor, EditsAtTheCursor) {
  using K = EditKey;
  // "selct" has five letters, so two steps left put the cursor at 3; the typed e lands there and
  // the cursor moves to 4. Moves and deletions at either end of the line do nothing. Escape
  // empties the line. End of input on a line that has text deletes the character at the cursor:
  // "abc" with the cursor on c becomes "ab".
  const struct {
    const wchar_t* typed;
    std::vector<EditKey> keys;
    const wchar_t* then;  // typed after the keys
    const wchar_t* text;
    std::size_t cursor;
  } cases[] = {
      {L"selct", {K::kLeft, K::kLeft}, L"e", L"select", 4},
      {L"abc", {K::kHome, K::kDelete}, L"", L"bc", 0},
      {L"abc", {K::kHome, K::kRight, K::kBackspace}, L"x", L"xbc", 1},
      {L"abc", {K::kHome, K::kLeft, K::kBackspace}, L"", L"abc", 0},
      {L"abc", {K::kRight, K::kDelete, K::kEnd}, L"d", L"abcd", 4},
      {L"abc", {K::kEscape}, L"z", L"z", 1},
      {L"abc", {K::kLeft, K::kEndOfInput}, L"", L"ab", 2},
  };
  const std::vector<std::wstring> none;
  for (const auto& c : cases) {
    LineEditor editor(none);
    EXPECT_EQ(TypeAndPress(editor, c.typed, c.keys), EditOutcome::kEditing);
    TypeAndPress(editor, c.then);
    EXPECT_EQ(editor.Text(), c.text) << c.typed;
    EXPECT_EQ(editor.Cursor(), c.cursor) << c.typed;
  }
}

TEST(LineEditor, EndsTheLine) {
  const std::vector<std::wstring> none;
  LineEditor typed(none);
  EXPECT_EQ(TypeAndPress(typed, L"select 1;", {EditKey::kEnter}), EditOutcome::kLine);
  EXPECT_EQ(typed.Text(), L"select 1;");
  LineEditor interrupted(none);
  EXPECT_EQ(TypeAndPress(interrupted, L"select", {EditKey::kInterrupt}), EditOutcome::kInterrupt);
  // On an empty line the same key ends the input instead of deleting.
  LineEditor empty(none);
  EXPECT_EQ(TypeAndPress(empty, L"", {EditKey::kEndOfInput}), EditOutcome::kEnd);
}

TEST(LineEditor, UpAndDownWalkTheHistoryAndKeepTheDraft) {
  const std::vector<std::wstring> history = {L"select 1;", L"select 2;"};
  LineEditor editor(history);
  // The first step up sets "sel" aside as the draft and puts the cursor behind the recalled entry,
  // at 9.
  TypeAndPress(editor, L"sel", {EditKey::kUp});
  EXPECT_EQ(editor.Text(), L"select 2;");
  EXPECT_EQ(editor.Cursor(), 9u);
  TypeAndPress(editor, L"", {EditKey::kUp, EditKey::kUp});  // stays at the oldest
  EXPECT_EQ(editor.Text(), L"select 1;");
  // A change to an entry brought back is the line's, not the history's.
  TypeAndPress(editor, L"0", {EditKey::kDown, EditKey::kDown});
  EXPECT_EQ(editor.Text(), L"sel");
  EXPECT_EQ(history[0], L"select 1;");
  TypeAndPress(editor, L"", {EditKey::kDown});  // stays at the draft
  EXPECT_EQ(editor.Text(), L"sel");
  // Going up again shows the oldest entry without the 0, so the edit was dropped when the editor
  // moved away from it.
  EXPECT_EQ(TypeAndPress(editor, L"", {EditKey::kUp, EditKey::kUp, EditKey::kEnter}),
            EditOutcome::kLine);
  EXPECT_EQ(editor.Text(), L"select 1;");
}

TEST(LineEditor, CompletionHelpers) {
  const std::wstring breaks = L" (,";
  // The second argument is the cursor's position. The word runs back from there to the nearest
  // break character, and text after the cursor is left out, as "abc def" at 3 shows.
  EXPECT_EQ(WordBeforeCursor(L"select * from pg_cl", 19, breaks), L"pg_cl");
  EXPECT_EQ(WordBeforeCursor(L"count(ab", 8, breaks), L"ab");
  EXPECT_EQ(WordBeforeCursor(L"x ", 2, breaks), L"");
  EXPECT_EQ(WordBeforeCursor(L"abc def", 3, breaks), L"abc");
  // All three share "pg_c", but the fourth letter after "pg" already differs between class and
  // catalog. An empty list must give an empty prefix.
  EXPECT_EQ(CommonPrefix({L"pg_class", L"pg_catalog", L"pg_cast"}), L"pg_c");
  EXPECT_EQ(CommonPrefix({L"pg_catalog", L"pg_cast"}), L"pg_ca");
  EXPECT_EQ(CommonPrefix({L"only"}), L"only");
  EXPECT_EQ(CommonPrefix({}), L"");
}

TEST(HistoryFile, StatementsOfSeveralLinesReadBackWhole) {
  const std::vector<std::string> entries = {"select 1;", "select\n  2;", "\\dt"};
  std::ostringstream written;
  WriteHistoryEntries(written, entries);
  // A line feed inside an entry is stored as the byte 01, so that one entry stays one line of the
  // file.
  EXPECT_EQ(written.str(), "select 1;\nselect\x01  2;\n\\dt\n");
  // The added text holds a line of just CR LF and an empty one, neither of which becomes an entry,
  // and "last" loses its CR.
  std::istringstream back(written.str() + "\r\n\nlast\r\n");
  std::vector<std::string> expected = entries;
  expected.push_back("last");
  EXPECT_EQ(ReadHistoryEntries(back), expected);
}

TEST(HistoryFile, KeepsTheLastEntries) {
  std::ostringstream written;
  // The limit drops entries from the front, so the newest ones remain.
  WriteHistoryEntries(written, {"a", "b", "c"}, 2);
  EXPECT_EQ(written.str(), "b\nc\n");
}

}  // namespace
}  // namespace bwk::dbxsql
