#include "convert/type_modifier.h"

namespace bwk {
namespace {

constexpr int kScaleBits = 16;
constexpr std::int32_t kScaleMask = (1 << kScaleBits) - 1;

std::string Declared(std::string_view modifier) {
  return "(" + std::string(modifier) + " - " + std::to_string(kTypeModifierHeader) + ")";
}

// "case when M declares then EXPR else 0 end", EXPR over the declared part.
std::string WhenDeclared(std::string_view modifier, const std::string& expression) {
  return "(case when " + ModifierDeclaresSql(modifier) + " then " + expression + " else 0 end)";
}

}  // namespace

std::optional<NumericModifier> DecodeNumericModifier(std::int32_t modifier) {
  if (modifier < kTypeModifierHeader) return std::nullopt;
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
