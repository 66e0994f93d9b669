/*
 * Decodes type modifiers twice over: as C++ functions on a value the caller holds, and as builders
 * of SQL text that makes the server do the same arithmetic. Both sides draw on the same constants
 * and type-name lists, so a change to one decoding has to be made in its counterpart too. Nothing
 * here runs SQL or keeps state.
 */
#include "convert/type_modifier.h"

#include <algorithm>

namespace bwk {
namespace {

constexpr int kScaleBits = 16;
constexpr std::int32_t kScaleMask = (1 << kScaleBits) - 1;

// The modifier text is pasted in without parentheses of its own, so it must be a column or an
// already parenthesised expression.
std::string Declared(std::string_view modifier) {
  return "(" + std::string(modifier) + " - " + std::to_string(kTypeModifierHeader) + ")";
}

// "case when M declares then EXPR else 0 end", EXPR over the declared part.
std::string WhenDeclared(std::string_view modifier, const std::string& expression) {
  // The test keeps a modifier of -1 out of the arithmetic: -1 - 4 is -5, whose low 16 bits would
  // read as scale 65531.
  return "(case when " + ModifierDeclaresSql(modifier) + " then " + expression + " else 0 end)";
}

// The types whose modifier is a length after the header, and those whose
// modifier is the length itself.
constexpr std::string_view kCharacterLengthTypes[] = {"varchar", "bpchar"};
constexpr std::string_view kBitLengthTypes[] = {"bit", "varbit"};

template <std::size_t N>
bool Names(const std::string_view (&names)[N], std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// "T in ('a', 'b')".
template <std::size_t N>
std::string InSql(std::string_view typeName, const std::string_view (&names)[N]) {
  std::string list;
  for (std::string_view name : names) {
    // Names go between the quotes unescaped, so a listed name must hold no apostrophe.
    list += (list.empty() ? "'" : ", '") + std::string(name) + "'";
  }
  return std::string(typeName) + " in (" + list + ")";
}

// With no header, bit(2) has modifier 2, which a test against 4 would reject.
std::string BitsDeclaredSql(std::string_view modifier) {
  return "(" + std::string(modifier) + " > 0)";
}

}  // namespace

std::optional<std::int32_t> DecodeDeclaredLength(std::string_view typeName, std::int32_t modifier) {
  if (Names(kCharacterLengthTypes, typeName)) return DecodeLengthModifier(modifier);
  if (Names(kBitLengthTypes, typeName) && modifier > 0) return modifier;
  return std::nullopt;
}

std::string DeclaresLengthSql(std::string_view typeName, std::string_view modifier) {
  return "((" + InSql(typeName, kCharacterLengthTypes) + " and " + ModifierDeclaresSql(modifier) +
         ") or (" + InSql(typeName, kBitLengthTypes) + " and " + BitsDeclaredSql(modifier) + "))";
}

// An undeclared varchar takes the first branch and gets its 0 from the inner case.
std::string DeclaredLengthSql(std::string_view typeName, std::string_view modifier) {
  return "(case when " + InSql(typeName, kCharacterLengthTypes) + " then " +
         LengthModifierSql(modifier) + " when " + InSql(typeName, kBitLengthTypes) + " and " +
         BitsDeclaredSql(modifier) + " then " + std::string(modifier) + " else 0 end)";
}

std::optional<NumericModifier> DecodeNumericModifier(std::int32_t modifier) {
  if (modifier < kTypeModifierHeader) return std::nullopt;
  // For numeric(10,2) the modifier is 655366; less 4 it is 655362, whose high part is 10 and low
  // 16 bits 2.
  const std::int32_t declared = modifier - kTypeModifierHeader;
  return NumericModifier{declared >> kScaleBits, declared & kScaleMask};
}

std::optional<std::int32_t> DecodeLengthModifier(std::int32_t modifier) {
  if (modifier < kTypeModifierHeader) return std::nullopt;
  return modifier - kTypeModifierHeader;
}

std::string ModifierDeclaresSql(std::string_view modifier) {
  return "(" + std::string(modifier) + " >= " + std::to_string(kTypeModifierHeader) + ")";
}

std::string NumericPrecisionSql(std::string_view modifier) {
  return WhenDeclared(modifier, Declared(modifier) + " >> " + std::to_string(kScaleBits));
}

std::string NumericScaleSql(std::string_view modifier) {
  return WhenDeclared(modifier, Declared(modifier) + " & " + std::to_string(kScaleMask));
}

std::string LengthModifierSql(std::string_view modifier) {
  return WhenDeclared(modifier, Declared(modifier));
}

}  // namespace bwk
