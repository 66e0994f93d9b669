// A statement text as the server's lexer reads it: its `?` parameter
// markers, their rewrite into the server's numbered form `$1`, `$2`, ..., and
// whether it holds more than one statement.
//
// A marker is a `?` that the server's lexer would see as a token of its own:
// every `?` outside string literals ('...', E'...', B'...', X'...', U&'...'),
// dollar-quoted bodies ($$...$$, $tag$...$tag$), quoted identifiers ("...",
// U&"...") and comments (-- to the end of the line, nested /* ... */). A `?`
// that is part of an operator such as the jsonb operators ?, ?| and ?& is a
// marker too: the text alone does not tell them apart.
#ifndef BWK_CONVERT_PARAMETER_MARKERS_H
#define BWK_CONVERT_PARAMETER_MARKERS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert/character_length.h"

namespace bwk {

// How to read a statement text of a connection. With
// standard_conforming_strings off, a backslash escapes the next character in
// a plain '...' literal, as it always does in E'...'. The text is read by
// characters of the client encoding, so that the second byte of a character
// (0x5C of SJIS ソ) is never taken for a backslash, a quote or a marker.
struct MarkerSyntax {
  bool standardConformingStrings = true;
  CharacterRule characters = CharacterRule::kSingleByte;
};

// The byte offsets of the markers in `sql`, in order. An unterminated
// literal, identifier or comment runs to the end of the text.
std::vector<std::size_t> FindParameterMarkers(std::string_view sql, MarkerSyntax syntax = {});

std::size_t CountParameterMarkers(std::string_view sql, MarkerSyntax syntax = {});

// The byte offset of the first numbered parameter ("$" and digits, $1, $2,
// ...) the server's lexer would read in `sql`, or npos when there is none.
// Such a marker beside `?` markers would take the value numbered for one of
// them.
std::size_t FindNumberedParameter(std::string_view sql, MarkerSyntax syntax = {});

// Whether a statement follows a ";" of `sql` that ends one: a ";" inside a
// literal, identifier or comment ends nothing, and blanks, comments and
// further ";" after the last statement are no statement.
bool HoldsSeveralStatements(std::string_view sql, MarkerSyntax syntax = {});

// The byte offset at which the last statement of `sql` begins: the first
// token after the last ";" that ends a statement and has a statement after
// it, or 0 for a text of one statement. The client library reports the
// outcome of this statement alone.
std::size_t LastStatementStart(std::string_view sql, MarkerSyntax syntax = {});

// `sql` with the markers numbered from $1 in order. Every other byte is kept.
// A blank is put before a number that follows a letter, a digit, "_" or "$",
// and after one that a letter, digit, "_" or "$" follows, so that the number
// reads as a token of its own ("a?" becomes "a $1", "?1" becomes "$1 1").
std::string NumberParameterMarkers(std::string_view sql, MarkerSyntax syntax = {});

}  // namespace bwk

#endif  // BWK_CONVERT_PARAMETER_MARKERS_H
