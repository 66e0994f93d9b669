// The server's type modifiers (PQfmod, pg_attribute.atttypmod), decoded in
// one place: the cursor reads them in C++ and the column catalogue statement
// reads them in SQL, and both must tell a host the same precision, scale and
// length. A modifier is the declared size plus the 4 bytes of the value
// header: numeric(p,s) is ((p << 16) | s) + 4, varchar(n) and char(n) n + 4.
// A modifier below 4 (-1 when the column has none) declares nothing.
#ifndef BWK_CONVERT_TYPE_MODIFIER_H
#define BWK_CONVERT_TYPE_MODIFIER_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bwk {

inline constexpr std::int32_t kTypeModifierHeader = 4;

struct NumericModifier {
  std::int32_t precision;
  std::int32_t scale;
};

// numeric(p,s)'s p and s, or nothing for an unconstrained numeric.
std::optional<NumericModifier> DecodeNumericModifier(std::int32_t modifier);

// The declared length n of varchar(n) or char(n), or nothing without one.
std::optional<std::int32_t> DecodeLengthModifier(std::int32_t modifier);

// The length a column of the type named `typeName` declares: n characters
// for varchar(n) and char(n) ("bpchar"), n bits for bit(n) and varbit(n),
// whose modifier is n itself, with no header. Every other type's modifier
// (an interval's fields, a time's fraction digits) is no length: nothing.
std::optional<std::int32_t> DecodeDeclaredLength(std::string_view typeName, std::int32_t modifier);

// The same as SQL over a type-name expression and a modifier expression:
// whether the column declares a length, and that length (0 where none).
std::string DeclaresLengthSql(std::string_view typeName, std::string_view modifier);
std::string DeclaredLengthSql(std::string_view typeName, std::string_view modifier);

// The SQL condition that `modifier` declares a size.
std::string ModifierDeclaresSql(std::string_view modifier);

// The same decodings as SQL expressions over the modifier expression
// `modifier` (for example "a.atttypmod"), each 0 where the C++ function
// gives nothing.
std::string NumericPrecisionSql(std::string_view modifier);
std::string NumericScaleSql(std::string_view modifier);
std::string LengthModifierSql(std::string_view modifier);

}  // namespace bwk

#endif  // BWK_CONVERT_TYPE_MODIFIER_H
