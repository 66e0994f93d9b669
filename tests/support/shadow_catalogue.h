// A search path that puts objects named like the server's catalogue before
// the catalogue itself: schema "shadow" holds tables pg_type, pg_user,
// pg_class ... with misleading rows or none, functions version(), lower(),
// pg_get_expr(), pg_table_is_visible() ... with wrong answers, and a domain
// int2 over text. A statement of the driver's that names any of them without
// pg_catalog reads the shadow instead.
//
// With BWK_SHADOW_CATALOGUE=1 in the environment the suite runs in shadow
// mode: PGOPTIONS (which the driver passes on) sets kShadowSearchPath, the
// test databases get the shadow objects, and the tests' own connections
// past the driver keep the plain search path, so that what they read stays
// the truth the driver is compared with.
#ifndef BWK_TESTS_SUPPORT_SHADOW_CATALOGUE_H
#define BWK_TESTS_SUPPORT_SHADOW_CATALOGUE_H

#include <libpq-fe.h>

namespace bwk::test {

inline constexpr char kShadowSearchPath[] = "-c search_path=shadow,pg_catalog,public";

bool ShadowCatalogueMode();

// The "options" of a connection past the driver: empty (PGOPTIONS applies)
// normally, the plain search path in shadow mode.
const char* SideOptions();

// Creates schema shadow and its objects in the database of `conn`, unless
// they exist. Throws std::runtime_error when a statement fails.
void InstallShadowCatalogue(PGconn* conn);

}  // namespace bwk::test

#endif  // BWK_TESTS_SUPPORT_SHADOW_CATALOGUE_H
