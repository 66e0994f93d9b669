// How many columns of a terminal one character takes, with one half per
// system: character_columns_posix.cpp asks the C library (wcwidth), and
// character_columns_windows.cpp, whose C library has no such call, keeps a
// small table of its own.
#ifndef BWK_TOOLS_DBXSQL_CHARACTER_COLUMNS_H
#define BWK_TOOLS_DBXSQL_CHARACTER_COLUMNS_H

namespace bwk::dbxsql {

// 0 for a combining mark, 2 for a wide East Asian character, 1 for others;
// -1 for a character that does not print (a control character).
int CharacterColumns(wchar_t c);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_CHARACTER_COLUMNS_H
