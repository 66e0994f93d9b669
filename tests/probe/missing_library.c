/* A library that the needing fixture links against and that the tests never
   put where the system looks: its absence is what they show. */
int bwk_missing_library_value(void) {
  return 7;
}
