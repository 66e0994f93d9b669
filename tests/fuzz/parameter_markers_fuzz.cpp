// Parameter markers: the rewrite numbers exactly the markers counted, in
// order, and keeps every other byte; its output has no marker left, so
// putting a number in a marker's place never changes how the rest of the
// text reads (a literal's "?" never turns into a marker, nor the reverse).
#include <iterator>
#include <string>

#include "convert/parameter_markers.h"
#include "tests/fuzz/fuzz_input.h"

using bwk::fuzz::Require;

namespace {

// Walks `numbered` beside `sql`: at each marker of `sql` it must hold
// "$k" for the next k, with at most one blank on either side; elsewhere
// the same bytes.
bool KeepsAllButTheMarkers(std::string_view sql, std::string_view numbered,
                           const std::vector<std::size_t>& markers) {
  std::size_t at = 0;
  std::size_t from = 0;
  std::size_t k = 0;
  for (std::size_t marker : markers) {
    std::string_view between = sql.substr(from, marker - from);
    if (numbered.substr(at, between.size()) != between) return false;
    at += between.size();
    bool blankBefore = numbered.substr(at, 1) == " " && numbered.substr(at + 1, 1) == "$";
    if (blankBefore) ++at;
    std::string number = "$" + std::to_string(++k);
    if (numbered.substr(at, number.size()) != number) return false;
    at += number.size();
    // A blank the input does not have at this place was added.
    if (numbered.substr(at, 1) == " " && sql.substr(marker + 1, 1) != " ") ++at;
    from = marker + 1;
  }
  return numbered.substr(at) == sql.substr(from);
}

}  // namespace

// Input: the first byte picks the literal syntax (its low bit) and the
// client encoding's characters (the next bits), the rest is the statement.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr bwk::CharacterRule kRules[] = {
      bwk::CharacterRule::kSingleByte, bwk::CharacterRule::kSjis, bwk::CharacterRule::kTwoByte,
      bwk::CharacterRule::kGb18030, bwk::CharacterRule::kJohab};
  bwk::MarkerSyntax syntax{.standardConformingStrings = (data[0] & 1) == 0,
                           .characters = kRules[(data[0] >> 1) % std::size(kRules)]};
  std::string_view sql = bwk::fuzz::AsText(data + 1, size - 1);

  std::vector<std::size_t> markers = bwk::FindParameterMarkers(sql, syntax);
  Require(bwk::CountParameterMarkers(sql, syntax) == markers.size(), "count and find agree");
  for (std::size_t i = 0; i < markers.size(); ++i) {
    Require(markers[i] < sql.size() && sql[markers[i]] == '?', "a marker is a question mark");
    Require(i == 0 || markers[i - 1] < markers[i], "markers in order");
  }
  std::size_t own = bwk::FindNumberedParameter(sql, syntax);
  Require(own == std::string_view::npos || (own + 1 < sql.size() && sql[own] == '$' &&
                                            sql[own + 1] >= '0' && sql[own + 1] <= '9'),
          "a numbered parameter is a dollar and a digit");
  std::string numbered = bwk::NumberParameterMarkers(sql, syntax);
  Require(KeepsAllButTheMarkers(sql, numbered, markers), "only the markers change");
  Require(markers.empty() || bwk::FindNumberedParameter(numbered, syntax) != std::string_view::npos,
          "the numbered markers are found as numbered parameters");
  Require(bwk::CountParameterMarkers(numbered, syntax) == 0, "no marker is left");
  Require(bwk::NumberParameterMarkers(numbered, syntax) == numbered, "numbering is idempotent");
  Require(bwk::HoldsSeveralStatements(numbered, syntax) == bwk::HoldsSeveralStatements(sql, syntax),
          "numbering never joins or splits statements");
  return 0;
}
