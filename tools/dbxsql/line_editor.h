// The line being typed at a console that has no line editor the shell can
// use with a history of its own (the Windows console): the text, the
// cursor, and the way up and down through earlier entries. Pure: the
// console half turns key presses into edits and draws the result.
#ifndef BWK_TOOLS_DBXSQL_LINE_EDITOR_H
#define BWK_TOOLS_DBXSQL_LINE_EDITOR_H

#include <cstddef>
#include <string>
#include <vector>

namespace bwk::dbxsql {

enum class EditKey {
  kCharacter,  // types `character` at the cursor
  kLeft,
  kRight,
  kHome,
  kEnd,
  kUp,    // the entry before the one shown
  kDown,  // the entry after it, and past the last the line being typed
  kBackspace,
  kDelete,
  kEscape,      // clears the line, as the console's own editing does
  kEnter,       // the line is done
  kInterrupt,   // Ctrl-C: the line is abandoned
  kEndOfInput,  // Ctrl-D or Ctrl-Z: the input ends when the line is empty
};

struct Edit {
  EditKey key;
  wchar_t character = 0;
};

enum class EditOutcome { kEditing, kLine, kInterrupt, kEnd };

class LineEditor {
 public:
  // `history` holds the earlier entries, oldest first; the editor keeps a
  // reference and never changes it (an entry brought back and changed is
  // changed in the line only).
  explicit LineEditor(const std::vector<std::wstring>& history);

  EditOutcome Apply(Edit edit);
  // Types `text` at the cursor, as a completion does.
  void Insert(const std::wstring& text);

  const std::wstring& Text() const { return text_; }
  std::size_t Cursor() const { return cursor_; }

 private:
  void Show(std::size_t entry);

  const std::vector<std::wstring>& history_;
  std::size_t entry_;   // history_.size() while the new line shows
  std::wstring draft_;  // the new line, kept while an earlier entry shows
  std::wstring text_;
  std::size_t cursor_ = 0;
};

// The word the cursor ends, for completion: the text back from the cursor
// to the last of `breaks` before it.
std::wstring WordBeforeCursor(const std::wstring& text, std::size_t cursor,
                              const std::wstring& breaks);

// What the matches of a word have in common from its start.
std::wstring CommonPrefix(const std::vector<std::wstring>& matches);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_LINE_EDITOR_H
