/* A DLL that the needing fixture imports and that the tests never put where
 * the system looks: its absence is what they show. */
__declspec(dllexport) int bwk_fixture_absent(void) {
  return 2;
}
