/* A DLL that imports one that is not there (bwk_absent.dll, fixture_absent.c):
 * the system refuses to load it, and the loader must name the missing DLL. */
__declspec(dllimport) int bwk_fixture_absent(void);

__declspec(dllexport) int bwk_fixture_needs_absent(void) {
  return bwk_fixture_absent();
}
