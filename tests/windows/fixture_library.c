/* A DLL that is not libpq: the loader tests give it libpq's file name and
 * the version resource of a case, or none. */
__declspec(dllexport) int bwk_fixture_library(void) {
  return 1;
}
