/* A shared object that calls itself libpq.so.5 but needs a library that is
   not there (missing_library.c): the system refuses to load it, and the
   loader must say which library is missing rather than that no client
   library was found. */
int bwk_missing_library_value(void);

int bwk_needs_missing_value(void) {
  return bwk_missing_library_value();
}
