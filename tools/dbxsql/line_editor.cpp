/*
 * Keeps the line being typed, its cursor and a position in the history, and changes them one edit
 * at a time. Apply handles each key and its outcome tells the caller whether to go on, while
 * Insert adds a whole string; both keep the cursor between 0 and the text's length. The two free
 * functions work out completion text and touch no editor state.
 */
#include "tools/dbxsql/line_editor.h"

#include <algorithm>

namespace bwk::dbxsql {

// The history must keep its size while this editor lives, since an index equal to that size marks
// the new line.
LineEditor::LineEditor(const std::vector<std::wstring>& history)
    : history_(history), entry_(history.size()) {}

void LineEditor::Show(std::size_t entry) {
  // Saved only on leaving the new line, so stepping between older entries keeps the draft; changes
  // to a recalled entry are lost.
  if (entry_ == history_.size()) draft_ = text_;
  entry_ = entry;
  text_ = entry_ == history_.size() ? draft_ : history_[entry_];
  cursor_ = text_.size();
}

void LineEditor::Insert(const std::wstring& text) {
  text_.insert(cursor_, text);
  cursor_ += text.size();
}

EditOutcome LineEditor::Apply(Edit edit) {
  switch (edit.key) {
    case EditKey::kCharacter:
      text_.insert(cursor_++, 1, edit.character);
      break;
    case EditKey::kLeft:
      if (cursor_ > 0) --cursor_;
      break;
    case EditKey::kRight:
      if (cursor_ < text_.size()) ++cursor_;
      break;
    case EditKey::kHome:
      cursor_ = 0;
      break;
    case EditKey::kEnd:
      cursor_ = text_.size();
      break;
    case EditKey::kUp:
      if (entry_ > 0) Show(entry_ - 1);
      break;
    case EditKey::kDown:
      if (entry_ < history_.size()) Show(entry_ + 1);
      break;
    case EditKey::kBackspace:
      if (cursor_ > 0) text_.erase(--cursor_, 1);
      break;
    case EditKey::kDelete:
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      break;
    case EditKey::kEscape:
      text_.clear();
      cursor_ = 0;
      break;
    case EditKey::kEnter:
      return EditOutcome::kLine;
    case EditKey::kInterrupt:
      return EditOutcome::kInterrupt;
    case EditKey::kEndOfInput:
      // Decided by the text alone, so a recalled entry that was emptied also ends the input.
      if (text_.empty()) return EditOutcome::kEnd;
      // On a line with text it deletes, as readline's Ctrl-D does.
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      break;
  }
  return EditOutcome::kEditing;
}

std::wstring WordBeforeCursor(const std::wstring& text, std::size_t cursor,
                              const std::wstring& breaks) {
  cursor = std::min(cursor, text.size());
  // With a space as break, "drop ta" and cursor 7 stop at 5 and give "ta"; a break just before the
  // cursor gives an empty word.
  std::size_t start = cursor;
  while (start > 0 && breaks.find(text[start - 1]) == std::wstring::npos) --start;
  return text.substr(start, cursor - start);
}

std::wstring CommonPrefix(const std::vector<std::wstring>& matches) {
  if (matches.empty()) return {};
  std::wstring prefix = matches.front();
  for (const std::wstring& match : matches) {
    std::size_t same = 0;
    while (same < prefix.size() && same < match.size() && prefix[same] == match[same]) ++same;
    // The prefix only shrinks: "name", "names", "nation" leave "name", "name", "na".
    prefix.resize(same);
  }
  return prefix;
}

}  // namespace bwk::dbxsql
